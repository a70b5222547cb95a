#pragma once
// The settlement view "NPO決算": eight tabs, each showing one page (the balance sheet, the
// activity statement, the changes in net property, the inventory, the budget, and the three
// documents). It holds the date text printed under the statement titles, prints the current page
// or the cover through the print preview, keeps a page with unsaved edits in place and asks before
// closing while one has them.

#include "books/core/context.h"

#include <QDialog>

#include <functional>

class QAction;
class QLineEdit;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace sora {

class SettlementPage;

class TKessan_ViewF : public QDialog {
    Q_OBJECT

public:
    explicit TKessan_ViewF(AppContext& ctx, QWidget* parent = nullptr);
    ~TKessan_ViewF() override;

    static QStringList TabCaptions();

    QTabBar* tabs() const { return tabs_; }
    SettlementPage* page() const { return page_; }
    int pageNo() const;
    QLineEdit* dateEdit() const { return date_; }
    QAction* printAction() const { return print1_; }
    QAction* coverAction() const { return print2_; }
    QAction* exitAction() const { return exit_; }

    // Shows page 1 … 8; false (the page stays) while a page holds unsaved edits.
    bool selectPage(int page);
    // "印刷": the current page; "表紙印刷": the cover.
    void PrintClick();
    void CoverClick();
    void HelpClick();
    // The close box, Esc and "終了(&X)": asks first while a page holds unsaved edits.
    void reject() override;

    // Shows the preview of the print hand-over values (the print preview by default).
    void setPreviewOpener(std::function<void(QWidget*, AppContext&)> open) {
        preview_ = std::move(open);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void tabChanged(int index);
    void showPage(int page);
    // Asks about unsaved edits; true when the view may close.
    bool mayClose();

    AppContext& ctx_;
    QTabBar* tabs_ = nullptr;
    QLineEdit* date_ = nullptr;
    QVBoxLayout* client_ = nullptr;
    SettlementPage* page_ = nullptr;
    QAction* print1_ = nullptr;
    QAction* print2_ = nullptr;
    QAction* exit_ = nullptr;
    QToolButton* printButton_ = nullptr;
    std::function<void(QWidget*, AppContext&)> preview_;
    int shownTab_ = -1;
    bool switching_ = false;
    bool saved_ = false;
    bool printing_ = false;
};

// Opens the settlement view modally.
void OpenSettlementView(QWidget* parent, AppContext& ctx);

} // namespace sora
