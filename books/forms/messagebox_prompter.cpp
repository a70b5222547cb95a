/*
 * Shows the prompter's questions and the error messages as modal QMessageBox dialogs. Each box
 * lifts any override cursor while it is open and turns CR LF and a lone CR into line feeds. The
 * text is shown as plain text, over the given window or, when that is null, over the active
 * window. askWithDefault builds the buttons of the chosen set, sets the Enter and Escape buttons,
 * and maps the clicked button back to an Answer.
 */
#include "books/forms/messagebox_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace sora {

namespace {

QWidget* ParentOr(QWidget* parent) {
    return parent ? parent : QApplication::activeWindow();
}

// Message texts use CR LF between lines; a label wants plain line feeds.
QString DisplayText(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CR LF is replaced first, so it becomes one line feed and not two.
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

// A busy cursor set around a long operation is lifted while a question waits for the user.
namespace {
class NormalCursor {
public:
    NormalCursor() {
        // Override cursors stack and each restore removes one, so the loop counts how many were
        // set.
        while (QApplication::overrideCursor()) {
            QApplication::restoreOverrideCursor();
            ++lifted_;
        }
    }
    ~NormalCursor() {
        // As many wait cursors are set again as were lifted, whatever shape they had before.
        for (int i = 0; i < lifted_; ++i)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;

private:
    int lifted_ = 0;
};
} // namespace

Answer MessageBoxPrompter::ask(const QString& text, const QString& caption, Buttons buttons) {
    // Yes is the default for the two Yes/No sets, and OK for the other sets.
    return askWithDefault(
        text, caption, buttons,
        buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok);
}

Answer MessageBoxPrompter::askWithDefault(const QString& text, const QString& caption,
                                          Buttons buttons, Answer defaultAnswer) {
    NormalCursor normal;
    QMessageBox box(ParentOr(parent_));
    box.setWindowTitle(caption);
    box.setText(DisplayText(text));
    box.setTextFormat(Qt::PlainText);

    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    switch (buttons) {
    case Buttons::Ok:
        box.setIcon(QMessageBox::Information);
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        // Escape also answers OK, the only button of the box.
        box.setEscapeButton(ok);
        break;
    case Buttons::OkCancel:
        box.setIcon(QMessageBox::Question);
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(cancel);
        break;
    case Buttons::YesNo:
        box.setIcon(QMessageBox::Question);
        yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        break;
    case Buttons::YesNoCancel:
        box.setIcon(QMessageBox::Question);
        yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel);
        break;
    }
    // An answer the buttons do not offer leaves `preferred` null, so the default set in the switch
    // above stays.
    QPushButton* preferred = nullptr;
    switch (defaultAnswer) {
    case Answer::Yes:
        preferred = yes;
        break;
    case Answer::No:
        preferred = no;
        break;
    case Answer::Cancel:
        preferred = cancel;
        break;
    case Answer::Ok:
        preferred = ok;
        break;
    }
    if (preferred)
        box.setDefaultButton(preferred);
    box.exec();

    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return Answer::Yes;
    if (clicked && clicked == no)
        return Answer::No;
    if (clicked && clicked == ok)
        return Answer::Ok;
    // When neither Yes, No nor OK was clicked, as with the cancel button or no recorded button,
    // the answer is Cancel if offered, else No, else OK.
    if (cancel)
        return Answer::Cancel;
    return no ? Answer::No : Answer::Ok;
}

void ShowError(QWidget* parent, const std::exception& error) {
    // The exception text is read as UTF-8.
    ShowError(parent, QString::fromUtf8(error.what()));
}

void ShowError(QWidget* parent, const QString& message) {
    NormalCursor normal;
    QMessageBox box(ParentOr(parent));
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(QStringLiteral("エラー"));
    box.setText(DisplayText(message));
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace sora
