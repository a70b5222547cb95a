#pragma once
// The activity statement of the NPO accounting standard ("活動計算書") for the whole
// organisation: Ⅰ 経常収益 (受取会費 … その他収益), Ⅱ 経常費用 (事業費 and 管理費, each with
// (1) 人件費 and (2) その他経費 by line), 当期経常増減額, Ⅲ 経常外収益, Ⅳ 経常外費用, the tax
// line and the net property carried from and to the next period.
//
// Every live journal row of the fiscal period on an account of categories 10 to 17 is placed by
// the account's line (books/core/activity_lines.h): income lines take credits less debits,
// expense lines debits less credits. A cost is a management cost when its department belongs
// to an aggregation group of kubun 2 ("管理費"), else a project cost. A department kind named
// "その他の事業" (in its name or settlement title) is the organisation's other business: when
// one exists the statement has three columns, 特定非営利活動に係る事業 / その他の事業 / 合計;
// otherwise the single column of the model form (items, subtotals and totals in amount columns
// 1, 2 and 3). An account without a line is shown on a "未分類" line (income or cost by the
// account's nature), never left out.
//
// Cross-checks: the net property carried to the next period must equal the balance sheet's
// (assets less liabilities, all departments), and the year's change must equal the sum of the
// changes in net property of every department kind; a difference is shown as a row of its own.

#include "statements/core/statement_rows.h"

#include <QHash>
#include <QVector>

#include <array>

namespace sora {

class AppContext;

// Whether a department kind is the organisation's other business.
bool IsOtherBusinessKind(const AppContext& ctx, int kind);
// Whether any department kind of the cache is.
bool HasOtherBusiness(const AppContext& ctx);
// Whether a department's costs are management costs (0 and unknown departments: no).
bool IsManagementDepartment(const AppContext& ctx, int department);
// The department kind of a department (1 for 0 and unknown departments).
int KindOfDepartment(const AppContext& ctx, int department);

// The year's amount of one account and department on its line.
struct ActivityPosting {
    int account = 0;
    int department = 0;
    int section = 0; // 0: unmapped
    QString caption; // the line's caption (the account's name when it has none)
    bool income = false;
    qint64 amount = 0; // in the line's direction
};
// The postings of the current fiscal period, in the order of the chart of accounts.
QVector<ActivityPosting> ActivityPostings(AppContext& ctx);

// The figures and checks behind the statement.
struct Activity2012 {
    bool threeColumns = false;
    StatementRows rows;
    std::array<qint64, 2> change{};     // 当期正味財産増減額: special, other business
    std::array<qint64, 2> opening{};    // 前期繰越正味財産額
    qint64 balanceSheetNetProperty = 0; // assets less liabilities at the period's end
    qint64 oldFormChange = 0;           // the changes in net property of every kind, summed
    qint64 balanceSheetDifference = 0;  // 次期繰越正味財産額 less the balance sheet's
    qint64 oldFormDifference = 0;       // 当期正味財産増減額 less the old form's
};
Activity2012 ComputeActivity2012(AppContext& ctx);
// The statement's rows (ComputeActivity2012(ctx).rows).
StatementRows Activity2012Statement(AppContext& ctx);

// The settlement view's page of the statement (and the print's FormMode, family "決算").
inline constexpr int kActivity2012Page = 9;
// The statement as a grid: the single column form as StatementGrid; the three-column form with
// the captions "特定非営利活動に係る事業", "その他の事業" and "合計" over amount columns 1 to 3.
ReportGrid Activity2012Grid(const Activity2012& statement);
// Fills the print hand-over values: the grid, and as header items the date text, the fiscal-year
// line (with the year text when given) and the all-departments title line.
void PrepareActivity2012Print(AppContext& ctx, const QString& dateText,
                              const QString& yearText = QString());

// The captions of the cross-check rows.
inline const QString kBalanceSheetCheckCaption =
    QStringLiteral("※差額：次期繰越正味財産額－貸借対照表の正味財産");
inline const QString kOldFormCheckCaption =
    QStringLiteral("※差額：当期正味財産増減額－財産増減表の増減額");

} // namespace sora
