#pragma once
// The frame of the books' windows (the general ledger, the journal book): a dialog that comes
// back where it was (its place in "form.ini" under its window name, saved when it closes), shows
// its help topic on F1 and through its help button, asks whether it may close, and runs one print
// at a time.

#include <QDialog>
#include <QString>
#include <QVector>

#include <functional>

class QAction;
class QKeyEvent;
class QMenuBar;
class QTableView;
class QToolButton;

namespace sora {

class AppContext;
class PeriodBarWidget;

class BookDialog : public QDialog {
    Q_OBJECT

public:
    // `windowName` is the object name and the section of "form.ini"; `helpTopic` the help page.
    BookDialog(AppContext& ctx, const QString& windowName, int helpTopic, QWidget* parent);

    // The widgets every book form has, for tests.
    QTableView* grid() const { return grid_; }
    PeriodBarWidget* periodBar() const { return bar_; }
    QAction* printAction() const { return printAction_; }

public Q_SLOTS:
    void HelpClick();

protected:
    // Moves and sizes the window as remembered; the form calls it once it is built.
    void restoreWindowState();
    // The "ヘルプを開く" button of the form's top bar.
    QToolButton* makeHelpButton(QWidget* parent);
    // Whether the window may close now; the default says yes.
    virtual bool canClose() { return true; }
    // After the user resized a column of the grid: hands the widths of its first `columns`
    // columns to `store`, unless the form is filling its widgets or has not applied the stored
    // widths yet. A failed write is told once per window (a drag resizes many times).
    void storeColumnWidths(int columns, const std::function<void(const QVector<int>&)>& store);
    // Runs `print` (which shows the print preview) unless a print of this window is running.
    void printOnce(const std::function<void()>& print);

    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

    AppContext& ctx_;
    // Built by the form.
    QMenuBar* menuBar_ = nullptr;
    QAction* printAction_ = nullptr;
    PeriodBarWidget* bar_ = nullptr;
    QToolButton* helpButton_ = nullptr;
    QTableView* grid_ = nullptr;
    // The form is filling its widgets (their signals are not the user's); the stored column
    // widths have been applied (from then on a resized column is stored).
    bool syncing_ = false;
    bool widthsApplied_ = false;

private:
    QString windowName_;
    int helpTopic_ = 0;
    bool printing_ = false;
    bool widthsErrorShown_ = false;
};

} // namespace sora
