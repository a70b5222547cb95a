#pragma once
// The statements of the monthly view, each a page the view shows on one of its tabs: the balance
// sheet, the income-and-expenditure statement, the figures by account and the trial balance.
// A page computes its statement through the core functions, shows the rows in a ReportGridView,
// tells the view its title by a signal and prints when the view asks it to.

#include "books/core/context.h"
#include "books/core/reportgrid.h"
#include "books_reports/core/figures_by_account.h"
#include "books_reports/forms/report_widgets.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QMenu;
class QVBoxLayout;

namespace sora {

class KindTabs;
class PeriodBarWidget;
class ReportGridView;
class TreeCombo;

class MonthlyPage : public QWidget {
    Q_OBJECT

public:
    const QString& title() const { return title_; }
    const ReportGrid& grid() const { return grid_; }
    PeriodBarWidget* periodBar() const { return bar_; }
    ReportGridView* gridView() const { return view_; }

    // Computes the statement for the current choices and shows it.
    void recompute();
    // Fills the print hand-over values and opens the preview; a second request while the preview
    // is open is ignored.
    void printReport();

Q_SIGNALS:
    void titleChanged(const QString& title);

protected:
    MonthlyPage(AppContext& ctx, QWidget* parent);
    // The statement's rows; sets the title.
    virtual ReportGrid compute() = 0;
    virtual void preparePrint() = 0;
    // Shows the rows (the default hands them to the grid view).
    virtual void display(const ReportGrid& grid);
    void setTitle(const QString& title);

    AppContext& ctx_;
    QVBoxLayout* layout_ = nullptr;
    QHBoxLayout* top_ = nullptr;
    PeriodBarWidget* bar_ = nullptr;
    ReportGridView* view_ = nullptr;
    ReportGrid grid_;

private:
    QString title_;
    PrintGuard guard_;
};

// The department-kind tabs of a statement (page 1 balance sheet rule, 2 activity statement rule).
class KindTabPage : public MonthlyPage {
    Q_OBJECT
public:
    KindTabs* kindTabs() const { return tabs_; }
    int deptKind() const;

protected:
    KindTabPage(AppContext& ctx, int tabPage, QWidget* parent);
    KindTabs* tabs_ = nullptr;
};

// "月次試算表".
class TrialBalancePage : public KindTabPage {
    Q_OBJECT
public:
    explicit TrialBalancePage(AppContext& ctx, QWidget* parent = nullptr);

protected:
    ReportGrid compute() override;
    void preparePrint() override;
};

// "貸借対照表".
class BalanceSheetPage : public KindTabPage {
    Q_OBJECT
public:
    explicit BalanceSheetPage(AppContext& ctx, QWidget* parent = nullptr);
    int endDate() const;

protected:
    ReportGrid compute() override;
    void preparePrint() override;
};

// "収支計算書", cumulative or for the month alone ("現在の月集計").
class IncomeStatementPage : public KindTabPage {
    Q_OBJECT
public:
    explicit IncomeStatementPage(AppContext& ctx, QWidget* parent = nullptr);
    QCheckBox* currentMonthCheck() const { return check_; }
    DateRange range() const;

protected:
    ReportGrid compute() override;
    void preparePrint() override;

private:
    QCheckBox* check_ = nullptr;
};

// "補助科目": the figures by account of a category, as a list of journal rows or a summary.
class FiguresByAccountPage : public MonthlyPage {
    Q_OBJECT
public:
    explicit FiguresByAccountPage(AppContext& ctx, QWidget* parent = nullptr);
    TreeCombo* departmentCombo() const { return dept_; }
    QComboBox* categoryCombo() const { return category_; }
    QCheckBox* summaryCheck() const { return summary_; }
    bool summaryMode() const;
    int category() const; // 1 … the last category but one
    const FiguresList& list() const { return list_; }

    // The slip of a list row (1-based grid row) in the slip form, in its own kind or as a copy;
    // recomputes when the slip form saved or deleted a slip. False when the row has no slip.
    bool openSlip(int gridRow, bool copy);
    // The pop-up menu of a grid row: only in list mode, while the books may be edited and when
    // the row has a slip; nullptr otherwise.
    QMenu* popupMenuFor(int gridRow);

protected:
    ReportGrid compute() override;
    void preparePrint() override;
    void display(const ReportGrid& grid) override;

private:
    TreeCombo* dept_ = nullptr;
    QComboBox* category_ = nullptr;
    QCheckBox* summary_ = nullptr;
    QMenu* popup_ = nullptr;
    FrozenLastRow* total_ = nullptr;
    FiguresList list_;
};

} // namespace sora
