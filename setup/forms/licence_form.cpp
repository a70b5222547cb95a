/*
 * Shows run_.info.licence in a read-only memo above two buttons and turns focus and caret movement
 * into speech. The constructor sends events of the memo and both buttons to eventFilter. showEvent
 * reads the title and licence once through the delayed speech, and key releases in the memo go to
 * CaretReading. Agreeing stores "同意" in the shared SetupRun only when AcceptLicence succeeds, and
 * the menu that opened the dialog reads that field after the dialog closes.
 */
#include "setup/forms/licence_form.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>

namespace kestrova {

namespace {

constexpr int kMargin = 16;
constexpr int kMemoWidth = 560;
constexpr int kMemoHeight = 360;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 32;

// The character at position `at` of the text, a surrogate pair whole.
QString CharAt(const QString& text, int at) {
    if (at < 0 || at >= text.size())
        return QString();
    if (text.at(at).isHighSurrogate() && at + 1 < text.size())
        return text.mid(at, 2);
    if (text.at(at).isLowSurrogate() && at > 0)
        return text.mid(at - 1, 2);
    return text.mid(at, 1);
}

} // namespace

TForm2::TForm2(SetupRun& run, const Speech& speech, const SetupHooks& hooks, QWidget* parent)
    : QDialog(parent), run_(run), speech_(speech), hooks_(hooks),
      delayed_(new DelayedSpeech(speech, this)), memo_(new QPlainTextEdit(this)),
      agree_(new QPushButton(QStringLiteral("同意する"), this)),
      decline_(new QPushButton(QStringLiteral("同意しない"), this)) {
    setWindowTitle(QStringLiteral("ライセンス"));
    // Tmainf builds this dialog on the stack and lets it go out of scope, so closing it must not
    // delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    memo_->setReadOnly(true);
    // read-only, yet the caret moves with the arrow keys so the text can be read line by line
    memo_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    memo_->setTabChangesFocus(true);
    QFont memoFont = memo_->font();
    memoFont.setPixelSize(16);
    memo_->setFont(memoFont);
    memo_->setPlainText(run_.info.licence);
    memo_->setGeometry(kMargin, kMargin, kMemoWidth, kMemoHeight);
    memo_->installEventFilter(this);

    const int buttonsTop = kMargin + kMemoHeight + 15;
    QFont buttonFont = font();
    buttonFont.setPointSize(12);
    agree_->setFont(buttonFont);
    decline_->setFont(buttonFont);
    agree_->setGeometry(20, buttonsTop, kButtonWidth, kButtonHeight);
    decline_->setGeometry(140, buttonsTop, kButtonWidth, kButtonHeight);
    // With no default button and autoDefault on both buttons, Enter presses whichever button has
    // focus. The memo's filter swallows Enter, so in the memo it presses neither.
    agree_->setDefault(false);
    decline_->setDefault(false);
    for (QPushButton* b : {agree_, decline_}) {
        b->setAutoDefault(true); // Enter presses the focused button
        b->installEventFilter(this);
    }
    setTabOrder(memo_, agree_);
    setTabOrder(agree_, decline_);
    // Width is 16*2+560=592. Height is buttonsTop (16+360+15=391) plus 32 and 16, which gives 439.
    setFixedSize(kMargin * 2 + kMemoWidth, buttonsTop + kButtonHeight + kMargin);

    connect(agree_, &QPushButton::clicked, this, &TForm2::AgreeClick);
    connect(decline_, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag limits the full reading to the first show, even if the dialog is hidden and shown
    // again.
    if (spokenOnOpen_)
        return;
    spokenOnOpen_ = true;
    delayed_->say(windowTitle() + QLatin1Char(' ') + run_.info.licence);
}

void TForm2::AgreeClick() {
    // accept() closes the dialog either way; only the stored "同意" makes the menu go on to the
    // installer.
    if (AcceptLicence(run_.mediumDir, run_.product, hooks_.openDocument))
        run_.agreement = QStringLiteral("同意");
    accept();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == memo_) {
            // Focus on the memo speaks the title and full text at once, while button names go
            // through the delayed speech.
            speech_.speak(windowTitle() + QLatin1Char(' ') + memo_->toPlainText());
        } else if (auto* b = qobject_cast<QPushButton*>(watched); b && speech_.active()) {
            delayed_->say(b->text() + QStringLiteral("の 確認"));
        }
    } else if (event->type() == QEvent::KeyPress && watched == memo_) {
        // Enter in the licence text must not press "同意する" as the dialog's default button
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    } else if (event->type() == QEvent::KeyRelease && watched == memo_ && speech_.active()) {
        const QString text = CaretReading(static_cast<QKeyEvent*>(event)->key());
        if (!text.isEmpty())
            speech_.speak(text);
    }
    return QDialog::eventFilter(watched, event);
}

QString TForm2::CaretReading(int key) const {
    const QTextCursor cursor = memo_->textCursor();
    const QTextBlock block = cursor.block();
    const QString blockText = block.text();
    const int inBlock = cursor.position() - block.position();
    // the line on screen that holds the caret (a long paragraph wraps into several)
    int lineStart = 0;
    int lineLength = blockText.size();
    if (QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (line.isValid()) {
            lineStart = line.textStart();
            lineLength = line.textLength();
        }
    }
    const QString line = blockText.mid(lineStart, lineLength);
    const int column = inBlock - lineStart;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up or Down reads from the caret to the end of the visual line, or the whole line at
        // column 0.
        return column == 0 ? line : line.mid(column);
    case Qt::Key_Left:
    case Qt::Key_Right: {
        QString prefix;
        if (column == 0)
            prefix = QStringLiteral("行頭 ");
        else if (column >= line.size())
            prefix = QStringLiteral("行末 ");
        // For example, Right to the end of a block makes column equal the line length, and CharAt
        // gets a position past the text, so only "行末 " is spoken.
        return prefix + CharAt(blockText, inBlock);
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QString();
    default:
        // Any other key reads the character just before the caret, which is empty at the block
        // start.
        return CharAt(blockText, inBlock - 1);
    }
}

} // namespace kestrova
