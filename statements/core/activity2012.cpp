/*
 * Computes the activity statement in its 2012 form. ActivityPostings nets credit less debit per
 * account and department for categories 10 to 17 and maps each account to a section through
 * LoadActivityLines. ComputeActivity2012 books the postings into Section objects, then writes the
 * rows in a fixed order: ordinary income, ordinary costs, extraordinary parts, transfer, taxes,
 * the change in net property, and the opening and closing net property. When any department kind
 * is "その他の事業", amounts split into two columns plus a total; otherwise one column carries sums at
 * increasing levels. Cross-checks against the balance sheet and the old-form net property
 * statement add rows only when they differ.
 */
#include "statements/core/activity2012.h"

#include "books/core/activity_lines.h"
#include "books/core/caches.h"
#include "books/core/money.h"
#include "books_reports/core/report_common.h"
#include "statements/core/balance_sheet.h"
#include "statements/core/net_property.h"
#include "statements/core/settlement_print.h"

#include <QSet>

#include <functional>

namespace sora {

namespace {

const QString kOtherBusiness = QStringLiteral("その他の事業");

using Pair = std::array<qint64, 2>;

// Pairs are added and subtracted element by element through AddMoney and SubMoney; column 0 and
// column 1 stay apart.
Pair add(const Pair& a, const Pair& b) {
    return {AddMoney(a[0], b[0]), AddMoney(a[1], b[1])};
}
Pair sub(const Pair& a, const Pair& b) {
    return {SubMoney(a[0], b[0]), SubMoney(a[1], b[1])};
}
qint64 total(const Pair& a) {
    return AddMoney(a[0], a[1]);
}

const BumonData_r* findDepartment(const AppContext& ctx, int department) {
    // Department 0 stands for none; other numbers are searched for linearly in the cache.
    if (department == 0)
        return nullptr;
    for (const BumonData_r& d : ctx.cache.departments)
        if (d.Bumonid == department)
            return &d;
    return nullptr;
}

// One line of the statement: its amounts in the two columns.
struct Line {
    QString caption;
    Pair amount{};
};

// The lines of a section in order of first appearance, equal captions shared.
struct Section {
    QVector<Line> lines;
    // For example, book("会費", 0, 100) followed by book("会費", 1, 50) leaves one line holding {100,
    // 50}; a new caption is appended at the end.
    void book(const QString& caption, int column, qint64 amount) {
        for (Line& l : lines)
            if (l.caption == caption) {
                // The column must be 0 or 1, the two indices of the array.
                l.amount[size_t(column)] = AddMoney(l.amount[size_t(column)], amount);
                return;
            }
        Line l{caption, {}};
        l.amount[size_t(column)] = amount;
        lines.push_back(l);
    }
    Pair sum() const {
        Pair s{};
        for (const Line& l : lines)
            s = add(s, l.amount);
        return s;
    }
};

// The sum of the change rows of the changes in net property of one kind.
qint64 netPropertyChange(AppContext& ctx, int kind) {
    // Gives the column-3 amount of the first row whose trimmed caption is the increase or the
    // decrease, and 0 when there is no such row or its amount is empty.
    for (const StatementRow& r : NetPropertyStatement(ctx, kind)) {
        const QString c = r.caption.trimmed();
        if ((c == QStringLiteral("当期正味財産増加額") ||
             c == QStringLiteral("当期正味財産減少額")) &&
            r.amounts[2])
            return *r.amounts[2];
    }
    return 0;
}

} // namespace

bool IsOtherBusinessKind(const AppContext& ctx, int kind) {
    // The first kind record with that number decides, by its name or its settlement title
    // containing "その他の事業".
    for (const BumonBunType& k : ctx.cache.kinds)
        if (k.BumonBetu == kind)
            return k.BumonBunName.contains(kOtherBusiness) ||
                   k.KessanTitol.contains(kOtherBusiness);
    return false;
}

bool HasOtherBusiness(const AppContext& ctx) {
    for (const BumonBunType& k : ctx.cache.kinds)
        if (IsOtherBusinessKind(ctx, k.BumonBetu))
            return true;
    return false;
}

bool IsManagementDepartment(const AppContext& ctx, int department) {
    const BumonData_r* d = findDepartment(ctx, department);
    // An unknown department is never a management department.
    return d && SubGroupKubun(ctx, d->BumonBetu, d->BumonSyukeySyu) == 2;
}

int KindOfDepartment(const AppContext& ctx, int department) {
    const BumonData_r* d = findDepartment(ctx, department);
    // An unknown department, or department 0, counts as kind 1.
    return d ? d->BumonBetu : 1;
}

QVector<ActivityPosting> ActivityPostings(AppContext& ctx) {
    const QHash<int, ActivityLine> lines = LoadActivityLines(ctx);
    // credit less debit of every account and department
    QHash<QPair<int, int>, qint64> net;
    const QVector<int> accounts = AccountsOf(ctx, {10, 11, 12, 13, 14, 15, 16, 17});
    for (Side side : {Side::Debit, Side::Credit}) {
        for (const SideSum& s : SideSums(ctx, side, ctx.Seti.PeriodStart, ctx.Seti.PeriodEnd,
                                         DeptFilter{}, accounts, kSumByDepartment)) {
            qint64& n = net[{s.account, s.department}];
            // Credit adds and debit subtracts, so the net is credit less debit.
            n = side == Side::Credit ? AddMoney(n, s.amount) : SubMoney(n, s.amount);
        }
    }
    QVector<ActivityPosting> postings;
    QSet<int> seen;
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        // Each account is handled once, and only within categories 10 to 17.
        if (a.KamokuBun < 10 || a.KamokuBun > 17 || seen.contains(a.Kamokuid))
            continue;
        seen.insert(a.Kamokuid);
        const ActivityLine line = lines.value(a.Kamokuid);
        // A section counts as known only from 1 to kActivitySectionCount - 1; otherwise the income
        // side comes from the account's Taisyaku flag being false.
        const bool known = line.section > 0 && line.section < kActivitySectionCount;
        const bool income = known ? ActivitySectionIsIncome(line.section) : !a.Taisyaku;
        QVector<int> departments;
        for (auto it = net.cbegin(); it != net.cend(); ++it)
            if (it.key().first == a.Kamokuid)
                departments << it.key().second;
        // Departments are sorted ascending, so the order of postings does not depend on the hash.
        std::sort(departments.begin(), departments.end());
        for (int d : departments) {
            const qint64 n = net.value({a.Kamokuid, d});
            // Accounts that net to zero in a department give no posting.
            if (n == 0)
                continue;
            ActivityPosting p;
            p.account = a.Kamokuid;
            p.department = d;
            p.section = known ? line.section : 0;
            p.caption = line.caption.isEmpty() ? a.KamokuName : line.caption;
            p.income = income;
            // For costs the sign is flipped, so debit 500 against credit 0 nets to -500 and is
            // posted as 500.
            p.amount = income ? n : SubMoney(0, n);
            postings.push_back(p);
        }
    }
    return postings;
}

Activity2012 ComputeActivity2012(AppContext& ctx) {
    Activity2012 result;
    const bool three = HasOtherBusiness(ctx);
    result.threeColumns = three;

    // sections 0 … 11; the costs of sections 6 and 7 apart for management (index + 100)
    QHash<int, Section> sections;
    Section unmappedIncome;
    Section unmappedCosts;
    for (const ActivityPosting& p : ActivityPostings(ctx)) {
        // The bool becomes column 1 for departments of an other-business kind and column 0
        // otherwise, and always 0 in the single-column form.
        const int column = three && IsOtherBusinessKind(ctx, KindOfDepartment(ctx, p.department));
        if (p.section == kActivityUnmapped) {
            (p.income ? unmappedIncome : unmappedCosts).book(p.caption, column, p.amount);
            continue;
        }
        int key = p.section;
        // Personnel and other costs of management departments are filed under their key plus 100,
        // where costPart reads them with the offset 100.
        if ((key == kActivityPersonnel || key == kActivityOtherCosts) &&
            IsManagementDepartment(ctx, p.department))
            key += 100;
        sections[key].book(p.caption, column, p.amount);
    }

    StatementRows& rows = result.rows;
    // amounts of a row: the three columns, or the sum at the given level of the single column
    auto put = [&](StatementRow& r, int level, const Pair& v) -> StatementRow& {
        if (three) {
            r.amounts = {v[0], v[1], total(v)};
        } else {
            r.amounts[size_t(level - 1)] = total(v);
        }
        return r;
    };
    auto row = [&](const QString& caption, int level, const Pair& v) -> StatementRow& {
        return put(AddRow(rows, caption), level, v);
    };
    // a rule under the last row: under the column of the sum that follows (every column in
    // the three-column form), added to the rules it has
    auto ruleAbove = [&](int level) {
        if (rows.isEmpty())
            return;
        QString& code = rows.last().underline;
        const QString add = three ? QStringLiteral("123") : QString::number(level);
        QString merged;
        // The merged rule keeps the order 1, 2, 3; for example, "1" with "3" added gives "13".
        for (QChar c : QStringLiteral("123"))
            if (code.contains(c) || add.contains(c))
                merged += c;
        code = merged;
    };
    // The lines of a section at a level, the sum at the next level on the last line (the
    // heading when there is none) in the single column; three columns sum on a row of their own.
    auto items = [&](const Section& s, int indent, int level) {
        for (const Line& l : s.lines)
            row(Indent(indent) + l.caption, level, l.amount);
    };

    AddRow(rows, QStringLiteral("Ⅰ 経常収益"));
    const int incomeSections[] = {kActivityDues, kActivityDonations, kActivityGrants,
                                  kActivityBusiness, kActivityOtherIncome};
    Pair income{};
    int no = 0;
    auto incomeSection = [&](const QString& name, const Section& s) {
        ++no;
        StatementRow& head =
            AddRow(rows, Indent(2) + QString::number(no) + QStringLiteral(". ") + name);
        const Pair sum = s.sum();
        income = add(income, sum);
        // An empty section shows its zero sum on the heading in the single column, and no amount
        // at all in three columns.
        if (s.lines.isEmpty()) {
            if (!three)
                put(head, 2, sum);
            return;
        }
        items(s, 6, 1);
        if (!three) {
            // The section sum goes at level 2 on the last line, which is also ruled under column
            // 1.
            put(rows.last(), 2, sum);
            ruleAbove(1);
        }
    };
    for (int s : incomeSections)
        incomeSection(ActivitySectionName(s), sections.value(s));
    // Unmapped income, when there is any, takes the next number after the five fixed sections.
    if (!unmappedIncome.lines.isEmpty())
        incomeSection(ActivitySectionName(kActivityUnmapped), unmappedIncome);
    ruleAbove(3);
    row(Indent(2) + QStringLiteral("経常収益計"), 3, income);

    AddRow(rows, QStringLiteral("Ⅱ 経常費用"));
    Pair costs{};
    auto costPart = [&](int number, const QString& name, int offset) {
        AddRow(rows, Indent(2) + QString::number(number) + QStringLiteral(". ") + name);
        Pair partSum{};
        const QString kinds[2] = {QStringLiteral("人件費"), QStringLiteral("その他経費")};
        for (int i = 0; i < 2; ++i) {
            // The first sub-part reads the section kActivityPersonnel plus the offset, the second
            // the section one after it.
            const Section s = sections.value(offset + kActivityPersonnel + i);
            AddRow(rows, Indent(4) + QStringLiteral("(%1) ").arg(i + 1) + kinds[i]);
            items(s, 8, 1);
            ruleAbove(1);
            // The subtotal row is written even when the sub-part has no lines.
            row(Indent(8) + kinds[i] + QStringLiteral("計"), 1, s.sum());
            partSum = add(partSum, s.sum());
        }
        ruleAbove(2);
        row(Indent(8) + name + QStringLiteral("計"), 2, partSum);
        costs = add(costs, partSum);
    };
    costPart(1, QStringLiteral("事業費"), 0);
    costPart(2, QStringLiteral("管理費"), 100);
    if (!unmappedCosts.lines.isEmpty()) {
        AddRow(rows, Indent(2) + QStringLiteral("3. ") + ActivitySectionName(kActivityUnmapped));
        items(unmappedCosts, 8, 1);
        ruleAbove(1);
        row(Indent(8) + ActivitySectionName(kActivityUnmapped) + QStringLiteral("計"), 2,
            unmappedCosts.sum());
        costs = add(costs, unmappedCosts.sum());
    }
    ruleAbove(3);
    row(Indent(2) + QStringLiteral("経常費用計"), 3, costs);
    // Income less costs, column by column.
    const Pair ordinary = sub(income, costs);
    row(Indent(6) + QStringLiteral("当期経常増減額"), 3, ordinary);

    // Lines are numbered from 1 at level 2 with the sum at level 3; the rule is only drawn when
    // there are lines.
    auto extraSection = [&](const QString& title, const QString& sumCaption, int section) {
        AddRow(rows, title);
        const Section s = sections.value(section);
        int n = 0;
        for (const Line& l : s.lines)
            row(Indent(2) + QString::number(++n) + QStringLiteral(". ") + l.caption, 2, l.amount);
        if (!s.lines.isEmpty())
            ruleAbove(3);
        row(Indent(2) + sumCaption, 3, s.sum());
        return s.sum();
    };
    const Pair extraIncome = extraSection(QStringLiteral("Ⅲ 経常外収益"),
                                          QStringLiteral("経常外収益計"), kActivityExtraIncome);
    const Pair extraCosts = extraSection(QStringLiteral("Ⅳ 経常外費用"),
                                         QStringLiteral("経常外費用計"), kActivityExtraCosts);
    ruleAbove(3);

    // The ordinary change plus extraordinary income less extraordinary costs.
    Pair beforeTax = sub(add(ordinary, extraIncome), extraCosts);
    const Section transfers = sections.value(kActivityTransfer);
    const Pair transfer = transfers.sum();
    // The transfer row is shown in the three-column form always, and in the single column only
    // when it is not zero.
    if (three || transfer[0] != 0 || transfer[1] != 0) {
        row(Indent(6) + QStringLiteral("経理区分振替額"), 3, transfer);
        beforeTax = add(beforeTax, transfer);
    }
    const Pair taxes = sections.value(kActivityTaxes).sum();
    // The tax section's sum is taken off the amount before tax.
    const Pair change = sub(beforeTax, taxes);
    result.change = change;
    row(Indent(6) + QStringLiteral("税引前当期正味財産増減額"), 3, beforeTax);
    row(Indent(6) + QStringLiteral("法人税、住民税及び事業税"), 3, taxes);
    ruleAbove(3);
    row(Indent(6) + QStringLiteral("当期正味財産増減額"), 3, change);

    // net property at the start: every net-property account's opening of each kind
    Pair opening{};
    QSet<int> seen;
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        if (a.KamokuBun != 9 || seen.contains(a.Kamokuid))
            continue;
        seen.insert(a.Kamokuid);
        // Each category-9 account's opening balance is summed over kinds 1 to 10, with
        // other-business kinds going to column 1.
        for (int k = 1; k <= 10; ++k) {
            const int column = three && IsOtherBusinessKind(ctx, k);
            opening[size_t(column)] =
                AddMoney(opening[size_t(column)], OpeningBalance(ctx, a.Kamokuid, k));
        }
    }
    result.opening = opening;
    row(Indent(6) + QStringLiteral("前期繰越正味財産額"), 3, opening);
    ruleAbove(3);
    const Pair closing = add(opening, change);
    row(Indent(6) + QStringLiteral("次期繰越正味財産額"), 3, closing);

    // cross-checks
    const QHash<int, qint64> balances = ClosingBalances(ctx, 99);
    qint64 assets = 0;
    qint64 liabilities = 0;
    // The closing balances of all departments, with categories 1 to 5 taken as assets and 6 to 8
    // as liabilities.
    for (int c = 1; c <= 8; ++c) {
        const qint64 t = CategoryTotal(ctx, balances, c);
        if (c <= 5)
            assets = AddMoney(assets, t);
        else
            liabilities = AddMoney(liabilities, t);
    }
    result.balanceSheetNetProperty = SubMoney(assets, liabilities);
    QSet<int> kinds;
    for (const BumonBunType& k : ctx.cache.kinds)
        kinds.insert(k.BumonBetu);
    // Kind 1 is always checked; the set drops duplicate kinds.
    kinds.insert(1);
    for (int k : kinds)
        result.oldFormChange = AddMoney(result.oldFormChange, netPropertyChange(ctx, k));
    // For example, a closing net property of 1,200 against a balance-sheet figure of 1,000 adds a
    // check row of 200.
    result.balanceSheetDifference = SubMoney(total(closing), result.balanceSheetNetProperty);
    result.oldFormDifference = SubMoney(total(change), result.oldFormChange);
    // The blank line is only added when a check row follows it.
    if (result.balanceSheetDifference != 0 || result.oldFormDifference != 0)
        AddRow(rows, QString());
    if (result.balanceSheetDifference != 0)
        AddRow(rows, kBalanceSheetCheckCaption, 3, result.balanceSheetDifference);
    if (result.oldFormDifference != 0)
        AddRow(rows, kOldFormCheckCaption, 3, result.oldFormDifference);
    return result;
}

StatementRows Activity2012Statement(AppContext& ctx) {
    return ComputeActivity2012(ctx).rows;
}

ReportGrid Activity2012Grid(const Activity2012& statement) {
    ReportGrid g = StatementGrid(statement.rows, ActivityColumnWidths(), 8);
    if (statement.threeColumns) {
        const QStringList captions{QStringLiteral("特定非営利活動に係る事業"), kOtherBusiness,
                                   QStringLiteral("合計")};
        // Column captions 1 to 3 and the header row take the three-column captions, and the spans
        // are cleared so those headers are not merged.
        for (int c = 1; c <= 3; ++c) {
            g.columnCaptions[c] = captions[c - 1];
            g.setCell(0, c, captions[c - 1]);
        }
        g.spans.clear();
    }
    return g;
}

void PrepareActivity2012Print(AppContext& ctx, const QString& dateText, const QString& yearText) {
    HandOver& h = ctx.hand;
    h.ReportFamily = QStringLiteral("決算");
    h.FormMode = kActivity2012Page;
    h.SelectedDeptKind = 99;
    QStringList items{dateText, SettlementYearLine(ctx.Seti, yearText),
                      SettlementTitleLine(ctx, 99)};
    // Commas inside an item become full-width commas, so the join below leaves exactly one field
    // per item.
    items.replaceInStrings(QStringLiteral(","), QStringLiteral("，"));
    h.HandOverText = items.join(QLatin1Char(','));
    // The statement is computed afresh for the print grid.
    h.PrintGrids = {Activity2012Grid(ComputeActivity2012(ctx))};
}

} // namespace sora
