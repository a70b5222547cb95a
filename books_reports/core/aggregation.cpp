/*
 * Builds the grids of the aggregation menu. AggregationCategoryList adds each debit and credit
 * SideSum of an item's accounts into a day-by-account or month-by-account matrix, then appends row
 * and column totals. BusinessListRows lays out three header rows and department columns with "計"
 * subtotal columns, adds the department kind's journal sums into account rows, and fills subtotals
 * and the income and expense totals. Both lists sign every amount by the account's debit or credit
 * nature. The other functions give list names, captions and the print hand-over values in
 * ctx.hand.
 */
#include "books_reports/core/aggregation.h"

#include "books/core/caches.h"
#include "books/core/dates.h"
#include "books/core/money.h"
#include "books/core/textfile.h"

#include <QHash>

#include <algorithm>

namespace sora {

// Both repairs run on every opening. The UPDATE only touches rows whose Bumonid1 is NULL, so
// repeating it leaves filled rows as they are.
void PrepareAggregationMenu(AppContext& ctx) {
    ctx.books.ExecSql(
        QStringLiteral("UPDATE SiwakeTable SET Bumonid1=Bumonid WHERE Bumonid1 IS NULL"));
    ctx.books.RepairJournalCategories();
}

QString WriteCsvFile(const QString& path, const QStringList& lines) {
    // The check ignores case: "out.CSV" keeps its name, while "out" becomes "out.csv".
    QString file = path;
    if (!file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        file += QStringLiteral(".csv");
    WriteTextLines(file, lines);
    return file;
}

// The order here is the item index used by AggregationCategories and kBusinessListItem: items 0 to
// 2 are per-category lists, item 3 the business list.
QStringList AggregationListItems(const AppContext& ctx) {
    const QString suffix = QStringLiteral("集計一覧表");
    return {CategoryName(ctx, 10) + suffix, CategoryName(ctx, 11) + suffix,
            CategoryName(ctx, 14) + suffix, QStringLiteral("事業別集計一覧表")};
}

// Item 0 takes both categories 10 and 16. Any other item, including kBusinessListItem, gives an
// empty list, and so no accounts.
QVector<int> AggregationCategories(int item) {
    switch (item) {
    case 0:
        return {10, 16};
    case 1:
        return {11};
    case 2:
        return {14};
    default:
        return {};
    }
}

// ------------------------------------------------------------------------ per-category list

bool AggregationHasAccounts(const AppContext& ctx, int item) {
    // This is the same membership test that sets CategoryList::hasAccounts, without building the
    // list.
    const QVector<int> categories = AggregationCategories(item);
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (categories.contains(a.KamokuBun))
            return true;
    return false;
}

CategoryList AggregationCategoryList(AppContext& ctx, int item, PeriodKind kind,
                                     const DateRange& range, const ReportScope& scope) {
    CategoryList out;
    const QVector<int> categories = AggregationCategories(item);
    struct Column {
        int account;
        int category;
        bool debitNatured;
        QString name;
    };
    QVector<Column> columns;
    QHash<int, int> columnOf;
    // One column per account of the item's categories, in chart order. A repeated Kamokuid is
    // skipped, so it cannot get a second column and columnOf stays one-to-one.
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        if (!categories.contains(a.KamokuBun) || columnOf.contains(a.Kamokuid))
            continue;
        columnOf.insert(a.Kamokuid, int(columns.size()));
        columns.push_back({a.Kamokuid, a.KamokuBun, a.Taisyaku, a.KamokuName});
    }
    out.hasAccounts = !columns.isEmpty();
    if (!out.hasAccounts)
        return out;

    // Row keys: the days of the month, or the fiscal months of the year (at most twelve rows; a
    // month after the twelfth adds into the row of the month twelve before it, which has the
    // same month number).
    QStringList captions;
    // Only PeriodKind::Year groups by month; every other kind lists each day from range.from to
    // range.to.
    const bool byMonth = kind == PeriodKind::Year;
    const QVector<DateRange> months =
        byMonth ? SpanMonths(range.from, range.to) : QVector<DateRange>();
    if (byMonth) {
        // At most twelve captions are made even when SpanMonths returns more months; rowOf folds
        // the extra months back into these rows.
        for (int i = 0; i < months.size() && i < 12; ++i)
            captions << QString::number(MonthOfInt(months.at(i).from)) + QStringLiteral("月");
    } else {
        // An invalid from or to date yields no day rows. Then rowOf rejects every date and the
        // grid holds only the header and the total row.
        for (QDate d = DateFromInt(range.from), e = DateFromInt(range.to);
             d.isValid() && e.isValid() && d <= e; d = d.addDays(1))
            captions << QString::number(d.day()) + QStringLiteral("日");
    }
    const int rows = int(captions.size());
    const int cols = int(columns.size());
    QVector<QVector<qint64>> cells(rows, QVector<qint64>(cols, 0));
    // Gives a date's row, or -1 to drop it. In the year view, month index 12 (the thirteenth) maps
    // to row 12 % 12 = 0. In the day view, the fifteenth day of the range gives daysTo = 14, so
    // row 14 ("15日" when the range starts on the 1st).
    auto rowOf = [&](int date) {
        if (byMonth) {
            for (int i = 0; i < months.size(); ++i)
                if (date >= months.at(i).from && date <= months.at(i).to)
                    return i % 12;
            return -1;
        }
        const QDate d = DateFromInt(date);
        const QDate f = DateFromInt(range.from);
        if (!d.isValid() || !f.isValid())
            return -1;
        const qint64 n = f.daysTo(d);
        return (n >= 0 && n < rows) ? int(n) : -1;
    };
    for (Side side : {Side::Debit, Side::Credit}) {
        for (const SideSum& s :
             SideSums(ctx, side, range.from, range.to, ScopeDepartments(ctx, scope),
                      AccountsOf(ctx, categories), kSumByDate, true)) {
            const auto c = columnOf.constFind(s.account);
            const int r = rowOf(s.date);
            if (c == columnOf.constEnd() || r < 0)
                continue;
            // A debit adds to a debit-natured account and subtracts from a credit-natured one, and
            // a credit does the reverse. For example, a 500 credit to a debit-natured account
            // lowers its cell by 500.
            const bool adds = (side == Side::Debit) == columns.at(*c).debitNatured;
            qint64& v = cells[r][*c];
            v = adds ? AddMoney(v, s.amount) : SubMoney(v, s.amount);
        }
    }

    ReportGrid& g = out.grid;
    // Column 0 holds the row captions and the last column the row totals. columnAccounts and
    // columnCategories get 0 for both, so all three vectors stay as long as the grid's columns.
    g.columnKeys << QStringLiteral("hi");
    g.columnCaptions << QString();
    g.columnWidths << 60;
    out.columnAccounts << 0;
    out.columnCategories << 0;
    for (const Column& c : columns) {
        g.columnKeys << QStringLiteral("kingaku");
        g.columnCaptions << c.name;
        g.columnWidths << 80;
        out.columnAccounts << c.account;
        out.columnCategories << c.category;
    }
    g.columnKeys << QStringLiteral("goukei");
    g.columnCaptions << QStringLiteral("合計");
    g.columnWidths << 80;
    out.columnAccounts << 0;
    out.columnCategories << 0;
    // Row 0 repeats the column captions, so data rows start at grid row 1.
    g.appendRow(g.columnCaptions);

    QVector<qint64> columnTotals(cols, 0);
    qint64 grand = 0;
    // One pass fills the row's text, its row total and the running column totals.
    for (int r = 0; r < rows; ++r) {
        QStringList line{captions.at(r)};
        qint64 rowTotal = 0;
        for (int c = 0; c < cols; ++c) {
            line << Yen(cells[r][c]);
            rowTotal = AddMoney(rowTotal, cells[r][c]);
            columnTotals[c] = AddMoney(columnTotals[c], cells[r][c]);
        }
        line << Yen(rowTotal);
        grand = AddMoney(grand, rowTotal);
        g.appendRow(line);
    }
    // The bottom-right cell is the sum of the row totals, which equals the sum of columnTotals.
    QStringList last{QStringLiteral("合計")};
    for (qint64 t : columnTotals)
        last << Yen(t);
    last << Yen(grand);
    g.appendRow(last);
    return out;
}

// --------------------------------------------------------------------------- by-business list

BusinessList BusinessListRows(AppContext& ctx, const DateRange& range, int deptKind) {
    BusinessList out;
    ReportGrid& g = out.grid;

    // Columns: labels, total, then the departments of the kind in department-list order, with a
    // "計" column before the first department of every aggregation group of several departments.
    QVector<const BumonData_r*> departments;
    // Only departments of deptKind are kept, in the cache's order. This order fixes the column
    // order and the runs used for grouping.
    for (const BumonData_r& d : ctx.cache.departments)
        if (d.BumonBetu == deptKind)
            departments.push_back(&d);
    // Counts the members of an aggregation group over the whole filtered list, not just one
    // adjacent run.
    auto groupSize = [&](int group) {
        int n = 0;
        for (const BumonData_r* d : departments)
            n += d->BumonSyukeySyu == group ? 1 : 0;
        return n;
    };
    // The first two entries stand for the label and total columns, so these vectors and
    // columnGroup are indexed by grid column.
    out.subtotalColumns = {false, false};
    out.columnDepartments = {0, 0};
    QVector<int> columnGroup{-1, -1};
    // A "計" column goes before the first department of a run whose group has more than one member.
    // For example, groups A, A, B give the columns 計, A1, A2, B1; B has a single department and
    // gets none.
    for (int i = 0; i < departments.size(); ++i) {
        const BumonData_r* d = departments.at(i);
        const bool firstOfGroup =
            i == 0 || departments.at(i - 1)->BumonSyukeySyu != d->BumonSyukeySyu;
        if (firstOfGroup && groupSize(d->BumonSyukeySyu) > 1) {
            out.subtotalColumns << true;
            out.columnDepartments << 0;
            columnGroup << d->BumonSyukeySyu;
        }
        out.subtotalColumns << false;
        out.columnDepartments << d->Bumonid;
        columnGroup << d->BumonSyukeySyu;
    }
    const int cols = int(out.columnDepartments.size());
    // Four header rows are made first. Account rows are appended below them, and the grid is
    // widened to cols again at the end.
    g.resize(4, cols);
    g.columnKeys = {QStringLiteral("kamoku"), QStringLiteral("goukei")};
    g.columnCaptions = {QStringLiteral("大　科　目"), QStringLiteral("合計")};
    g.columnWidths = {110, 90};
    for (int c = 2; c < cols; ++c) {
        g.columnKeys << (out.subtotalColumns.at(c) ? QStringLiteral("kei")
                                                   : QStringLiteral("bumon"));
        g.columnCaptions << QString();
        g.columnWidths << 90;
    }
    g.setCell(0, 0, QStringLiteral("大　科　目"));
    g.setCell(1, 0, QStringLiteral("定款事業名"));
    g.setCell(2, 0, QStringLiteral("補助事業名"));
    g.setCell(3, 0, QStringLiteral("収入"));
    g.setCell(0, 1, QStringLiteral("合計"));
    // Column 1's "合計" is merged over header rows 0 to 2; each "計" column below gets the same
    // three-row merge.
    g.spans.push_back({0, 1, 3, 1});
    // Header cells; names of aggregation groups and of groups are merged across the columns of
    // their departments.
    auto departmentAt = [&](int c) -> const BumonData_r* {
        for (const BumonData_r* d : departments)
            if (d->Bumonid == out.columnDepartments.at(c))
                return d;
        return nullptr;
    };
    for (int c = 2; c < cols; ++c) {
        if (out.subtotalColumns.at(c)) {
            g.setCell(0, c, QStringLiteral("計"));
            g.spans.push_back({0, c, 3, 1});
            continue;
        }
        const BumonData_r* d = departmentAt(c);
        g.setCell(2, c, d ? d->BumonName : QString());
        if (!d)
            continue;
        // prev is set only when the left neighbour is a department column. After a "計" column or
        // at column 2 it is null, so the aggregation group's name is written again there.
        const BumonData_r* prev =
            (c > 2 && !out.subtotalColumns.at(c - 1)) ? departmentAt(c - 1) : nullptr;
        if (!prev || prev->BumonSyukeySyu != d->BumonSyukeySyu) {
            // Counts the following department columns of the same aggregation group, stopping at a
            // "計" column, and merges row 0 across them.
            int span = 1;
            while (c + span < cols && !out.subtotalColumns.at(c + span) &&
                   columnGroup.at(c + span) == d->BumonSyukeySyu)
                ++span;
            g.setCell(0, c, d->BumonSyukeySyuName);
            if (span > 1)
                g.spans.push_back({0, c, 1, span});
        }
        // Group names are shown only for SubNo > 0. A new merged cell starts when SubNo or the
        // aggregation group changes, so equal SubNo values in two aggregation groups stay
        // separate.
        if (d->SubNo > 0 &&
            (!prev || prev->SubNo != d->SubNo || prev->BumonSyukeySyu != d->BumonSyukeySyu)) {
            int span = 1;
            while (c + span < cols && !out.subtotalColumns.at(c + span)) {
                const BumonData_r* n = departmentAt(c + span);
                if (!n || n->SubNo != d->SubNo || n->BumonSyukeySyu != d->BumonSyukeySyu)
                    break;
                ++span;
            }
            g.setCell(1, c, d->SubName);
            if (span > 1)
                g.spans.push_back({1, c, 1, span});
        }
    }

    // Rows: income accounts, then (when there are expense accounts) "収入合計", an empty row and
    // "支出", the expense accounts, and "支出合計".
    out.rowAccounts = {0, 0, 0, 0};
    QHash<int, int> rowOf;
    QHash<int, bool> debitNatured;
    // An account already placed is not added again. Its label is indented with a full-width space,
    // and its nature is kept for signing sums.
    auto addAccountRow = [&](const Kamokudata_Type& a) {
        if (rowOf.contains(a.Kamokuid))
            return;
        g.appendRow({QStringLiteral("　") + a.KamokuName});
        rowOf.insert(a.Kamokuid, g.rowCount() - 1);
        debitNatured.insert(a.Kamokuid, a.Taisyaku);
        out.rowAccounts << a.Kamokuid;
    };
    // Income accounts (categories 10 and 16) come first, in chart order, directly below the "収入"
    // row.
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (a.KamokuBun == 10 || a.KamokuBun == 16)
            addAccountRow(a);
    // The expense rows are the expenditure categories of the activity statement: business
    // costs (11), administrative costs (14) and the other expenditures (15, 17).
    bool expenses = false;
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        if (a.KamokuBun != 11 && a.KamokuBun != 14 && a.KamokuBun != 15 && a.KamokuBun != 17)
            continue;
        // The first expense account inserts the three separator rows. Without one, incomeTotalRow
        // stays -1 and there is no "収入合計" row.
        if (!expenses) {
            expenses = true;
            g.appendRow({QStringLiteral("収入合計")});
            out.incomeTotalRow = g.rowCount() - 1;
            g.appendRow({QString()});
            g.appendRow({QStringLiteral("支出")});
            out.rowAccounts << 0 << 0 << 0;
        }
        addAccountRow(a);
    }
    // "支出合計" is always the last row, even when no expense account exists.
    g.appendRow({QStringLiteral("支出合計")});
    out.expenseTotalRow = g.rowCount() - 1;
    out.rowAccounts << 0;
    g.resize(g.rowCount(), cols);

    // Amounts.
    const int rows = g.rowCount();
    QVector<QVector<qint64>> v(rows, QVector<qint64>(cols, 0));
    QHash<int, int> columnOf;
    // Only department columns map to ids, so journal sums never land in a "計" column.
    for (int c = 2; c < cols; ++c)
        if (!out.subtotalColumns.at(c))
            columnOf.insert(out.columnDepartments.at(c), c);
    // Rows of the kind's departments only: rows without a department do not enter.
    DeptFilter depts;
    depts.all = false;
    for (const BumonData_r* d : departments)
        depts.ids << d->Bumonid;
    QVector<int> accounts;
    for (auto it = rowOf.constBegin(); it != rowOf.constEnd(); ++it)
        accounts << it.key();
    // QHash iteration order is unspecified; sorting passes the accounts in ascending id order.
    std::sort(accounts.begin(), accounts.end());
    for (Side side : {Side::Debit, Side::Credit}) {
        for (const SideSum& s :
             SideSums(ctx, side, range.from, range.to, depts, accounts, kSumByDepartment)) {
            const auto c = columnOf.constFind(s.department);
            const auto row = rowOf.constFind(s.account);
            if (c == columnOf.constEnd() || row == rowOf.constEnd())
                continue;
            const bool adds = (side == Side::Debit) == debitNatured.value(s.account);
            qint64& cell = v[*row][*c];
            cell = adds ? AddMoney(cell, s.amount) : SubMoney(cell, s.amount);
        }
    }
    // Marks the account rows. Header, label, blank and total rows are skipped by the per-row sums
    // below.
    QVector<bool> accountRow(rows, false);
    for (int r : rowOf)
        accountRow[r] = true;
    for (int r = 4; r < rows; ++r) {
        if (!accountRow.at(r))
            continue;
        // "計": the departments of its aggregation group that follow it.
        for (int c = 2; c < cols; ++c) {
            if (!out.subtotalColumns.at(c))
                continue;
            qint64 s = 0;
            // Adds the department columns right after the "計" column while they stay in its group.
            // It stops at the next "計" column or at a column of another group.
            for (int k = c + 1;
                 k < cols && !out.subtotalColumns.at(k) && columnGroup.at(k) == columnGroup.at(c);
                 ++k)
                s = AddMoney(s, v[r][k]);
            v[r][c] = s;
        }
        // The total skips "計" columns so that no department is counted twice. For example,
        // departments of 100 and 200 under a "計" of 300 give a total of 300, not 600.
        qint64 total = 0;
        for (int c = 2; c < cols; ++c)
            if (!out.subtotalColumns.at(c))
                total = AddMoney(total, v[r][c]);
        v[r][1] = total;
    }
    // With an income total row, the expense sum starts just after it. Without one, it starts at
    // row 4, so the "支出合計" row adds every row from 4 up to itself.
    const int expenseFrom = out.incomeTotalRow >= 0 ? out.incomeTotalRow + 1 : 4;
    // Column 1 is included, so the totals of the total column are also sums of that column's rows.
    // The "計" columns likewise get their own column sums.
    for (int c = 1; c < cols; ++c) {
        if (out.incomeTotalRow >= 0) {
            qint64 s = 0;
            for (int r = 4; r < out.incomeTotalRow; ++r)
                s = AddMoney(s, v[r][c]);
            v[out.incomeTotalRow][c] = s;
        }
        qint64 s = 0;
        // The blank row and the "支出" label row inside this range hold zero and do not change the
        // sum.
        for (int r = expenseFrom; r < out.expenseTotalRow; ++r)
            s = AddMoney(s, v[r][c]);
        v[out.expenseTotalRow][c] = s;
    }
    // Only account and total rows receive amounts; the label and blank rows keep their text.
    for (int r = 4; r < rows; ++r) {
        const bool total = r == out.incomeTotalRow || r == out.expenseTotalRow;
        if (!total && !accountRow.at(r))
            continue;
        for (int c = 1; c < cols; ++c)
            g.setCell(r, c, Yen(v[r][c], total));
    }
    // One entry per row; an empty string leaves a row's default background.
    g.rowBackgrounds = QVector<QString>(rows);
    if (out.incomeTotalRow >= 0)
        g.rowBackgrounds[out.incomeTotalRow] = QStringLiteral("#87ceeb"); // sky blue
    g.rowBackgrounds[out.expenseTotalRow] = QStringLiteral("#ff00ff");    // fuchsia
    return out;
}

QString AggregationCaption(PeriodKind kind, const DateRange& range) {
    return PeriodKindWord(kind) + RangeText(range);
}

// The month view uses the from date's year and month. For example, a range starting in April 2024
// gives "2024年4月度".
QString AggregationPeriodText(PeriodKind kind, const DateRange& range) {
    if (kind == PeriodKind::Year)
        return QStringLiteral("年間");
    return QString::number(YearOfInt(range.from)) + QStringLiteral("年") +
           QString::number(MonthOfInt(range.from)) + QStringLiteral("月度");
}

// PrintGrids is replaced by this single grid. SelectedDeptKind receives the period kind as an int,
// not a department kind.
void PrepareAggregationPrint(AppContext& ctx, const ReportGrid& grid, PeriodKind kind,
                             const DateRange& range, const QString& deptText,
                             const QString& listText) {
    HandOver& h = ctx.hand;
    h.PrintGrids = {grid};
    h.SelectedDeptKind = int(kind);
    h.ReportFamily =
        kind == PeriodKind::Year ? QStringLiteral("年間一覧表") : QStringLiteral("一覧表");
    h.HandOverText = deptText + QLatin1Char(',') + listText + QLatin1Char(',') +
                     QStringLiteral("(") + AggregationPeriodText(kind, range) +
                     QStringLiteral(") ") + RangeText(range);
}

} // namespace sora
