/*
 * Assembles the six notes to the statements and keeps their typed parts. LoadNotesTyped starts
 * from the policy template and reads the policies, the officers text and the restricted-donation
 * rows from the notes page of KessanTable. SaveNotesTyped replaces that page in one transaction.
 * Notes2012 merges the typed parts with figures computed from the year's postings and balances,
 * and records failed cross-checks of sections 2, 4 and 5 in each section's differences.
 * NotesCsvLines, NotesTextLines and PrepareNotes2012Print all render the resulting NoteSection
 * list from the same fields: text, headers, rows and differences.
 */
#include "statements/core/notes2012.h"

#include "books/core/activity_lines.h"
#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/csv.h"
#include "books/core/money.h"
#include "books/core/richtext.h"
#include "books/core/sqlite_db.h"
#include "books/core/textfile.h"
#include "books/core/textutil.h"
#include "books_reports/core/report_common.h"
#include "statements/core/activity2012.h"
#include "statements/core/balance_sheet.h"
#include "statements/core/documents.h"
#include "statements/core/rtf.h"
#include "statements/core/settlement_print.h"

#include <QHash>
#include <QSet>

#include <functional>

#include <stdexcept>

namespace sora {

namespace {

// ControlNo values on the notes page, each telling which typed part a KessanTable row holds;
// SaveNotesTyped writes them and LoadNotesTyped dispatches on them.
constexpr int kPoliciesRow = 1;
constexpr int kRestrictedRow = 3;
constexpr int kOfficersRow = 6;
// Written to Str1 of every row that SaveNotesTyped stores on the notes page.
const QString kNotesName = QStringLiteral("注記");

// Keeps only the text of stored rich text, one line per paragraph; formatting is dropped because
// the notes are built from plain lines.
QString plainOf(const QByteArray& rtf) {
    QStringList lines;
    for (const RichParagraph& p : ReadRtf(rtf).paragraphs)
        lines << p.text();
    return lines.join(QLatin1Char('\n'));
}

// The year's debit and credit sums of every account of the categories, all departments.
struct Movement {
    qint64 debit = 0;
    qint64 credit = 0;
};
// Debits and credits are summed separately per account over the current fiscal period. An account
// without postings is absent from the hash, and value() then reads it as zeros.
QHash<int, Movement> movements(AppContext& ctx, const QVector<int>& categories) {
    QHash<int, Movement> m;
    const QVector<int> accounts = AccountsOf(ctx, categories);
    for (Side side : {Side::Debit, Side::Credit})
        for (const SideSum& s : SideSums(ctx, side, ctx.Seti.PeriodStart, ctx.Seti.PeriodEnd,
                                         DeptFilter{}, accounts)) {
            qint64& v = side == Side::Debit ? m[s.account].debit : m[s.account].credit;
            v = AddMoney(v, s.amount);
        }
    return m;
}

// Opening, increase, decrease and closing of balance-sheet accounts, with a total row; the
// closing total checked against the balance sheet's balances.
void balanceTable(AppContext& ctx, NoteSection& n, const QVector<int>& categories,
                  const std::function<bool(const Kamokudata_Type&)>& keep,
                  const QString& checkName) {
    // The check compares the closing total of the printed rows with the balance sheet's kind-99
    // closing balances of the same kept accounts.
    const QHash<int, Movement> moved = movements(ctx, categories);
    const QHash<int, qint64> closing = ClosingBalances(ctx, 99);
    qint64 sums[4] = {};
    qint64 sheet = 0;
    QSet<int> seen;
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        // Each account id is taken once even if the cache lists it several times, and only when
        // its category is listed and keep accepts it.
        if (!categories.contains(a.KamokuBun) || seen.contains(a.Kamokuid) || !keep(a))
            continue;
        seen.insert(a.Kamokuid);
        const Movement mv = moved.value(a.Kamokuid);
        const qint64 open = OpeningBalance(ctx, a.Kamokuid, 99);
        const qint64 up = a.Taisyaku ? mv.debit : mv.credit;
        const qint64 down = a.Taisyaku ? mv.credit : mv.debit;
        // The closing figure is opening plus the natural-side increase less the decrease. For
        // example, opening 300, debits 100 and credits 40 on a debit-natured account give 360.
        const qint64 end = SubMoney(AddMoney(open, up), down);
        // The balance-sheet figure is added before the unused-account skip below, so sheet covers
        // every kept account, printed or not.
        sheet = AddMoney(sheet, closing.value(a.Kamokuid));
        if (open == 0 && up == 0 && down == 0)
            continue; // an account never used is left out
        const qint64 cells[4] = {open, up, down, end};
        NoteRow r{a.KamokuName, {}, QString(), false};
        for (int i = 0; i < 4; ++i) {
            r.amounts << cells[i];
            sums[i] = AddMoney(sums[i], cells[i]);
        }
        n.rows << r;
    }
    if (n.rows.isEmpty())
        n.text << QStringLiteral("該当事項はありません。");
    else {
        NoteRow t{QStringLiteral("合計"), {}, QString(), true};
        for (qint64 s : sums)
            t.amounts << s;
        n.rows << t;
    }
    // The check runs even when no row was printed, comparing a total of 0 with the balance-sheet
    // sum.
    if (sums[3] != sheet)
        n.differences << QStringLiteral("%1の期末残高合計と貸借対照表との差額 %2")
                             .arg(checkName, MoneyText(true, SubMoney(sums[3], sheet)));
}

} // namespace

// The default wording of note 1, used until a text is stored; Notes2012 splits it into paragraphs
// on '\n'.
QString AccountingPoliciesTemplate() {
    return QStringLiteral(
        "財務諸表の作成は、NPO法人会計基準（2010年7月20日 2017年12月12日最終改正 "
        "NPO法人会計基準協議会）によっています。\n"
        "(1) 固定資産の減価償却の方法\n"
        "　有形固定資産は、法人税法の規定に基づいて定額法で償却をしています。\n"
        "(2) 引当金の計上基準\n"
        "　退職給付引当金は、期末退職給付の要支給額に相当する金額を計上しています。\n"
        "(3) 施設の提供等の物的サービスを受けた場合の会計処理\n"
        "　施設の提供等の物的サービスの受入れは、活動計算書に計上していません。\n"
        "(4) ボランティアによる役務の提供\n"
        "　ボランティアによる役務の提供は、活動計算書に計上していません。\n"
        "(5) 消費税等の会計処理\n"
        "　消費税等の会計処理は、税込方式によっています。");
}

NotesTyped LoadNotesTyped(AppContext& ctx) {
    NotesTyped t;
    t.policies = AccountingPoliciesTemplate();
    // Without the settlement table the template stands and stored stays false.
    if (!ctx.books.tablePresent(tables::Kessan) || !ctx.books.db().hasTable(tables::Kessan))
        return t;
    Statement st = ctx.books.db().prepare(
        QStringLiteral("SELECT ControlNo, RichBinary, Bumonid, Str2, Str3, Str4, Str5 FROM "
                       "KessanTable WHERE PageNo=?1 ORDER BY ControlNo, id_No"));
    st.bind(1, kNotesPage);
    // Rows arrive in ControlNo order and then id order. A later policies or officers row
    // overwrites an earlier one, while restricted rows accumulate.
    while (st.step()) {
        t.stored = true;
        switch (st.intValue(0)) {
        case kPoliciesRow:
            t.policies = plainOf(st.value(1).toByteArray());
            break;
        case kOfficersRow:
            t.officers = plainOf(st.value(1).toByteArray());
            break;
        case kRestrictedRow:
            // Bumonid holds the account id, Str2 the content, Str3 the remark, and Str4 and Str5
            // the opening and decrease as decimal text; text that is not a number reads as 0.
            t.restricted << RestrictedEntry{st.intValue(2), st.text(3), st.text(4),
                                            st.text(5).toLongLong(), st.text(6).toLongLong()};
            break;
        default:
            break;
        }
    }
    return t;
}

void SaveNotesTyped(AppContext& ctx, const NotesTyped& typed) {
    // Lengths are checked before anything is written, so a too-long entry leaves the stored notes
    // as they were.
    for (const RestrictedEntry& e : typed.restricted)
        if (Cp932Length(e.content) > 60 || Cp932Length(e.remark) > 30)
            throw std::invalid_argument("restricted entry text too long");
    EnsureSettlementTable(ctx);
    Database& db = ctx.books.db();
    Transaction tx(db);
    // The whole notes page is replaced, so a restricted entry left out of typed is gone after the
    // commit.
    db.exec(QStringLiteral("DELETE FROM KessanTable WHERE PageNo=?1"), {kNotesPage});
    // Rich text is rebuilt from the plain text, so formatting stored by an earlier save is not
    // kept.
    const auto text = [&](int control, const QString& plain) {
        db.exec(QStringLiteral("INSERT INTO KessanTable (PageNo, ControlNo, Str1, RichBinary) "
                               "VALUES (?1, ?2, ?3, ?4)"),
                {kNotesPage, control, kNotesName, WriteRtf(RichTextFromPlain(plain))});
    };
    text(kPoliciesRow, typed.policies);
    text(kOfficersRow, typed.officers);
    for (const RestrictedEntry& e : typed.restricted)
        db.exec(QStringLiteral("INSERT INTO KessanTable (PageNo, ControlNo, Bumonid, Str1, Str2, "
                               "Str3, Str4, Str5) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
                {kNotesPage, kRestrictedRow, e.account, kNotesName, e.content, e.remark,
                 QString::number(e.opening), QString::number(e.decrease)});
    tx.commit();
}

QVector<NoteSection> Notes2012(AppContext& ctx) {
    const NotesTyped typed = LoadNotesTyped(ctx);
    QVector<NoteSection> notes;

    // The policies template or stored text becomes one paragraph per line; note 1 has no table.
    NoteSection policies{1, QStringLiteral("重要な会計方針"), {}, {}, {}, {}};
    policies.text = typed.policies.split(QLatin1Char('\n'));
    notes << policies;

    // 2: the ordinary income and costs by project
    NoteSection projects{2, QStringLiteral("事業別損益の状況"), {}, {}, {}, {}};
    {
        // Stored cell layout: projects at 0 to projectCount−1, common at projectCount+1,
        // management at projectCount+2. Index projectCount is never written by columnOf; cellsOf
        // puts the projects' sum at that position in the display.
        const QVector<ActivityPosting> postings = ActivityPostings(ctx);
        // columns: the project departments that have postings, the projects' total, the common
        // column (only when used), management, total
        QVector<int> projectIds;
        // A department becomes a project column only when SubGroupKubun gives 1 and at least one
        // posting carries it; the columns follow the department cache's order.
        for (const BumonData_r& d : ctx.cache.departments) {
            if (SubGroupKubun(ctx, d.BumonBetu, d.BumonSyukeySyu) != 1 ||
                projectIds.contains(d.Bumonid))
                continue;
            for (const ActivityPosting& p : postings)
                if (p.department == d.Bumonid) {
                    projectIds << d.Bumonid;
                    break;
                }
        }
        const int projectCount = int(projectIds.size());
        // With two project columns, a posting of the first project goes to 0, a management posting
        // to 4 and any other posting to 3, the common column.
        auto columnOf = [&](const ActivityPosting& p) {
            const qsizetype i = projectIds.indexOf(p.department);
            if (i >= 0)
                return int(i);
            if (IsManagementDepartment(ctx, p.department))
                return projectCount + 2;
            return projectCount + 1; // common
        };
        const int columns = projectCount + 3; // projects, common, management (sums added later)
        struct Line {
            QString caption;
            QVector<qint64> cells;
        };
        // Lines are matched by caption, so postings with the same caption share one row; a new row
        // starts with zeros in every column.
        auto addTo = [&](QVector<Line>& lines, const QString& caption, int column, qint64 v) {
            for (Line& l : lines)
                if (l.caption == caption) {
                    l.cells[column] = AddMoney(l.cells[column], v);
                    return;
                }
            Line l{caption, QVector<qint64>(columns, 0)};
            l.cells[column] = v;
            lines << l;
        };
        QVector<Line> income;
        QVector<Line> personnel;
        QVector<Line> other;
        // Income rows follow this fixed section order rather than posting order.
        const int incomeOrder[] = {kActivityDues, kActivityDonations, kActivityGrants,
                                   kActivityBusiness, kActivityOtherIncome};
        for (int s : incomeOrder)
            for (const ActivityPosting& p : postings)
                if (p.section == s)
                    addTo(income, ActivitySectionName(s), columnOf(p), p.amount);
        // Unmapped income is appended after the ordered sections under section 0's name. Unmapped
        // costs get that name in front of their caption, which keeps them apart from mapped lines
        // of the same caption.
        for (const ActivityPosting& p : postings) {
            if (p.section == kActivityUnmapped && p.income)
                addTo(income, ActivitySectionName(0), columnOf(p), p.amount);
            else if (p.section == kActivityPersonnel)
                addTo(personnel, p.caption, columnOf(p), p.amount);
            else if (p.section == kActivityOtherCosts)
                addTo(other, p.caption, columnOf(p), p.amount);
            else if (p.section == kActivityUnmapped)
                addTo(other, ActivitySectionName(0) + QStringLiteral("　") + p.caption, columnOf(p),
                      p.amount);
        }
        // The common column is shown only when some line has a nonzero amount there; when hidden,
        // its amounts are 0 and add nothing to the total column.
        const bool common = [&] {
            for (const QVector<Line>* ls : {&income, &personnel, &other})
                for (const Line& l : *ls)
                    if (l.cells[projectCount + 1] != 0)
                        return true;
            return false;
        }();
        for (int id : projectIds)
            for (const BumonData_r& d : ctx.cache.departments)
                if (d.Bumonid == id) {
                    projects.headers << d.BumonName;
                    break;
                }
        projects.headers.prepend(QStringLiteral("科目"));
        projects.headers << QStringLiteral("事業部門計");
        if (common)
            projects.headers << QStringLiteral("共通");
        projects.headers << QStringLiteral("管理部門") << QStringLiteral("合計");
        // Turns stored cells into displayed ones. With two projects, {100, 50, 0, 20, 30} gives
        // 100, 50, their sum 150, common 20 if shown, management 30 and the total 200.
        auto cellsOf = [&](const QVector<qint64>& c) {
            QVector<std::optional<qint64>> out;
            qint64 projectsSum = 0;
            for (int i = 0; i < projectCount; ++i) {
                out << c[i];
                projectsSum = AddMoney(projectsSum, c[i]);
            }
            out << projectsSum;
            if (common)
                out << c[projectCount + 1];
            out << c[projectCount + 2];
            out << AddMoney(AddMoney(projectsSum, c[projectCount + 1]), c[projectCount + 2]);
            return out;
        };
        auto sumOf = [&](const QVector<Line>& lines) {
            QVector<qint64> s(columns, 0);
            for (const Line& l : lines)
                for (int i = 0; i < columns; ++i)
                    s[i] = AddMoney(s[i], l.cells[i]);
            return s;
        };
        auto heading = [&](const QString& caption) {
            projects.rows << NoteRow{caption, {}, QString(), false};
        };
        auto lines = [&](const QVector<Line>& ls, int indent) {
            for (const Line& l : ls)
                projects.rows << NoteRow{Indent(indent) + l.caption, cellsOf(l.cells), QString(),
                                         false};
        };
        auto sumRow = [&](const QString& caption, const QVector<qint64>& s) {
            projects.rows << NoteRow{caption, cellsOf(s), QString(), true};
        };
        heading(QStringLiteral("Ⅰ 経常収益"));
        lines(income, 2);
        const QVector<qint64> incomeSum = sumOf(income);
        sumRow(QStringLiteral("経常収益計"), incomeSum);
        heading(QStringLiteral("Ⅱ 経常費用"));
        heading(Indent(2) + QStringLiteral("(1) 人件費"));
        lines(personnel, 4);
        const QVector<qint64> personnelSum = sumOf(personnel);
        sumRow(Indent(4) + QStringLiteral("人件費計"), personnelSum);
        heading(Indent(2) + QStringLiteral("(2) その他経費"));
        lines(other, 4);
        const QVector<qint64> otherSum = sumOf(other);
        sumRow(Indent(4) + QStringLiteral("その他経費計"), otherSum);
        QVector<qint64> costs(columns, 0);
        QVector<qint64> result(columns, 0);
        // Per column, the ordinary result is income less personnel and other costs.
        for (int i = 0; i < columns; ++i) {
            costs[i] = AddMoney(personnelSum[i], otherSum[i]);
            result[i] = SubMoney(incomeSum[i], costs[i]);
        }
        sumRow(QStringLiteral("経常費用計"), costs);
        sumRow(QStringLiteral("当期経常増減額"), result);

        // the total column against the activity statement's line
        qint64 statementOrdinary = 0;
        // The activity statement's third amount is its total. The last row with this caption and
        // an amount wins, and 0 is used when no such row exists.
        for (const StatementRow& r : Activity2012Statement(ctx))
            if (r.caption.trimmed() == QStringLiteral("当期経常増減額") && r.amounts[2])
                statementOrdinary = *r.amounts[2];
        // The sum over every column covers projects, common and management; the unused index is 0,
        // so this equals the displayed total.
        qint64 noteTotal = 0;
        for (int i = 0; i < columns; ++i)
            noteTotal = AddMoney(noteTotal, result[i]);
        if (noteTotal != statementOrdinary)
            projects.differences << QStringLiteral("当期経常増減額と活動計算書との差額 %1")
                                        .arg(MoneyText(true,
                                                       SubMoney(noteTotal, statementOrdinary)));
    }
    notes << projects;

    // 3: restricted donations and grants
    NoteSection restricted{3, QStringLiteral("使途等が制約された寄付金等の内訳"), {}, {}, {}, {}};
    restricted.headers = {QStringLiteral("内容"),       QStringLiteral("期首残高"),
                          QStringLiteral("当期増加額"), QStringLiteral("当期減少額"),
                          QStringLiteral("期末残高"),   QStringLiteral("備考")};
    {
        const QHash<int, ActivityLine> lines = LoadActivityLines(ctx);
        QVector<int> categories;
        for (int c = 1; c <= 17; ++c)
            categories << c;
        const QHash<int, Movement> moved = movements(ctx, categories);
        qint64 sums[4] = {};
        QSet<int> seen;
        // An account enters note 3 only when its activity line is marked restricted and its
        // category is 1 to 17, with one row per account id.
        for (const Kamokudata_Type& a : ctx.cache.accounts) {
            if (seen.contains(a.Kamokuid) || !lines.value(a.Kamokuid).restricted ||
                a.KamokuBun < 1 || a.KamokuBun > 17)
                continue;
            seen.insert(a.Kamokuid);
            RestrictedEntry e{a.Kamokuid, a.KamokuName, QString(), 0, 0};
            // A stored entry for the account replaces the defaults, and the last matching one
            // wins; empty content falls back to the account name.
            for (const RestrictedEntry& s : typed.restricted)
                if (s.account == a.Kamokuid)
                    e = s;
            if (e.content.trimmed().isEmpty())
                e.content = a.KamokuName;
            const Movement mv = moved.value(a.Kamokuid);
            // The year's net movement on the account's own side. For a credit-natured account,
            // credits 800 and debits 100 give 700.
            const qint64 natural =
                a.Taisyaku ? SubMoney(mv.debit, mv.credit) : SubMoney(mv.credit, mv.debit);
            qint64 open, up, down;
            // Categories 1 to 9 use their kind-99 opening balance and side sums. Activity accounts
            // put the year's net amount between the typed opening and the typed decrease: opening
            // 200, natural 700 and decrease 500 close at 400.
            if (a.KamokuBun <= 9) {
                open = OpeningBalance(ctx, a.Kamokuid, 99);
                up = a.Taisyaku ? mv.debit : mv.credit;
                down = a.Taisyaku ? mv.credit : mv.debit;
            } else {
                open = e.opening;
                up = natural;
                down = e.decrease;
            }
            const qint64 cells[4] = {open, up, down, SubMoney(AddMoney(open, up), down)};
            NoteRow r{e.content, {}, e.remark, false};
            for (int i = 0; i < 4; ++i) {
                r.amounts << cells[i];
                sums[i] = AddMoney(sums[i], cells[i]);
            }
            restricted.rows << r;
        }
        // Note 3 is not cross-checked, so its differences stay empty.
        if (restricted.rows.isEmpty())
            restricted.text << QStringLiteral("該当事項はありません。");
        else {
            NoteRow t{QStringLiteral("合計"), {}, QString(), true};
            for (qint64 s : sums)
                t.amounts << s;
            restricted.rows << t;
        }
    }
    notes << restricted;

    NoteSection fixed{4, QStringLiteral("固定資産の増減内訳"), {}, {}, {}, {}};
    fixed.headers = {QStringLiteral("科目"), QStringLiteral("期首残高"),
                     QStringLiteral("当期増加額"), QStringLiteral("当期減少額"),
                     QStringLiteral("期末残高")};
    // Every account of categories 4 and 5 is kept.
    balanceTable(
        ctx, fixed, {4, 5}, [](const Kamokudata_Type&) { return true; },
        QStringLiteral("固定資産"));
    notes << fixed;

    NoteSection loans{5, QStringLiteral("借入金の増減内訳"), {}, {}, {}, {}};
    loans.headers = {QStringLiteral("科目"), QStringLiteral("期首残高"),
                     QStringLiteral("当期借入額"), QStringLiteral("当期返済額"),
                     QStringLiteral("期末残高")};
    // Only accounts of categories 6 to 8 whose name contains the loan caption are kept, and the
    // balance check covers just those.
    balanceTable(
        ctx, loans, {6, 7, 8},
        [](const Kamokudata_Type& a) { return a.KamokuName.contains(QStringLiteral("借入金")); },
        QStringLiteral("借入金"));
    notes << loans;

    NoteSection officers{6, QStringLiteral("役員及びその近親者との取引の内容"), {}, {}, {}, {}};
    // Blank officers text is replaced by the stock no-applicable-items line.
    officers.text = typed.officers.trimmed().isEmpty()
                        ? QStringList{QStringLiteral("該当事項はありません。")}
                        : typed.officers.split(QLatin1Char('\n'));
    notes << officers;
    return notes;
}

// Every field passes through CsvField and the fields of a line are joined with commas. An empty
// optional amount gives an empty field. Row captions are trimmed, so the indentation of note 2 is
// not in the CSV.
QStringList NotesCsvLines(const QVector<NoteSection>& notes) {
    QStringList out;
    for (const NoteSection& n : notes) {
        const QString no = QString::number(n.number);
        out << QStringList{no, QStringLiteral("title"), CsvField(n.title)}.join(QLatin1Char(','));
        for (const QString& t : n.text)
            out << QStringList{no, QStringLiteral("text"), CsvField(t)}.join(QLatin1Char(','));
        if (!n.headers.isEmpty()) {
            QStringList f{no, QStringLiteral("header")};
            for (const QString& h : n.headers)
                f << CsvField(h);
            out << f.join(QLatin1Char(','));
        }
        for (const NoteRow& r : n.rows) {
            QStringList f{no, r.total ? QStringLiteral("total") : QStringLiteral("row"),
                          CsvField(r.caption.trimmed())};
            for (const std::optional<qint64>& a : r.amounts)
                f << (a ? QString::number(*a) : QString());
            if (!r.remark.isEmpty())
                f << CsvField(r.remark);
            out << f.join(QLatin1Char(','));
        }
        for (const QString& d : n.differences)
            out << QStringList{no, QStringLiteral("difference"), CsvField(d)}.join(
                QLatin1Char(','));
    }
    return out;
}

// Amounts go through MoneyText and captions keep their indentation; each difference is prefixed
// with ※.
QStringList NotesTextLines(const QVector<NoteSection>& notes) {
    QStringList out;
    for (const NoteSection& n : notes) {
        out << QStringLiteral("%1. %2").arg(n.number).arg(n.title);
        for (const QString& t : n.text)
            out << QStringLiteral("  ") + t;
        if (!n.headers.isEmpty())
            out << n.headers.join(QLatin1Char('\t'));
        for (const NoteRow& r : n.rows) {
            QStringList cells{r.caption};
            for (const std::optional<qint64>& a : r.amounts)
                cells << (a ? MoneyText(true, *a) : QString());
            if (!r.remark.isEmpty())
                cells << r.remark;
            out << cells.join(QLatin1Char('\t'));
        }
        for (const QString& d : n.differences)
            out << QStringLiteral("  ※") + d;
    }
    return out;
}

// Sections and print elements correspond one to one. Each section appends exactly one rich edit
// and one grid, even when the grid is empty.
void PrepareNotes2012Print(AppContext& ctx, const QString& dateText, const QString& yearText) {
    const QVector<NoteSection> notes = Notes2012(ctx);
    HandOver& h = ctx.hand;
    h.ReportFamily = QStringLiteral("決算");
    h.FormMode = kNotesPage;
    h.SelectedDeptKind = 99;
    QStringList items{dateText, SettlementYearLine(ctx.Seti, yearText),
                      SettlementTitleLine(ctx, 99)};
    // Commas inside the items become full-width commas, so splitting HandOverText on ',' gives
    // back exactly three items.
    items.replaceInStrings(QStringLiteral(","), QStringLiteral("，"));
    h.HandOverText = items.join(QLatin1Char(','));
    h.PrintRichEdits.clear();
    h.PrintGrids.clear();
    for (const NoteSection& n : notes) {
        QStringList text{QStringLiteral("%1. %2").arg(n.number).arg(n.title)};
        for (const QString& t : n.text)
            text << QStringLiteral("　") + t;
        h.PrintRichEdits << RichTextFromPlain(text.join(QStringLiteral("\r\n")));
        ReportGrid g;
        // A table is drawn only when a section has both headers and rows; differences are still
        // added to the grid when it is not.
        if (!n.headers.isEmpty() && !n.rows.isEmpty()) {
            g.appendRow(n.headers);
            for (const NoteRow& r : n.rows) {
                QStringList cells{r.caption};
                for (const std::optional<qint64>& a : r.amounts)
                    cells << (a ? MoneyText(true, *a) : QString());
                // Rows are padded to the header count so that a remark lands in the last column.
                // In note 3, caption and four amounts make five cells, the sixth is padding, and
                // the remark replaces it.
                while (cells.size() < n.headers.size())
                    cells << QString();
                if (!r.remark.isEmpty())
                    cells.last() = r.remark;
                g.appendRow(cells);
                if (r.total)
                    g.setUnderline(g.rowCount() - 1, QStringLiteral("t"));
            }
        }
        for (const QString& d : n.differences)
            g.appendRow({QStringLiteral("※") + d});
        h.PrintGrids << g;
    }
}

} // namespace sora
