#pragma once
// The monthly view "月次集計": four tabs, each showing one monthly statement page (balance sheet,
// income-and-expenditure statement, figures by account, trial balance). The page of a tab is
// created when the tab is chosen and freed when another is; the page tells the view its title,
// and the view's print command asks the page to print.

#include "books/core/context.h"

#include <QDialog>

class QAction;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace sora {

class MonthlyPage;

class TGetuhi_ViewF : public QDialog {
    Q_OBJECT

public:
    explicit TGetuhi_ViewF(AppContext& ctx, QWidget* parent = nullptr);
    ~TGetuhi_ViewF() override;

    static QStringList TabCaptions();

    QTabBar* tabs() const { return tabs_; }
    MonthlyPage* page() const { return page_; }
    QAction* printAction() const { return printAction_; }

    // Shows the page of a tab (0 … 3).
    void selectTab(int index);
    // "印刷": the report family "月次" and the page's print.
    void PrintClick();
    void HelpClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    AppContext& ctx_;
    QTabBar* tabs_ = nullptr;
    QVBoxLayout* client_ = nullptr;
    MonthlyPage* page_ = nullptr;
    QAction* printAction_ = nullptr;
    QPushButton* printButton_ = nullptr;
    bool saved_ = false;
};

// Opens the monthly view modally.
void OpenMonthlyView(QWidget* parent, AppContext& ctx);

// The figures by account on their own ("補助科目"), as the main menu opens them.
class FiguresByAccountDialog : public QDialog {
    Q_OBJECT
public:
    explicit FiguresByAccountDialog(AppContext& ctx, QWidget* parent = nullptr);
    class FiguresByAccountPage* page() const {
        return page_;
    }

private:
    class FiguresByAccountPage* page_ = nullptr;
};

void OpenFiguresByAccount(QWidget* parent, AppContext& ctx);

} // namespace sora
