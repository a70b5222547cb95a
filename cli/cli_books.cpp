/*
 * Implements the ledger and journal commands by driving the same models the forms use. Options
 * become a period choice and a department scope, and the books are opened through CliOpenBooks. A
 * LedgerModel or JournalBookModel is then opened and moved to the chosen period, month and scope.
 * The commands read the model's lines and write them either as CSV with plain numbers and yyyymmdd
 * dates, or as an aligned table with formatted money. The print helpers take the same opening path
 * and pass the prepared model to PrepareLedgerPrint or PrepareJournalPrint.
 */
#include "cli/cli_books.h"

#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/csv.h"
#include "books/core/dates.h"
#include "books/core/textutil.h"
#include "books_reports/core/journalbook.h"
#include "books_reports/core/ledger.h"
#include "cli/cli_output.h"
#include "cli/cli_support.h"

#include <algorithm>
#include <memory>

namespace sora {

namespace {

// kAccount, kDept and kMonth are passed to CliOptions as options with a value; kYear, kNext and
// kCsv are passed as flags.
const QString kAccount = QStringLiteral("--account");
const QString kDept = QStringLiteral("--dept");
const QString kMonth = QStringLiteral("--month");
const QString kYear = QStringLiteral("--year");
const QString kNext = QStringLiteral("--next");
const QString kCsv = QStringLiteral("--csv");

// One text line of a two-line cell: the second line when there is one.
QString lastLine(const QString& cell) {
    // Keeps only the text after the last newline: "A\nB" gives "B", and a one-line cell is
    // returned whole.
    const int at = cell.lastIndexOf(QLatin1Char('\n'));
    return at >= 0 ? cell.mid(at + 1) : cell;
}

// The period a command works on. Year uses month 0; Current and Next use a fiscal month counted
// from 1.
struct PeriodChoice {
    PeriodKind kind = PeriodKind::Current;
    int month = 1;
};

// The flags differ by command. The ledger allows --year and falls back to month 1; the journal
// forbids --year and requires --month.
PeriodChoice parsePeriod(const AppContext& ctx, const CliOptions& opt, bool yearAllowed,
                         bool monthRequired) {
    PeriodChoice p;
    const bool next = opt.has(kNext);
    const bool year = opt.has(kYear);
    if (year && !yearAllowed)
        throw CliUsageError(QStringLiteral("--year is not an option of this command"));
    // --year covers the whole period, so a month or the months after the period would contradict
    // it.
    if (year && (next || opt.has(kMonth)))
        throw CliUsageError(QStringLiteral("--year cannot be combined with --month or --next"));
    if (monthRequired && !opt.has(kMonth))
        throw CliUsageError(QStringLiteral("--month N is required"));
    if (year) {
        p.kind = PeriodKind::Year;
        p.month = 0;
        return p;
    }
    p.kind = next ? PeriodKind::Next : PeriodKind::Current;
    // The month's upper bound comes from FiscalMonthCount for the chosen kind, so the valid months
    // for --next differ from those of the current period.
    const int count = FiscalMonthCount(ctx.Seti, p.kind);
    p.month = static_cast<int>(opt.number(kMonth, 1, 1, count));
    return p;
}

// Turns the --dept text into a DeptScope and its caption. Each form is looked up in the books, so
// a number that names nothing becomes a usage error instead of an empty report. Empty text or
// "all" keeps the all-departments default.
DeptScope parseScope(const AppContext& ctx, const QString& text) {
    DeptScope s;
    s.text = QStringLiteral("全部門");
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("all"))
        return s;
    // Without a colon, left(-1) yields the whole text as the kind word and value stays empty.
    const int colon = t.indexOf(QLatin1Char(':'));
    const QString kind = t.left(colon);
    const QString value = colon >= 0 ? t.mid(colon + 1) : QString();
    auto number = [&](const QString& v) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok)
            throw CliUsageError(QStringLiteral("--dept: not a number: %1").arg(v));
        return n;
    };
    if (kind == QLatin1String("kind")) {
        s.type = DeptScope::Type::Kind;
        s.kind = number(value);
        if (KindName(ctx, s.kind).isEmpty())
            throw CliUsageError(QStringLiteral("--dept: no department kind %1").arg(s.kind));
        s.text = KindName(ctx, s.kind) + QStringLiteral(" (全て)");
        return s;
    }
    if (kind == QLatin1String("group")) {
        // "group:K:G" as the report command writes it; "group:K.G" is read too.
        int dot = value.indexOf(QLatin1Char(':'));
        if (dot < 0)
            dot = value.indexOf(QLatin1Char('.'));
        if (dot < 0)
            throw CliUsageError(QStringLiteral("--dept group:K:G needs a kind and a group"));
        s.type = DeptScope::Type::Group;
        s.kind = number(value.left(dot));
        s.group = number(value.mid(dot + 1));
        const QString name = SubGroupName(ctx, s.kind, s.group);
        if (name.isEmpty())
            throw CliUsageError(QStringLiteral("--dept: no group %1.%2").arg(s.kind).arg(s.group));
        s.text = name + QStringLiteral(" (全て)");
        return s;
    }
    if (kind == QLatin1String("sub")) {
        s.type = DeptScope::Type::SubGroup;
        s.subNo = number(value);
        // The caption comes from the SubName of a department with that SubNo; the last match wins.
        // If nothing matches, the caption stays the default, and that is how a missing group is
        // detected. Numbers of 0 or below never match.
        for (const BumonData_r& d : ctx.cache.departments)
            if (d.SubNo == s.subNo && s.subNo > 0)
                s.text = d.SubName;
        if (s.text == QLatin1String("全部門"))
            throw CliUsageError(QStringLiteral("--dept: no department group %1").arg(s.subNo));
        return s;
    }
    if (kind == QLatin1String("dept")) {
        s.type = DeptScope::Type::Department;
        s.bumonid = number(value);
        const BumonData_r* found = nullptr;
        // Only the first department with the number is taken.
        for (const BumonData_r& d : ctx.cache.departments)
            if (d.Bumonid == s.bumonid && !found)
                found = &d;
        if (!found)
            throw CliUsageError(QStringLiteral("--dept: no department %1").arg(s.bumonid));
        s.text = found->BumonName;
        return s;
    }
    throw CliUsageError(
        QStringLiteral("--dept: use all, kind:N, group:N.G, sub:N or dept:ID (not %1)").arg(t));
}

// Opens the books and a ledger model as the options say.
struct LedgerRun {
    // Handed to LedgerModel by reference. Declared before the model, so it is destroyed after the
    // model.
    QVector<itiranSet> clipboard;
    std::unique_ptr<LedgerModel> model;
};

// The account is checked only after CliOpenBooks, against the accounts cache. Period and scope are
// parsed before the model is built, so option errors come out before any model work.
void openLedger(AppContext& ctx, const CliOptions& opt, LedgerRun& run) {
    if (!opt.has(kAccount))
        throw CliUsageError(QStringLiteral("ledger needs --account ID"));
    const int account = static_cast<int>(opt.number(kAccount, 0));
    CliOpenBooks(ctx);
    if (std::none_of(ctx.cache.accounts.begin(), ctx.cache.accounts.end(),
                     [account](const Kamokudata_Type& a) { return a.Kamokuid == account; }))
        throw CliUsageError(QStringLiteral("--account: no account %1").arg(account));
    const PeriodChoice period = parsePeriod(ctx, opt, true, false);
    const DeptScope scope = parseScope(ctx, opt.value(kDept));
    // A read-only view: no input line of the simple-edit mode.
    ctx.Seti.SimpleEditMode = false;
    ctx.hand.LedgerAccountId = account;
    ctx.hand.LedgerAccountBun = AccountById(ctx, account).KamokuBun;
    ctx.hand.LedgerPeriodFixed = false;
    run.model = std::make_unique<LedgerModel>(ctx, run.clipboard);
    run.model->open();
    // --next is refused unless the opened model's period bar offers the months after the period;
    // the bar is only known after open().
    if (period.kind == PeriodKind::Next && !run.model->periodBar().nextVisible())
        throw CliUsageError(QStringLiteral("--next: the months after this period are not open"));
    // Current needs no period switch, only the month.
    if (period.kind != PeriodKind::Current)
        run.model->selectPeriod(period.kind);
    // Year keeps no month selection; it shows the whole period.
    if (period.kind != PeriodKind::Year)
        run.model->selectMonth(period.month);
    run.model->setScope(scope);
}

// Follows the same order as openLedger but without an account or scope. The journal requires
// --month and rejects --year, so the period is never Year here.
void openJournal(AppContext& ctx, const CliOptions& opt, std::unique_ptr<JournalBookModel>& model) {
    CliOpenBooks(ctx);
    const PeriodChoice period = parsePeriod(ctx, opt, false, true);
    model = std::make_unique<JournalBookModel>(ctx);
    model->open();
    if (period.kind == PeriodKind::Next) {
        if (!model->periodBar().nextVisible())
            throw CliUsageError(
                QStringLiteral("--next: the months after this period are not open"));
        model->selectPeriod(PeriodKind::Next);
    }
    model->selectMonth(period.month);
}

// Builds the period caption: a prefix for the next, whole-year or current period, then both ends
// of the range in year-month-day form joined by a wave dash.
QString periodText(PeriodKind kind, const DateRange& r) {
    const QString prefix = kind == PeriodKind::Next   ? QStringLiteral("来期 ")
                           : kind == PeriodKind::Year ? QStringLiteral("年間 ")
                                                      : QStringLiteral("今期 ");
    return prefix + DateText(r.from, QStringLiteral("年月日")) + QStringLiteral("～") +
           DateText(r.to, QStringLiteral("年月日"));
}

// Maps a slip's FurikaeBetu code 0 to 3 to its kind caption; any other code gives an empty cell.
QString kindText(int furikaeBetu) {
    switch (furikaeBetu) {
    case 0:
        return QStringLiteral("直接入力");
    case 1:
        return QStringLiteral("振替");
    case 2:
        return QStringLiteral("入金");
    case 3:
        return QStringLiteral("出金");
    default:
        return QString();
    }
}

} // namespace

int CliLedger(AppContext& ctx, const QStringList& args, QTextStream& out) {
    // The ledger accepts --account, --dept and --month with values, and --year, --next and --csv
    // as flags.
    const CliOptions opt(args, {kAccount, kDept, kMonth}, {kYear, kNext, kCsv});
    LedgerRun run;
    openLedger(ctx, opt, run);
    const LedgerModel& m = *run.model;
    const bool csv = opt.has(kCsv);
    const int count = m.lineCount();

    // The lines are made one at a time and written at once (a table takes one pass for the
    // column widths and one for the text), so that a long ledger is never held as text.
    if (csv) {
        // The CSV header uses fixed English column names, while the table below uses the book's
        // own headings.
        WriteCsvRow(out,
                    QStringList{QStringLiteral("date"), QStringLiteral("slip"),
                                QStringLiteral("department"), QStringLiteral("counter_account"),
                                QStringLiteral("description"), QStringLiteral("debit"),
                                QStringLiteral("credit"), QStringLiteral("balance")});
        // The opening line fills only two columns: the caption in description and the opening
        // balance in balance.
        WriteCsvRow(out, QStringList{QString(), QString(), QString(), QString(), m.openingCaption(),
                                     QString(), QString(), QString::number(m.openingBalance())});
        for (int i = 0; i < count; ++i) {
            const itiranSet l = m.line(i);
            WriteCsvRow(out,
                        QStringList{QString::number(l.Hizuke),
                                    l.DenNo > 0 ? QString::number(l.DenNo) : QString(),
                                    l.KariBumonName, l.AiteName, l.Tekiyou,
                                    QString::number(l.Kari_KingakuC),
                                    QString::number(l.Kasi_KingakuC), QString::number(l.Zandaka)});
        }
        // The totals line puts the debit and credit totals in their columns and the net movement
        // in the balance column.
        WriteCsvRow(out, QStringList{QString(), QString(), QString(), QString(),
                                     QStringLiteral("合計金額"), QString::number(m.debitTotal()),
                                     QString::number(m.creditTotal()),
                                     QString::number(m.netMovement())});
        return 0;
    }

    out << "元帳  " << m.accountText() << "\n";
    out << "部門  " << m.scope().text << "\n";
    // The period kind is read back from the model's period bar, not from the options, so the
    // caption shows what the model actually opened.
    out << "期間  " << periodText(m.periodBar().kind(), m.range()) << "\n\n";
    const QStringList header{QStringLiteral("日付"),     QStringLiteral("伝No"),
                             QStringLiteral("部門"),     QStringLiteral("相手科目"),
                             QStringLiteral("摘要"),     QStringLiteral("借方金額"),
                             QStringLiteral("貸方金額"), QStringLiteral("残高金額")};
    const QStringList opening{
        QString(),          QString(), QString(), QString(),
        m.openingCaption(), QString(), QString(), MoneyText(true, m.openingBalance())};
    const QStringList totals{QString(),
                             QString(),
                             QString(),
                             QString(),
                             QStringLiteral("合計金額"),
                             MoneyText(true, m.debitTotal()),
                             MoneyText(true, m.creditTotal()),
                             MoneyText(true, m.netMovement())};
    // Builds one line's text on demand. It is called twice per line, once to widen the columns and
    // once to write, so the whole ledger is never held as text.
    auto lineRow = [&m](int i) {
        const itiranSet l = m.line(i);
        return QStringList{DateText(l.Hizuke, QStringLiteral("/")),
                           l.DenNo > 0 ? QString::number(l.DenNo) : QString(),
                           l.KariBumonName,
                           l.AiteName,
                           l.Tekiyou,
                           MoneyText(false, l.Kari_KingakuC),
                           MoneyText(false, l.Kasi_KingakuC),
                           MoneyText(true, l.Zandaka)};
    };
    // Right-aligns the slip number and the three money columns.
    const QVector<bool> right{false, true, false, false, false, true, true, true};
    // Widths start at 0 and grow to the widest cell of each column across header, opening, lines
    // and totals, before any row is written.
    QVector<int> widths(right.size(), 0);
    WidenColumns(widths, header);
    WidenColumns(widths, opening);
    for (int i = 0; i < count; ++i)
        WidenColumns(widths, lineRow(i));
    WidenColumns(widths, totals);
    WriteTableRow(out, header, widths, right);
    WriteTableRow(out, opening, widths, right);
    for (int i = 0; i < count; ++i)
        WriteTableRow(out, lineRow(i), widths, right);
    WriteTableRow(out, totals, widths, right);
    return 0;
}

int CliJournal(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(args, {kMonth}, {kNext, kCsv});
    std::unique_ptr<JournalBookModel> model;
    openJournal(ctx, opt, model);
    const JournalBookModel& m = *model;
    const bool csv = opt.has(kCsv);

    // Unlike the ledger, the journal gathers every row in memory first and writes them in one
    // call, header first.
    QVector<QStringList> rows;
    if (csv)
        rows << QStringList{QStringLiteral("date"),           QStringLiteral("slip"),
                            QStringLiteral("department"),     QStringLiteral("debit_account"),
                            QStringLiteral("credit_account"), QStringLiteral("description"),
                            QStringLiteral("amount"),         QStringLiteral("kind")};
    else
        rows << QStringList{QStringLiteral("日付"),     QStringLiteral("伝No"),
                            QStringLiteral("部門"),     QStringLiteral("借方科目"),
                            QStringLiteral("貸方科目"), QStringLiteral("摘要"),
                            QStringLiteral("金額"),     QStringLiteral("種別")};
    QString lastDate;
    QString lastSlip;
    // Reading starts at model row 1, and rows not marked filled are left out.
    for (int row = 1; row < m.rowCount(); ++row) {
        const JournalBookRow& r = m.record(row);
        if (!r.filled)
            continue;
        // Column 6 holds the amount. For CSV, the shown text is read back into a plain number with
        // NumberFromText.
        const QString amount =
            csv ? QString::number(NumberFromText(m.cellText(row, 6))) : m.cellText(row, 6);
        QString date = csv ? QString::number(r.Hizuke) : m.cellText(row, 0);
        QString slip = m.cellText(row, 1);
        if (!csv) {
            // The book shows a date and a slip number once for rows that repeat them.
            const bool sameDate = date == lastDate;
            // A slip number is blanked only on the same date, with the same slip text and a
            // positive DenNo. For example, two rows of slip 12 on one date show the date and "12"
            // once.
            const bool sameSlip = sameDate && slip == lastSlip && r.DenNo > 0;
            // Stored before blanking, so each row is compared with the full text of the previous
            // filled row.
            lastDate = date;
            lastSlip = slip;
            if (sameDate)
                date.clear();
            if (sameSlip)
                slip.clear();
        }
        // Department and both account cells keep only their last line; description, amount and
        // kind follow.
        rows << QStringList{date,
                            slip,
                            lastLine(m.cellText(row, 2)),
                            lastLine(m.cellText(row, 3)),
                            lastLine(m.cellText(row, 4)),
                            m.cellText(row, 5),
                            amount,
                            kindText(r.FurikaeBetu)};
    }
    if (csv) {
        WriteCsvRows(out, rows);
        return 0;
    }
    out << "仕訳日記帳  " << periodText(m.periodBar().kind(), m.range()) << "\n\n";
    // Right-aligns the slip number and the amount.
    WriteTable(out, rows, {false, true, false, false, false, false, true, false});
    return 0;
}

// Takes the ledger options without --csv and fills the print hand-over values from the opened
// model. Bad options throw, so the result is always true when the function returns.
bool CliPrepareLedgerPrint(AppContext& ctx, const QStringList& args) {
    const CliOptions opt(args, {kAccount, kDept, kMonth}, {kYear, kNext});
    LedgerRun run;
    openLedger(ctx, opt, run);
    PrepareLedgerPrint(ctx, *run.model);
    return true;
}

// Takes the journal options without --csv; --month is still required. Like the ledger version, it
// returns true or throws.
bool CliPrepareJournalPrint(AppContext& ctx, const QStringList& args) {
    const CliOptions opt(args, {kMonth}, {kNext});
    std::unique_ptr<JournalBookModel> model;
    openJournal(ctx, opt, model);
    PrepareJournalPrint(ctx, *model);
    return true;
}

} // namespace sora
