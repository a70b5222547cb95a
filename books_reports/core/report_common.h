#pragma once
// Pieces shared by the aggregation lists and the monthly statements: the department scope picked
// from the department tree and the departments it keeps, grouped journal sums read
// with bound values, date-range texts and the conversion of a grid to CSV lines.

#include "books/core/context.h"
#include "books/core/period.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace sora {

// The departments a report covers, as picked from the department tree (FillDepartmentTree).
// A journal row without a department counts as kind 1, aggregation group 0 and group 0; a row
// whose department is unknown has no kind and counts only for all departments.
struct ReportScope {
    enum class Level { All, Kind, Group, SubGroup, Department };
    Level level = Level::All;
    int kind = 0;    // BumonBetu (Kind, Group)
    int group = 0;   // BumonSyukeySyu (Group)
    int subNo = 0;   // SubNo (SubGroup)
    int bumonid = 0; // Bumonid (Department)

    static ReportScope All() { return {}; }
    static ReportScope OfKind(int kind) { return {Level::Kind, kind, 0, 0, 0}; }
    // 99 is all departments; 1 to 10 one department kind.
    static ReportScope OfSelectedKind(int kind) { return kind == 99 ? All() : OfKind(kind); }

    // The scope of a department-tree node (its image code); kindImage is the image of the kind
    // node above it (needed for an aggregation group, whose number repeats in every kind).
    static ReportScope FromTreeNode(int image, int kindImage);

    // The kind number for carried-forward balances: 99 for all departments, the kind for a kind
    // or an aggregation group, 0 (no opening amount) for a group or a single department.
    int carriedKind() const;

    bool operator==(const ReportScope&) const = default;
};

// The department selector's text for a scope: allText for all departments, else the name of
// the kind, aggregation group, group or department.
QString ReportScopeText(const AppContext& ctx, const ReportScope& scope, const QString& allText);

// The scope as a short key: "all", "kind:K", "group:K:G", "sub:N", "dept:ID".
QString ReportScopeKey(const ReportScope& scope);

// The departments a scope keeps, from the department list: every row (all), or the rows whose
// department is one of `ids`, and with `withoutDepartment` also the rows without a department.
struct DeptFilter {
    bool all = true;
    QVector<int> ids;
    bool withoutDepartment = false;
};
DeptFilter ScopeDepartments(const AppContext& ctx, const ReportScope& scope);
// Appends " AND <department condition>" over the journal alias "s" with its values to a WHERE
// text; nothing for all departments.
void AppendDeptCondition(const DeptFilter& filter, QString& where, QVariantList& params);

// One grouped sum of a journal side.
struct SideSum {
    int date = 0;       // Hizuke when grouped by date, else 0
    int department = 0; // Bumonid (0 without) when grouped by department, else 0
    int category = 0;   // the account's category in the chart of accounts
    int account = 0;    // the side's account (Kariid / Kasiid)
    qint64 amount = 0;
};

enum class Side { Debit, Credit };
// Groupings of SideSums besides the account (flags).
inline constexpr int kSumByDate = 1;
inline constexpr int kSumByDepartment = 2;

// The accounts of the chart (in account-list order) whose category is one of `categories`, or
// below `below` when the list is empty.
QVector<int> AccountsOf(const AppContext& ctx, const QVector<int>& categories, int below = 0);

// Sums over the live rows with from <= Hizuke <= to of the departments kept, grouped by the
// side's account (and by date and/or department as asked), for the accounts listed. The sums are
// read from the journal's daily sums (books/core/journalsum.h), or from the journal's covering
// index of each side while those are not in place. The statements sum Kari_KingakuC for both
// sides; with ownAmount the credit side sums Kasi_KingakuC. A sum beyond 64-bit yen raises
// MoneyOverflow.
QVector<SideSum> SideSums(AppContext& ctx, Side side, int from, int to, const DeptFilter& depts,
                          const QVector<int>& accounts, int grouping = 0, bool ownAmount = false);

// Runs a query whose sums may leave the range of 64-bit yen: SQLite's own overflow error becomes
// MoneyOverflow.
QVector<Row> QueryMoney(AppContext& ctx, const QString& sql, const QVariantList& params);

// yyyy年mm月dd日 (leading zeros kept).
QString LongDate(int d);
// from + "～" + to, each as LongDate.
QString RangeText(const DateRange& range);
// "今期 ", "来期 " or "年間 ".
QString PeriodKindWord(PeriodKind kind);

// The amount with thousands separators; 0 as "0" or "" as asked.
QString Yen(qint64 amount, bool showZero = true);

// A cell text as it goes into a CSV file: an amount written with thousands separators becomes
// plain digits; anything else stays as it is.
QString PlainAmount(const QString& cell);
// The grid's rows (from row 0) as CSV lines: fields quoted when needed, amounts as plain digits,
// line breaks inside a cell replaced by a blank.
QStringList GridCsvLines(const ReportGrid& grid);
QString GridCsvLine(const ReportGrid& grid, int row);
// One grid row as a tab-separated line of the cell texts (line breaks inside a cell become a
// blank); trailing empty cells are left off.
QString GridTextLine(const ReportGrid& grid, int row);

} // namespace sora
