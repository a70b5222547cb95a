// The notes to the NPO statements: the typed parts kept in the books, the projects' income and
// costs by department, restricted donations, fixed assets and loans with their checks.

#include "npo2012_fixture.h"

#include "books/core/activity_lines.h"
#include "printing/core/compose.h"
#include "statements/core/activity2012.h"
#include "statements/core/notes2012.h"

#include <gtest/gtest.h>

using namespace sora;
using namespace soratest::npo;

namespace {

// A note's rows as "caption|cell|cell…|remark" lines (empty cells empty).
QStringList RowLines(const NoteSection& n) {
    // Each row becomes its caption, then every amount as a plain decimal with no thousands
    // separators (an absent amount gives an empty cell), then the remark, all joined by '|'. A
    // heading row with no amounts and an empty remark comes out as "Ⅰ 経常収益|", where the trailing
    // bar stands for that empty remark.
    QStringList out;
    for (const NoteRow& r : n.rows) {
        QStringList cells{r.caption};
        for (const std::optional<qint64>& a : r.amounts)
            cells << (a ? QString::number(*a) : QString());
        cells << r.remark;
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// The second note splits the year's income and costs into one column per project department, then
// the project total, 共通 and 管理部門. Each line's 合計 is the sum of those three, e.g. 給料手当 51000 + 0 +
// 3000 = 54000. 受取会費 32000 is the 30,000 of fees plus the 2,000 entrance fee, and the 888 booked
// in the next year is left out.
TEST(Notes2012, ProjectsByDepartmentWithCommonAndManagementColumns) {
    SingleBooks b;
    const QVector<NoteSection> notes = Notes2012(b.ctx);
    ASSERT_EQ(notes.size(), 6);
    const NoteSection& n = notes[1];
    // the projects in the order of the department list (departments without a group first)
    EXPECT_EQ(n.headers, (QStringList{"科目", "講座・研修事業", "まちづくり推進事業", "事業部門計",
                                      "共通", "管理部門", "合計"}));
    // The last line is income less costs in each column, e.g. 9000 − 56000 = −47000 for the
    // project total and 53300 − 62100 = −8800 overall.
    const QStringList expected{
        "Ⅰ 経常収益|",
        "  受取会費|0|0|0|32000|0|32000|",
        "  受取寄附金|0|0|0|12000|0|12000|",
        "  事業収益|0|9000|9000|0|0|9000|",
        "  その他収益|0|0|0|300|0|300|",
        "経常収益計|0|9000|9000|44300|0|53300|",
        "Ⅱ 経常費用|",
        "  (1) 人件費|",
        "    給料手当|1000|50000|51000|0|3000|54000|",
        "    人件費計|1000|50000|51000|0|3000|54000|",
        "  (2) その他経費|",
        "    減価償却費|0|0|0|0|2000|2000|",
        "    旅費交通費|0|5000|5000|0|0|5000|",
        "    通信運搬費|0|0|0|0|700|700|",
        "    支払利息|0|0|0|400|0|400|",
        "    その他経費計|0|5000|5000|400|2700|8100|",
        "経常費用計|1000|55000|56000|400|5700|62100|",
        "当期経常増減額|-1000|-46000|-47000|43900|-5700|-8800|",
    };
    EXPECT_EQ(RowLines(n), expected);
    // These books give the note no differences from its checks.
    EXPECT_TRUE(n.differences.isEmpty());
}

TEST(Notes2012, RestrictedFixedAssetsAndLoans) {
    SingleBooks b;
    // Moves 4,000 from cash to the bank account, so the bank line in the restricted note rises
    // from 0 to 4000.
    b.row(20241101, acc::Bank, acc::Cash, 4000);
    SetActivityLine(b.ctx, acc::Donations,
                    {kActivityDonations, QStringLiteral("受取寄附金"), true});
    SetActivityLine(b.ctx, acc::Bank, {kActivityUnmapped, QString(), true});
    NotesTyped typed = LoadNotesTyped(b.ctx);
    // Nothing has been saved yet, so the policies come back as the template.
    EXPECT_FALSE(typed.stored);
    EXPECT_EQ(typed.policies, AccountingPoliciesTemplate());
    typed.officers = QStringLiteral("理事長からの借入れ 10,000円");
    typed.restricted = {{acc::Donations, QStringLiteral("防災事業への指定寄附"),
                         QStringLiteral("翌期に使用予定"), 5000, 8000}};
    SaveNotesTyped(b.ctx, typed);

    const QVector<NoteSection> notes = Notes2012(b.ctx);
    ASSERT_EQ(notes.size(), 6);
    // the bank account moves by its balances, the donations by the year and the typed amounts
    EXPECT_EQ(RowLines(notes[2]),
              (QStringList{"普通預金|0|4000|0|4000|",
                           "防災事業への指定寄附|5000|12000|8000|9000|翌期に使用予定",
                           "合計|5000|16000|8000|13000|"}));
    // Equipment opens at 20000, gains the 1,500 gift and loses the 2,000 of depreciation, closing
    // at 19500. The long-term loan goes from 30000 to 20000 after the 10,000 repayment.
    EXPECT_EQ(RowLines(notes[3]),
              (QStringList{"什器備品|20000|1500|2000|19500|", "合計|20000|1500|2000|19500|"}));
    EXPECT_EQ(RowLines(notes[4]),
              (QStringList{"長期借入金|30000|0|10000|20000|", "合計|30000|0|10000|20000|"}));
    for (const NoteSection& n : notes)
        EXPECT_TRUE(n.differences.isEmpty()) << n.number;
    EXPECT_EQ(notes[0].text, AccountingPoliciesTemplate().split('\n'));
    EXPECT_EQ(notes[5].text, QStringList{"理事長からの借入れ 10,000円"});

    // stored as typed, read back the same
    const NotesTyped again = LoadNotesTyped(b.ctx);
    EXPECT_TRUE(again.stored);
    EXPECT_EQ(again.officers, typed.officers);
    ASSERT_EQ(again.restricted.size(), 1);
    EXPECT_EQ(again.restricted[0].content, typed.restricted[0].content);
    EXPECT_EQ(again.restricted[0].remark, typed.restricted[0].remark);
    EXPECT_EQ(again.restricted[0].opening, 5000);
    EXPECT_EQ(again.restricted[0].decrease, 8000);

    // A content of 31 characters makes the save throw.
    typed.restricted[0].content = QString(31, QChar(0x3042));
    EXPECT_THROW(SaveNotesTyped(b.ctx, typed), std::invalid_argument);
}

// With no entries, notes 3 to 6 each hold a single sentence saying there is nothing to note. In
// the CSV each line is the note number, a line kind and the text.
TEST(Notes2012, EmptyBooksSayThereIsNothingToNote) {
    soratest::ReportBooks b;
    const QVector<NoteSection> notes = Notes2012(b.ctx);
    ASSERT_EQ(notes.size(), 6);
    for (int i : {2, 3, 4, 5}) {
        EXPECT_EQ(notes[i].text, QStringList{"該当事項はありません。"}) << i;
    }
    EXPECT_EQ(NotesCsvLines(notes).mid(0, 2),
              (QStringList{"1,title,重要な会計方針",
                           "1,text,財務諸表の作成は、NPO法人会計基準（2010年7月20日 "
                           "2017年12月12日最終改正 NPO法人会計基準協議会）によっています。"}));
}

// Sixty typed policy lines push the notes onto at least two pages. Every text drawn on a page
// after the first must start below that page's page number box. The texts gathered from all pages
// must also include the headings and figures checked below.
TEST(Notes2012, PrintedPagesKeepClearOfThePageNumber) {
    SingleBooks b;
    NotesTyped typed = LoadNotesTyped(b.ctx);
    QStringList policies;
    for (int i = 1; i <= 60; ++i)
        policies << QStringLiteral("(%1) 会計方針の行").arg(i);
    typed.policies = policies.join('\n');
    SaveNotesTyped(b.ctx, typed);
    PrepareNotes2012Print(b.ctx, QStringLiteral("2024年04月01日～2025年03月31日"));
    EXPECT_EQ(b.ctx.hand.FormMode, kNotesPage);
    const ReportDocument doc = ComposeReport(b.ctx);
    ASSERT_GE(doc.pageCount(), 2);
    ASSERT_TRUE(doc.pageNumbers);
    QStringList texts;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const DrawOp number = PageNumberOp(doc.pageNumberLeft, p, doc.pageCount());
        for (const DrawOp& op : doc.pages[p].ops) {
            if (op.kind != DrawOp::Kind::Text)
                continue;
            texts << op.text;
            // text that goes on onto a later page starts below the page number
            if (p > 0) {
                EXPECT_GT(op.box.top(), number.box.bottom()) << op.text.toStdString();
            }
        }
    }
    for (const char* t : {"計 算 書 類 の 注 記", "2. 事業別損益の状況", "当期経常増減額",
                          "4. 固定資産の増減内訳", "什器備品", "19,500"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
}
