#include "statements/core/activity.h"

#include "books/core/caches.h"
#include "books/core/money.h"
#include "books_reports/core/report_common.h"

#include <QHash>
#include <QMap>

#include <tuple>

namespace sora {

namespace {

struct AccountFigure {
    int account = 0;
    qint64 amount = 0;
};
struct DepartmentEntry {
    int id = 0;
    QString name;
    QVector<AccountFigure> accounts;
    qint64 sum = 0;
};
struct GroupEntry {
    int number = 0;
    QString name;
    QVector<DepartmentEntry> departments;
    qint64 sum = 0;
};
struct KindEntry {
    int number = 0;
    QString name;
    QVector<GroupEntry> groups;
};

// (kind, aggregation group, department, category, account)
using FigureKey = std::tuple<int, int, int, int, int>;
struct FigureSums {
    qint64 debit = 0;
    qint64 credit = 0;
};

QString orUndefined(const QString& name) {
    return name.trimmed().isEmpty() ? QStringLiteral("未定義") : name;
}

// Both sides' sums of the period by department and account, in the order kind, aggregation
// group, department, category, account.
QMap<FigureKey, FigureSums> figures(AppContext& ctx, int kind) {
    QHash<int, const BumonData_r*> department;
    for (const BumonData_r& d : ctx.cache.departments)
        if (!department.contains(d.Bumonid))
            department.insert(d.Bumonid, &d);
    const DeptFilter depts = ScopeDepartments(ctx, ReportScope::OfSelectedKind(kind));
    const QVector<int> accounts = AccountsOf(ctx, {10, 11, 14, 15, 16, 17});
    QMap<FigureKey, FigureSums> out;
    for (Side side : {Side::Debit, Side::Credit}) {
        for (const SideSum& s : SideSums(ctx, side, ctx.Seti.PeriodStart, ctx.Seti.PeriodEnd, depts,
                                         accounts, kSumByDepartment)) {
            // no department: kind 1, group 0; a department no longer in the list: no kind
            int k = 1;
            int group = 0;
            if (s.department != 0) {
                const BumonData_r* d = department.value(s.department);
                k = d ? d->BumonBetu : 0;
                group = d ? d->BumonSyukeySyu : 0;
            }
            FigureSums& f = out[FigureKey{k, group, s.department, s.category, s.account}];
            if (side == Side::Debit)
                f.debit = AddMoney(f.debit, s.amount);
            else
                f.credit = AddMoney(f.credit, s.amount);
        }
    }
    return out;
}

QVector<KindEntry> section(const AppContext& ctx, const QMap<FigureKey, FigureSums>& sums,
                           const QVector<int>& categories) {
    QHash<int, QString> departmentName;
    for (const BumonData_r& d : ctx.cache.departments)
        if (!departmentName.contains(d.Bumonid))
            departmentName.insert(d.Bumonid, d.BumonName);
    QVector<KindEntry> kinds;
    for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
        const auto [kind, group, dept, category, account] = it.key();
        if (!categories.contains(category))
            continue;
        if (kinds.isEmpty() || kinds.last().number != kind)
            kinds.push_back({kind, KindName(ctx, kind), {}});
        KindEntry& k = kinds.last();
        if (k.groups.isEmpty() || k.groups.last().number != group)
            k.groups.push_back({group, orUndefined(SubGroupName(ctx, kind, group)), {}, 0});
        GroupEntry& g = k.groups.last();
        if (g.departments.isEmpty() || g.departments.last().id != dept)
            g.departments.push_back({dept, orUndefined(departmentName.value(dept)), {}, 0});
        DepartmentEntry& d = g.departments.last();
        const qint64 amount = AccountDebitNatured(ctx, account) ? SubMoney(it->debit, it->credit)
                                                                : SubMoney(it->credit, it->debit);
        d.accounts.push_back({account, amount});
        d.sum = AddMoney(d.sum, amount);
        g.sum = AddMoney(g.sum, amount);
    }
    return kinds;
}

} // namespace

StatementRows ActivityStatement(AppContext& ctx, int kind) {
    const QMap<FigureKey, FigureSums> sums = figures(ctx, kind);
    const QVector<KindEntry> sections[2] = {section(ctx, sums, {10, 16}),
                                            section(ctx, sums, {11, 14, 15, 17})};
    StatementRows rows;
    if (sections[0].isEmpty() && sections[1].isEmpty())
        return rows;
    const QString words[2] = {QStringLiteral("収入"), QStringLiteral("支出")};
    qint64 totals[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        const QString& w = words[s];
        AddRow(rows, QStringLiteral("【") + w + QStringLiteral("部】"));
        for (const KindEntry& k : sections[s]) {
            if (kind == 99)
                AddRow(rows, Indent(5) + QStringLiteral("《") + k.name + w + QStringLiteral("》"));
            for (const GroupEntry& g : k.groups) {
                AddRow(rows, Indent(8) + g.name);
                for (const DepartmentEntry& d : g.departments) {
                    if (d.name == QStringLiteral("管理費")) {
                        for (const AccountFigure& a : d.accounts)
                            AddRow(rows, Indent(16) + AccountName(ctx, a.account), 1, a.amount);
                        SetLastAmount(rows, 2, d.sum);
                        SetLastUnderline(rows, QStringLiteral("12"));
                    } else {
                        AddRow(rows, Indent(12) + d.name, 1, d.sum);
                    }
                }
                SetLastAmount(rows, 2, g.sum);
                SetLastUnderline(rows, QStringLiteral("12"));
                totals[s] = AddMoney(totals[s], g.sum);
            }
        }
        SetLastUnderline(rows, QStringLiteral("123"));
        AddRow(rows, Indent(19) + QStringLiteral("【") + w + QStringLiteral("部合計】"), 3,
               totals[s]);
        if (s == 0)
            AddRow(rows, QString());
    }
    const qint64 income = totals[0];
    const qint64 expenditure = totals[1];
    if (expenditure != 0) {
        SetLastUnderline(rows, rows.last().underline == QStringLiteral("12") ? QStringLiteral("123")
                                                                             : QStringLiteral("3"));
        AddRow(rows, Indent(20) + QStringLiteral("【支出の部合計】"), 3, expenditure).underline =
            QStringLiteral("3");
    }
    const qint64 difference = SubMoney(income, expenditure);
    const qint64 carried = CategoryOpeningBalance(ctx, 18, kind);
    AddRow(rows, Indent(24) + QStringLiteral("当期収支差額"), 3, difference).underline =
        QStringLiteral("3");
    AddRow(rows, Indent(24) + QStringLiteral("前期 繰越収支差額"), 3, carried).underline =
        QStringLiteral("3");
    AddRow(rows, Indent(24) + QStringLiteral("次期 繰越収支差額"), 3, AddMoney(difference, carried))
        .underline = QStringLiteral("3");
    return rows;
}

} // namespace sora
