/*
 * Builds one department kind's budget from the cached departments and the chart of accounts, then
 * joins it with the KessanTable rows of page 5 and that kind. BudgetLines fixes the order and keys
 * of the lines. ReadBudget and BudgetStatement attach the stored amounts and choices and add up
 * running totals. SetBudgetAmount and SetBudgetChoice check a key against the current lines before
 * writeBudgetColumn updates or inserts the row inside a transaction. DropUnchosenBudgetRows
 * removes the rows whose choice column is NULL.
 */
#include "statements/core/budget.h"

#include "books/core/amounttext.h"
#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/money.h"
#include "books/core/schema.h"
#include "books/core/sqlite_db.h"

namespace sora {

namespace {

constexpr int kBudgetPage = 5;
const QString kManagement = QStringLiteral("管理費");
const QString kProjects = QStringLiteral("事業収入・事業費");
constexpr int kAmountDigits = 15;

// Zero-padded to two places, so group 3 gives "03".
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool budgetTablePresent(AppContext& ctx) {
    // True only when the table is both attached and present; otherwise readers return nothing and
    // writers create the table first.
    return ctx.books.db().isAttached(tables::Kessan) && ctx.books.db().hasTable(tables::Kessan);
}

void ensureBudgetTable(AppContext& ctx) {
    if (!budgetTablePresent(ctx))
        CreateTable(ctx.books, tables::Kessan);
}

// The lines of one pass over the kind's departments: a line per department, or one per run of
// departments that share a group number.
void departmentLines(const AppContext& ctx, int kind, bool income, QVector<BudgetLine>& out) {
    // The side digit, 1 for income and 2 for expenditure, comes before ss in every key of the
    // pass.
    const QString side = income ? QStringLiteral("1") : QStringLiteral("2");
    int lastGroup = -1;
    int lastSub = 0;
    for (const BumonData_r& d : ctx.cache.departments) {
        if (d.BumonBetu != kind)
            continue;
        // The income pass takes every group except "管理費", and the expenditure pass takes only
        // "事業収入・事業費".
        const bool keep =
            income ? d.BumonSyukeySyuName != kManagement : d.BumonSyukeySyuName == kProjects;
        if (!keep)
            continue;
        const QString ss = twoDigits(d.BumonSyukeySyu);
        // lastGroup and lastSub follow only the departments this pass keeps, so skipped
        // departments in between do not break a run.
        const bool newGroup = d.BumonSyukeySyu != lastGroup;
        // Only the income pass emits a group heading, keyed "1"ss.
        if (newGroup && income)
            out.push_back({Indent(8) + d.BumonSyukeySyuName, QStringLiteral("1") + ss});
        if (d.SubNo > 0) {
            // Consecutive departments with the same SubNo in one group share one line, and a new
            // group always starts a new line. Example: kind 1 with two departments of group 3 and
            // SubNo 2 gives the single income key "1,2,0,0,103".
            if (newGroup || d.SubNo != lastSub)
                out.push_back(
                    {Indent(12) + d.SubName,
                     QStringLiteral("%1,%2,0,0,%3%4").arg(kind).arg(d.SubNo).arg(side, ss)});
        } else {
            out.push_back(
                {Indent(12) + d.BumonName,
                 QStringLiteral("%1,0,%2,0,%3%4").arg(kind).arg(d.Bumonid).arg(side, ss)});
        }
        lastGroup = d.BumonSyukeySyu;
        lastSub = d.SubNo;
    }
}

} // namespace

QVector<BudgetLine> BudgetLines(const AppContext& ctx, int kind) {
    QVector<BudgetLine> lines;
    lines.push_back({QStringLiteral("経常収入の部"), QString()});
    departmentLines(ctx, kind, true, lines);
    // The kind's departments are scanned again because the expenditure part needs at least one
    // department of the kind, and the management part needs one in the "管理費" group.
    bool anyDepartment = false;
    bool management = false;
    for (const BumonData_r& d : ctx.cache.departments) {
        if (d.BumonBetu != kind)
            continue;
        anyDepartment = true;
        management = management || d.BumonSyukeySyuName == kManagement;
    }
    if (anyDepartment) {
        lines.push_back({Indent(16) + QStringLiteral("経常収入合計"), QStringLiteral("1")});
        lines.push_back({QString(), QString()});
        lines.push_back({QStringLiteral("経常支出の部"), QString()});
        lines.push_back({Indent(8) + QStringLiteral("事業費"), QString()});
        departmentLines(ctx, kind, false, lines);
    }
    // The expenditure total "2" and the difference "3" are added only inside this branch, after
    // one line for each category-14 account.
    if (management) {
        lines.push_back({Indent(8) + kManagement, QString()});
        for (const Kamokudata_Type& a : ctx.cache.accounts)
            if (a.KamokuBun == 14)
                lines.push_back({Indent(12) + a.KamokuName,
                                 QStringLiteral("%1,0,%2,1,99").arg(kind).arg(a.Kamokuid)});
        lines.push_back({Indent(16) + QStringLiteral("経常支出合計"), QStringLiteral("2")});
        lines.push_back({QString(), QString()});
        lines.push_back({Indent(16) + QStringLiteral("経常支出差額"), QStringLiteral("3")});
    }
    return lines;
}

QHash<QString, BudgetEntry> ReadBudget(AppContext& ctx, int kind) {
    QHash<QString, BudgetEntry> out;
    if (!budgetTablePresent(ctx))
        return out;
    Statement st = ctx.books.db().prepare(
        QStringLiteral("SELECT Str1, Str2, Str3 FROM %1 WHERE PageNo=?1 AND BumonBetu=?2 "
                       "ORDER BY id_No")
            .arg(QuoteId(tables::Kessan)));
    st.bind(1, kBudgetPage);
    st.bind(2, kind);
    while (st.step()) {
        const QString key = st.text(0);
        // Rows arrive in id_No order, so any later row with the same key is ignored.
        if (out.contains(key))
            continue; // the first row of a key counts
        // Only the text "1" in Str3 means chosen.
        out.insert(key, {st.text(1), st.text(2) == QLatin1String("1")});
    }
    return out;
}

qint64 BudgetAmountValue(const QString& text) {
    QString digits;
    bool negative = false;
    // Every ASCII digit anywhere is kept and all other characters are dropped. A "-" counts only
    // before the first digit, so "-1,234" gives -1234 and "12-3" gives 123.
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
        else if (c == QLatin1Char('-') && digits.isEmpty())
            negative = true;
    }
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    // A run of digits too long for qint64 fails the conversion and reads as 0.
    if (!ok)
        return 0;
    return negative ? -v : v;
}

StatementRows BudgetStatement(AppContext& ctx, int kind, bool showAll) {
    const QHash<QString, BudgetEntry> stored = ReadBudget(ctx, kind);
    StatementRows rows;
    qint64 running = 0;
    qint64 income = 0;
    qint64 expenditure = 0;
    for (const BudgetLine& line : BudgetLines(ctx, kind)) {
        if (line.key.isEmpty()) {
            AddRow(rows, line.caption);
            continue;
        }
        const BudgetEntry entry = stored.value(line.key);
        // Keys without a comma (the "1"ss headings and the totals) always show. A hidden line also
        // adds nothing to running.
        if (!showAll && !entry.chosen && line.key.contains(QLatin1Char(',')))
            continue;
        StatementRow& r = AddRow(rows, line.caption);
        r.key = line.key;
        r.chosen = entry.chosen;
        const qint64 amount = BudgetAmountValue(entry.amountText);
        // A zero leaves column 1 empty.
        if (amount != 0)
            r.amounts[0] = amount;
        // running collects every keyed line since the last total. With income lines of 100 and 50,
        // "1" shows 150. With an expenditure of 80 after it, "2" shows 80 and "3" shows 150 − 80 =
        // 70.
        if (line.key == QLatin1String("1")) {
            r.amounts[2] = running;
            income = running;
            running = 0;
        } else if (line.key == QLatin1String("2")) {
            r.amounts[2] = running;
            expenditure = running;
            running = 0;
        } else if (line.key == QLatin1String("3")) {
            r.amounts[2] = SubMoney(income, expenditure);
            running = 0;
        } else {
            running = AddMoney(running, amount);
        }
    }
    return rows;
}

bool BudgetLineEditable(const QString& key) {
    // Keys of 3 characters or fewer are the "1"ss group headings and the totals "1", "2" and "3".
    return key.size() >= 4;
}

namespace {

bool checkLine(AppContext& ctx, int kind, const QString& key) {
    // The key must also be a line of the kind as built now, so a key left over from a department
    // that no longer yields a line is refused.
    if (BudgetLineEditable(key))
        for (const BudgetLine& line : BudgetLines(ctx, kind))
            if (line.key == key)
                return true;
    ctx.prompter().message(QStringLiteral("予算書にこの行はありません: ") + key,
                           QStringLiteral("確認"));
    return false;
}

// Writes one column of the kind's row of the key, making the row when there is none.
void writeBudgetColumn(AppContext& ctx, int kind, const QString& key, const QString& column,
                       const QString& value) {
    ensureBudgetTable(ctx);
    Database& db = ctx.books.db();
    Transaction tx(db, tables::Kessan, tables::Kessan);
    const QString table = QuoteId(tables::Kessan);
    const qint64 found = db.count(
        QStringLiteral("SELECT 1 FROM %1 WHERE PageNo=?1 AND BumonBetu=?2 AND Str1=?3").arg(table),
        {kBudgetPage, kind, key});
    // An existing key updates the column on every matching row of the page and kind.
    if (found > 0) {
        db.exec(QStringLiteral("UPDATE %1 SET %2=?1 WHERE PageNo=?2 AND BumonBetu=?3 AND Str1=?4")
                    .arg(table, column),
                {value, kBudgetPage, kind, key});
    } else if (column == QLatin1String("Str3")) {
        db.exec(QStringLiteral("INSERT INTO %1 (PageNo, BumonBetu, Str1, Str3) "
                               "VALUES (?1, ?2, ?3, ?4)")
                    .arg(table),
                {kBudgetPage, kind, key, value});
    } else {
        // An insert for an amount writes '' into Str3, which is not NULL, so
        // DropUnchosenBudgetRows keeps the row.
        db.exec(QStringLiteral("INSERT INTO %1 (PageNo, BumonBetu, Str1, %2, Str3) "
                               "VALUES (?1, ?2, ?3, ?4, '')")
                    .arg(table, column),
                {kBudgetPage, kind, key, value});
    }
    tx.commit();
}

} // namespace

bool SetBudgetAmount(AppContext& ctx, int kind, const QString& key, const QString& text) {
    if (!checkLine(ctx, kind, key))
        return false;
    QString t = text.trimmed();
    bool negative = false;
    // One leading ASCII or full-width minus is stripped, and only the rest goes to
    // ReadTypedAmount.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QChar(0xFF0D))) {
        negative = true;
        t = t.mid(1).trimmed();
    }
    const TypedAmount a = ReadTypedAmount(t, kAmountDigits);
    if (!a.ok()) {
        ctx.prompter().message(TypedAmountMessage(a.error, kAmountDigits), QStringLiteral("確認"));
        return false;
    }
    const qint64 value = negative ? -a.value : a.value;
    // A zero is stored as empty text, which BudgetAmountValue reads back as 0.
    writeBudgetColumn(ctx, kind, key, QStringLiteral("Str2"),
                      value == 0 ? QString() : QString::number(value));
    return true;
}

bool SetBudgetChoice(AppContext& ctx, int kind, const QString& key, bool chosen) {
    if (!checkLine(ctx, kind, key))
        return false;
    writeBudgetColumn(ctx, kind, key, QStringLiteral("Str3"),
                      chosen ? QStringLiteral("1") : QString());
    return true;
}

void DropUnchosenBudgetRows(AppContext& ctx) {
    if (!budgetTablePresent(ctx))
        return;
    Database& db = ctx.books.db();
    Transaction tx(db, tables::Kessan, tables::Kessan);
    // The delete covers the rows of every kind on page 5, not those of a single kind.
    db.exec(QStringLiteral("DELETE FROM %1 WHERE PageNo=?1 AND Str3 IS NULL")
                .arg(QuoteId(tables::Kessan)),
            {kBudgetPage});
    tx.commit();
}

} // namespace sora
