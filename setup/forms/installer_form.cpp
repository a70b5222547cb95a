/*
 * Builds the installer dialog with fixed pixel geometry: two buttons, each with a label to its
 * right, a rule, and three check boxes, with y growing row by row to set the height. The form
 * filters events for every button and box: focus speaks the caption and state, and Return or Enter
 * on a box is swallowed. A button press copies the box states into installer_.ticked and runs the
 * standard or custom install. run_, installer_ and speech_ are references, so the objects they
 * refer to must outlive the form.
 */
#include "setup/forms/installer_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace kestrova {

namespace {
constexpr int kLeft = 24;
constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 44;
constexpr int kWidth = 560;
} // namespace

TForm1::TForm1(SetupRun& run, Installer& installer, const Speech& speech, const SetupHooks& hooks,
               QWidget* parent)
    : QDialog(parent), run_(run), installer_(installer), speech_(speech), hooks_(hooks),
      standard_(new QPushButton(QStringLiteral("標準インストール"), this)),
      custom_(new QPushButton(QStringLiteral("カスタムインストール"), this)),
      standardLabel_(new QLabel(this)), customLabel_(new QLabel(this)) {
    setWindowTitle(run_.product + QStringLiteral("のインストール"));

    int y = 24;
    QFont buttonFont = font();
    buttonFont.setPointSize(11);
    for (auto [button, label] :
         {std::pair{standard_, standardLabel_}, std::pair{custom_, customLabel_}}) {
        button->setFont(buttonFont);
        button->setGeometry(kLeft, y, kButtonWidth, kButtonHeight);
        button->setAutoDefault(true); // Enter presses the focused button
        button->installEventFilter(this);
        // The label width is 560 - 200 - 48 - 16 = 296.
        label->setGeometry(kLeft + kButtonWidth + 16, y, kWidth - kButtonWidth - kLeft * 2 - 16,
                           kButtonHeight);
        label->setWordWrap(true);
        // Each row takes 60 px, so the buttons sit at y 24 and 84 and the rule at 144. The custom
        // row keeps its space even when hidden.
        y += kButtonHeight + 16;
    }
    const bool customShown = run_.info.customAllowed;
    custom_->setVisible(customShown);
    customLabel_->setVisible(customShown);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(kLeft, y, kWidth - kLeft * 2, 2);
    // The boxes go at 160, 192 and 224, and the fixed height comes to 256 + 16 = 272.
    y += 16;

    const QString captions[3] = {QStringLiteral("デスクトップにショートカットを作成"),
                                 QStringLiteral("スタートメニューにショートカットを作成"),
                                 QStringLiteral("ｽﾀｰﾄﾒﾆｭｰのﾌﾟﾛｸﾞﾗﾑにショートカットを作成")};
    for (int n = 0; n < 3; ++n) {
        auto* box = new QCheckBox(captions[n], this);
        // Install reads every box, so a section whose box is hidden is still installed.
        box->setChecked(true); // a hidden box stays ticked
        box->setGeometry(kLeft, y, kWidth - kLeft * 2, 28);
        // Box n matches ShortcutSection value n and shown[n].
        box->setVisible(run_.info.shown[n]);
        box->installEventFilter(this);
        // The clicked signal carries the new state, which is spoken as its state word.
        connect(box, &QCheckBox::clicked, this, [this, box](bool ticked) {
            (void)box;
            speech_.speak(StateWord(ticked));
        });
        boxes_[n] = box;
        y += 32;
    }
    setTabOrder(standard_, custom_);
    setTabOrder(custom_, boxes_[0]);
    setTabOrder(boxes_[0], boxes_[1]);
    setTabOrder(boxes_[1], boxes_[2]);
    setFixedSize(kWidth, y + 16);

    connect(standard_, &QPushButton::clicked, this, [this] { Install(false); });
    connect(custom_, &QPushButton::clicked, this, [this] { Install(true); });
}

QString TForm1::StateWord(bool ticked) {
    return ticked ? QStringLiteral("ﾁｪｯｸ") : QStringLiteral("ﾁｪｯｸ　ﾅｼ");
}

void TForm1::Install(bool custom) {
    for (int n = 0; n < 3; ++n)
        installer_.ticked[n] = boxes_[n]->isChecked();
    const bool done =
        custom ? installer_.CustomInstall(hooks_.chooseFolder) : installer_.StandardInstall();
    // The dialog stays open when the install reports that it was not done.
    if (done)
        accept();
}

// Returning true for Return or Enter consumes the key, so the auto-default button never sees it.
// Every other event goes to the base class.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QCheckBox*>(watched))
            speech_.speak(box->text() + QStringLiteral("の　切り替え ") +
                          StateWord(box->isChecked()));
        else if (auto* button = qobject_cast<QPushButton*>(watched))
            speech_.speak(button->text() + QStringLiteral("の 確認"));
    } else if (event->type() == QEvent::KeyPress && qobject_cast<QCheckBox*>(watched)) {
        // Enter on a check box does not start the install through the default button
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrova
