/*
 * Builds the monthly balance sheet and income statement as report grids, together with their
 * titles and the print hand-over. StatementRows collects the rows behind a caption row; each row
 * holds a label, three amount columns and a code column that also sets the row's underline. The
 * balance sheet starts from the opening balances of categories 1 to 9 and adds each side's sums
 * for the period according to each account's nature. It then lays out the asset, liability and
 * capital sections from the category totals. The income statement runs in three steps:
 * IncomeFigures sums debits and credits per kind, group, department, category and account key;
 * IncomeSide folds those entries into nested kinds, groups and departments for one side's
 * categories; IncomeStatementGrid lays out the income side, then the expenditure side, then the
 * totals. The two Prepare functions copy a finished grid into the context's hand-over record for
 * printing.
 */
#include "books_reports/core/monthly_statements.h"

#include "books/core/caches.h"
#include "books/core/dates.h"
#include "books/core/money.h"
#include "books_reports/core/report_common.h"
#include "books_reports/core/trial_balance.h"

#include <QHash>
#include <QMap>

#include <array>
#include <tuple>

namespace sora {

namespace {

// Captions for the label column and the first amount column; StatementRows puts them on its header
// row.
const QString kLabelCaption = QStringLiteral("科  目・摘  要");
const QString kAmountCaption = QStringLiteral("金 　　　  　　   額");

// A statement grid under construction: label, three amount columns and the underline code.
class StatementRows {
public:
    // Column keys are always the label, three amounts and the code column, padded with "etc" keys
    // up to the requested count, so column 4 is always the code that setCode writes. The captions
    // become row 0 of the grid, so data rows start at row 1.
    StatementRows(int columns, const QVector<int>& widths) {
        grid_.columnKeys = {QStringLiteral("kamokutekiyo"), QStringLiteral("kingaku1"),
                            QStringLiteral("kingaku2"), QStringLiteral("kingaku3"),
                            QStringLiteral("code")};
        while (grid_.columnKeys.size() < columns)
            grid_.columnKeys << QStringLiteral("etc%1").arg(grid_.columnKeys.size());
        grid_.columnCaptions = {kLabelCaption, kAmountCaption, QString(), QString(), QString()};
        while (grid_.columnCaptions.size() < columns)
            grid_.columnCaptions << QString();
        grid_.columnWidths = widths;
        grid_.appendRow(grid_.columnCaptions);
        grid_.spans.push_back({0, 1, 1, 3});
    }

    // Fills the label and up to three amount cells, pads the row to the grid's width, and returns
    // the new row's index so a caller can code or amend it.
    int add(const QString& label, const QString& c1 = QString(), const QString& c2 = QString(),
            const QString& c3 = QString()) {
        QStringList cells{label, c1, c2, c3};
        while (cells.size() < grid_.columnCount())
            cells << QString();
        grid_.appendRow(cells);
        return last();
    }
    int last() const { return grid_.rowCount() - 1; }
    QString code(int row) const { return grid_.cell(row, 4); }
    // Row 0 is the caption row and never takes a code. The code is stored in column 4 and is also
    // passed to the grid as that row's underline.
    void setCode(int row, const QString& code) {
        if (row <= 0)
            return;
        grid_.setCell(row, 4, code);
        grid_.setUnderline(row, code);
    }
    void setAmount(int row, int column, qint64 amount) {
        grid_.setCell(row, column, Yen(amount, true));
    }
    ReportGrid take() { return std::move(grid_); }

private:
    ReportGrid grid_;
};

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// A name that is empty or only spaces shows as "未定義", so a group or department with no name still
// gets a label.
QString orUndefined(const QString& name) {
    return name.trimmed().isEmpty() ? QStringLiteral("未定義") : name;
}

} // namespace

int StatementEndDate(const Seti_r& seti, PeriodKind kind, int month) {
    return FiscalMonthRange(seti, kind, month).to;
}

// Only a current-month statement of a kind other than Year covers just that fiscal month. Any
// other statement runs from the period start to that month's end, so it is cumulative.
DateRange IncomeStatementRange(const Seti_r& seti, PeriodKind kind, int month, bool currentMonth) {
    if (currentMonth && kind != PeriodKind::Year)
        return FiscalMonthRange(seti, kind, month);
    return {seti.PeriodStart, StatementEndDate(seti, kind, month)};
}

// ------------------------------------------------------------------------------ balance sheet

ReportGrid BalanceSheetGrid(AppContext& ctx, int end, int deptKind) {
    // Opening balances are taken for accounts in categories 1 to 9. When an account id appears
    // twice in the cache, the first entry supplies its balance and its nature.
    const int start = ctx.Seti.PeriodStart;
    QHash<int, qint64> balance;
    QHash<int, bool> debitNatured;
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        if (a.KamokuBun < 1 || a.KamokuBun > 9 || balance.contains(a.Kamokuid))
            continue;
        balance.insert(a.Kamokuid, OpeningBalance(ctx, a.Kamokuid, deptKind));
        debitNatured.insert(a.Kamokuid, a.Taisyaku);
    }
    const DeptFilter depts = ScopeDepartments(ctx, ReportScope::OfSelectedKind(deptKind));
    const QVector<int> accounts = AccountsOf(ctx, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (Side side : {Side::Debit, Side::Credit}) {
        for (const SideSum& s : SideSums(ctx, side, start, end, depts, accounts)) {
            const auto it = balance.find(s.account);
            if (it == balance.end())
                continue;
            // A sum adds when its side matches the account's nature and subtracts otherwise.
            // Example: a debit-natured account opening at 1000 with debits of 300 and credits of
            // 100 ends at 1200.
            const bool adds = (side == Side::Debit) == debitNatured.value(s.account);
            *it = adds ? AddMoney(*it, s.amount) : SubMoney(*it, s.amount);
        }
    }
    // Indexed by category number 1 to 9; slot 0 stays zero. sumOf adds a run of these totals.
    std::array<qint64, 10> categorySum{};
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (a.KamokuBun >= 1 && a.KamokuBun <= 9)
            categorySum[size_t(a.KamokuBun)] =
                AddMoney(categorySum[size_t(a.KamokuBun)], balance.value(a.Kamokuid));
    auto sumOf = [&](int from, int to) {
        qint64 s = 0;
        for (int c = from; c <= to; ++c)
            s = AddMoney(s, categorySum[size_t(c)]);
        return s;
    };

    StatementRows rows(6, {300, 110, 110, 110, 0, 0});
    // Prints a category heading only when the category has at least one account, then one row per
    // account. When the category total is not zero, it goes into amount column 2 of the category's
    // last row, which is then coded.
    auto block = [&](int category) {
        bool any = false;
        for (const Kamokudata_Type& a : ctx.cache.accounts) {
            if (a.KamokuBun != category)
                continue;
            if (!any)
                rows.add(blanks(8) + CategoryName(ctx, category));
            any = true;
            rows.add(blanks(14) + a.KamokuName, Yen(balance.value(a.Kamokuid), true));
        }
        if (any && categorySum[size_t(category)] != 0) {
            rows.setAmount(rows.last(), 2, categorySum[size_t(category)]);
            rows.setCode(rows.last(), QStringLiteral("2"));
        }
    };

    const qint64 assets = sumOf(1, 5);
    const qint64 liabilities = sumOf(6, 8);
    const qint64 q = categorySum[9];
    // The current-period change in category 9 is derived, not summed. With assets 5000,
    // liabilities 3000 and category 9 at 1500, p is 500, the category 9 total is 2000, and
    // liabilities plus that total come back to 5000.
    const qint64 p = SubMoney(assets, AddMoney(liabilities, q));

    rows.add(QStringLiteral("Ⅰ資産の部"));
    block(1);
    rows.setCode(rows.last(), QStringLiteral("12"));
    block(2);
    block(3);
    rows.add(blanks(12) + QStringLiteral("流動資産合計"), QString(), Yen(sumOf(1, 3)));
    block(4);
    block(5);
    rows.setCode(rows.last(), QStringLiteral("23"));
    rows.add(blanks(16) + QStringLiteral("資産合計"), QString(), QString(), Yen(assets));
    rows.add(QString());

    rows.add(QStringLiteral("Ⅱ負債の部"));
    block(6);
    block(7);
    rows.add(blanks(12) + QStringLiteral("流動負債合計"), QString(), Yen(sumOf(6, 7)));
    block(8);
    rows.setCode(rows.last(), QStringLiteral("23"));
    rows.add(blanks(16) + QStringLiteral("負債合計"), QString(), QString(), Yen(liabilities));
    rows.add(QString());

    const QString n = FirstAccountName(ctx, 9);
    rows.add(QStringLiteral("Ⅲ資本の部"));
    rows.add(QStringLiteral("前期") + n, QString(), QString(), Yen(q));
    rows.add(blanks(2) + QStringLiteral("当期") + n + QStringLiteral("増加額(減少額)"), QString(),
             QString(), Yen(p));
    rows.setCode(rows.last(), QStringLiteral("3"));
    rows.add(blanks(12) + n + QStringLiteral("合計"), QString(), QString(), Yen(AddMoney(p, q)));
    rows.setCode(rows.last(), QStringLiteral("3"));
    rows.add(blanks(2) + QStringLiteral("負債及び") + n + QStringLiteral("合計"), QString(),
             QString(), Yen(AddMoney(liabilities, AddMoney(p, q))));
    rows.setCode(rows.last(), QStringLiteral("3"));
    return rows.take();
}

QString BalanceSheetTitle(const Seti_r& seti, int end) {
    return QStringLiteral("貸借対照表 ") + RangeText({seti.PeriodStart, end});
}

// ------------------------------------------------------------------------- income statement

QMap<IncomeFigureKey, IncomeFigureSums> IncomeFigures(AppContext& ctx, const DateRange& range,
                                                      int deptKind) {
    // A department id listed twice resolves to its first entry.
    QHash<int, const BumonData_r*> department;
    for (const BumonData_r& d : ctx.cache.departments)
        if (!department.contains(d.Bumonid))
            department.insert(d.Bumonid, &d);
    const DeptFilter depts = ScopeDepartments(ctx, ReportScope::OfSelectedKind(deptKind));
    const QVector<int> accounts = AccountsOf(ctx, {10, 11, 14, 15, 16, 17});
    QMap<IncomeFigureKey, IncomeFigureSums> figures;
    for (Side side : {Side::Debit, Side::Credit}) {
        for (const SideSum& s :
             SideSums(ctx, side, range.from, range.to, depts, accounts, kSumByDepartment)) {
            // Sums without a department count as kind 1, group 0. A department id missing from the
            // cache gives kind 0, group 0.
            int kind = 1;
            int group = 0;
            if (s.department != 0) {
                const BumonData_r* d = department.value(s.department);
                kind = d ? d->BumonBetu : 0;
                group = d ? d->BumonSyukeySyu : 0;
            }
            // Debit and credit sums that share kind, group, department, category and account meet
            // in one map entry. IncomeSide then walks the entries in map order.
            IncomeFigureSums& f =
                figures[IncomeFigureKey{kind, group, s.department, s.category, s.account}];
            if (side == Side::Debit)
                f.debit = AddMoney(f.debit, s.amount);
            else
                f.credit = AddMoney(f.credit, s.amount);
        }
    }
    return figures;
}

QVector<IncomeKind> IncomeSide(const AppContext& ctx,
                               const QMap<IncomeFigureKey, IncomeFigureSums>& figures,
                               const QVector<int>& categories) {
    QHash<int, QString> departmentName;
    for (const BumonData_r& d : ctx.cache.departments)
        if (!departmentName.contains(d.Bumonid))
            departmentName.insert(d.Bumonid, d.BumonName);
    QVector<IncomeKind> kinds;
    for (auto it = figures.constBegin(); it != figures.constEnd(); ++it) {
        const auto [kind, group, dept, category, account] = it.key();
        if (!categories.contains(category))
            continue;
        // A new kind, group or department starts whenever its number differs from the previous
        // kept entry. Entries are therefore merged only when they are adjacent in map order.
        if (kinds.isEmpty() || kinds.last().number != kind)
            kinds.push_back({kind, KindName(ctx, kind), {}});
        IncomeKind& k = kinds.last();
        if (k.groups.isEmpty() || k.groups.last().number != group)
            k.groups.push_back({group, orUndefined(SubGroupName(ctx, kind, group)), {}, 0});
        IncomeGroup& g = k.groups.last();
        if (g.departments.isEmpty() || g.departments.last().id != dept)
            g.departments.push_back({dept, orUndefined(departmentName.value(dept)), {}, 0});
        IncomeDepartment& d = g.departments.last();
        // The net follows the account's nature. A debit-natured account with debits 800 and
        // credits 50 nets 750; a credit-natured one with the same sums nets -750.
        const qint64 amount = AccountDebitNatured(ctx, account) ? SubMoney(it->debit, it->credit)
                                                                : SubMoney(it->credit, it->debit);
        d.accounts.push_back({account, amount});
        d.sum = AddMoney(d.sum, amount);
        g.sum = AddMoney(g.sum, amount);
    }
    return kinds;
}

ReportGrid IncomeStatementGrid(AppContext& ctx, const DateRange& range, int deptKind,
                               bool currentMonth) {
    const QMap<IncomeFigureKey, IncomeFigureSums> figures = IncomeFigures(ctx, range, deptKind);
    StatementRows rows(7, {300, 130, 130, 130, 0, 0, 0});
    qint64 totals[2] = {0, 0};
    const QString words[2] = {QStringLiteral("収入"), QStringLiteral("支出")};
    // Categories 10 and 16 form the income side; categories 11, 14, 15 and 17 form the expenditure
    // side.
    const QVector<int> categories[2] = {{10, 16}, {11, 14, 15, 17}};
    for (int side = 0; side < 2; ++side) {
        const QString& w = words[side];
        rows.add(QStringLiteral("【") + w + QStringLiteral("部】"));
        for (const IncomeKind& k : IncomeSide(ctx, figures, categories[side])) {
            // Kind headings appear only when deptKind is 99.
            if (deptKind == 99)
                rows.add(blanks(5) + QStringLiteral("《") + k.name + w + QStringLiteral("》"));
            for (const IncomeGroup& g : k.groups) {
                rows.add(blanks(8) + g.name);
                for (const IncomeDepartment& d : g.departments) {
                    // A department with this exact name is listed account by account, with its
                    // total in column 2 of its last row. Any other department takes a single row
                    // showing its sum.
                    if (d.name == QStringLiteral("管理費")) {
                        for (const IncomeAccountFigure& a : d.accounts)
                            rows.add(blanks(16) + AccountName(ctx, a.account), Yen(a.amount));
                        rows.setAmount(rows.last(), 2, d.sum);
                        rows.setCode(rows.last(), QStringLiteral("12"));
                    } else {
                        rows.add(blanks(12) + d.name, Yen(d.sum));
                    }
                }
                // Each group's sum lands in column 2 of the group's last row and is added to that
                // side's total.
                rows.setAmount(rows.last(), 2, g.sum);
                rows.setCode(rows.last(), QStringLiteral("12"));
                totals[side] = AddMoney(totals[side], g.sum);
            }
        }
        rows.setCode(rows.last(), QStringLiteral("123"));
        rows.add(blanks(19) + QStringLiteral("【") + w + QStringLiteral("部合計】"), QString(),
                 QString(), Yen(totals[side]));
        if (side == 0)
            rows.add(QString());
    }
    const qint64 income = totals[0];
    const qint64 expenditure = totals[1];
    if (expenditure != 0) {
        const int last = rows.last();
        rows.setCode(last, rows.code(last) == QStringLiteral("12") ? QStringLiteral("123")
                                                                   : QStringLiteral("3"));
        rows.add(blanks(20) + QStringLiteral("【支出の部合計】"), QString(), QString(),
                 Yen(expenditure));
        rows.setCode(rows.last(), QStringLiteral("3"));
    }
    // Example: income 10000 and expenditure 7000 give 3000. A cumulative statement then adds the
    // category 18 opening balance, so a carried 2000 makes the next balance 5000.
    const qint64 difference = SubMoney(income, expenditure);
    rows.add(blanks(24) + QStringLiteral("当期収支差額"), QString(), QString(), Yen(difference));
    rows.setCode(rows.last(), QStringLiteral("3"));
    if (!currentMonth) {
        const qint64 carried = CategoryOpeningBalance(ctx, 18, deptKind);
        rows.add(blanks(24) + QStringLiteral("前期 繰越収支差額"), QString(), QString(),
                 Yen(carried));
        rows.setCode(rows.last(), QStringLiteral("3"));
        rows.add(blanks(24) + QStringLiteral("次期 繰越収支差額"), QString(), QString(),
                 Yen(AddMoney(difference, carried)));
        rows.setCode(rows.last(), QStringLiteral("3"));
    }
    return rows.take();
}

QString IncomeStatementTitle(const DateRange& range, bool currentMonth) {
    return (currentMonth ? QStringLiteral("収支計算書(当月) ")
                         : QStringLiteral("収支計算書(累計) ")) +
           RangeText(range);
}

// Fills the shared hand-over record for printing a single grid with form mode 1. The hand-over
// text is the department-kind text and the statement range, joined by a comma.
void PrepareBalanceSheetPrint(AppContext& ctx, const ReportGrid& grid, int end, int deptKind) {
    HandOver& h = ctx.hand;
    h.MonthlyPrintRequest = false;
    h.ReportFamily = QStringLiteral("月次");
    h.FormMode = 1;
    h.HandOverText =
        DeptKindText(deptKind) + QLatin1Char(',') + RangeText({ctx.Seti.PeriodStart, end});
    h.PrintGrids = {grid};
}

void PrepareIncomeStatementPrint(AppContext& ctx, const ReportGrid& grid, const DateRange& range,
                                 int deptKind) {
    // The same hand-over as for the balance sheet, but with form mode 2 and the income statement's
    // own range.
    HandOver& h = ctx.hand;
    h.MonthlyPrintRequest = false;
    h.ReportFamily = QStringLiteral("月次");
    h.FormMode = 2;
    h.HandOverText = DeptKindText(deptKind) + QLatin1Char(',') + RangeText(range);
    h.PrintGrids = {grid};
}

} // namespace sora
