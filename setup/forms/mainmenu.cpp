/*
 * Builds a menu with one button per product listed on the medium plus "終了", lays them out in a
 * column, and speaks each button's caption when it gets focus. A product button's click passes its
 * 1-based number to ButtonClick. ButtonClick loads that product's info into run_ and runs the
 * licence dialog modally. Only if the dialog left "同意" in run_.agreement does it run the installer
 * form; either way the menu then closes. openWindow_ points at whichever modal window is running.
 */
#include "setup/forms/mainmenu.h"

#include "setup/forms/installer_form.h"
#include "setup/forms/licence_form.h"

#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace kestrova {

namespace {
constexpr int kWidth = 440;
} // namespace

Tmainf::Tmainf(QString mediumDir, const Speech& speech, sora::Prompter& prompter, SetupHooks hooks,
               QWidget* parent)
    : QWidget(parent), speech_(speech), prompter_(prompter), hooks_(std::move(hooks)),
      delayed_(new DelayedSpeech(speech, this)), version_(new QLabel(this)) {
    run_.mediumDir = std::move(mediumDir);
    setWindowTitle(QStringLiteral("メインメニュー Ver.3.02"));

    version_->setText(QStringLiteral("Ver.2.03 2013/3/14"));
    QFont small = version_->font();
    small.setPointSize(8);
    version_->setFont(small);
    version_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    version_->setGeometry(kWidth - 200 - 8, 2, 200, 16);

    QStringList captions = ListProducts(run_.mediumDir);
    captions << QStringLiteral("終了");
    QFont buttonFont = font();
    buttonFont.setPointSize(12);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(captions.at(i), this);
        button->setFont(buttonFont);
        // Rows are 60 pixels apart. With two products and "終了" (three buttons), the window is
        // 20+180+10=210 high.
        button->setGeometry(20, 20 + 60 * i, kWidth - 50, 50);
        button->installEventFilter(this);
        const int number = i + 1;
        connect(button, &QPushButton::clicked, this, [this, number] { ButtonClick(number); });
        buttons_ << button;
    }
    for (int i = 1; i < buttons_.size(); ++i)
        setTabOrder(buttons_.at(i - 1), buttons_.at(i));
    // "終了" also reaches ButtonClick, which returns early for the last number, so closing happens
    // here.
    connect(buttons_.last(), &QPushButton::clicked, this, &QWidget::close);
    setFixedSize(kWidth, 20 + 60 * static_cast<int>(buttons_.size()) + 10);
    buttons_.first()->setFocus();
}

void Tmainf::ButtonClick(int number) {
    if (number >= buttons_.size())
        return; // "終了" closes the menu on its own connection
    // Cleared so that an agreement given for an earlier product cannot open the installer.
    run_.agreement.clear();
    run_.product = buttons_.at(number - 1)->text();
    run_.info = ReadProductInfo(QDir(run_.mediumDir).filePath(run_.product) + QLatin1Char('/') +
                                QString::fromLatin1(kShortcutIni));
    {
        TForm2 licence(run_, speech_, hooks_, this);
        openWindow_ = &licence;
        hooks_.runModal(&licence);
        openWindow_ = nullptr;
    }
    if (run_.agreement == QStringLiteral("同意")) {
        Installer installer(run_.mediumDir, run_.product, prompter_);
        TForm1 form(run_, installer, speech_, hooks_, this);
        openWindow_ = &form;
        hooks_.runModal(&form);
        openWindow_ = nullptr;
    }
    close();
}

bool Tmainf::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        delayed_->say(button->text() + QStringLiteral("の 確認"));
    } else if (event->type() == QEvent::KeyPress) {
        // Enter presses the focused button; the arrow keys move between the buttons
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int at = static_cast<int>(buttons_.indexOf(button));
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            button->click();
            return true;
        }
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int n = static_cast<int>(buttons_.size());
            // Adding n-1 modulo n steps back with wrap-around. With three buttons, Up from the
            // first button (index 0) moves to index 2.
            buttons_.at((at + (key == Qt::Key_Down ? 1 : n - 1)) % n)->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrova
