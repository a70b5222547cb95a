/*
 * Implements the shared frame of the book windows. The constructor keeps the context, window name
 * and help topic, and names the object after the window. done() asks canClose() before saving the
 * window's place and closing. F1 and the help button both open the topic through the help
 * functions. Forms call restoreWindowState() once they are built, and send column resizes through
 * storeColumnWidths() and prints through printOnce().
 */
#include "books/forms/bookdialog.h"

#include "books/core/context.h"
#include "books/forms/help.h"
#include "books/forms/toolbuttons.h"
#include "books/forms/windowstate.h"

#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>

namespace sora {

BookDialog::BookDialog(AppContext& ctx, const QString& windowName, int helpTopic, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      ctx_(ctx), windowName_(windowName), helpTopic_(helpTopic) {
    setObjectName(windowName);
}

void BookDialog::HelpClick() {
    ShowHelp(this, helpTopic_);
}

void BookDialog::restoreWindowState() {
    WindowState(ctx_.appDir()).restore(this, windowName_);
}

QToolButton* BookDialog::makeHelpButton(QWidget* parent) {
    return MakeHelpButton(parent, this, helpTopic_);
}

void BookDialog::storeColumnWidths(int columns,
                                   const std::function<void(const QVector<int>&)>& store) {
    // Resizes that come while the form fills its widgets, or before the stored widths are applied,
    // are dropped so they never reach `store`.
    if (syncing_ || !widthsApplied_)
        return;
    QVector<int> widths;
    for (int c = 0; c < columns; ++c)
        widths << grid_->columnWidth(c);
    try {
        store(widths);
    } catch (const std::exception& e) {
        // The flag is set after every failure, so a drag that keeps failing shows only the first
        // message.
        if (!widthsErrorShown_)
            ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
        widthsErrorShown_ = true;
    }
}

void BookDialog::printOnce(const std::function<void()>& print) {
    if (printing_)
        return;
    printing_ = true;
    print();
    printing_ = false;
}

void BookDialog::done(int result) {
    // A refusal keeps the window open and leaves its remembered place unsaved.
    if (!canClose())
        return;
    WindowState(ctx_).save(this, windowName_);
    QDialog::done(result);
}

void BookDialog::keyPressEvent(QKeyEvent* event) {
    if (!OpenHelpOnF1(this, event, helpTopic_))
        QDialog::keyPressEvent(event);
}

} // namespace sora
