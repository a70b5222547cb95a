// The NPO activity statement: the account lines stored in the chart (defaults, the upgrade of
// older books), the single-column form line by line, the three-column form of an organisation
// with other business, unmapped accounts on their own line, and the cross-checks.

#include "npo2012_fixture.h"

#include "books/core/activity_lines.h"
#include "books/core/books.h"
#include "printing/core/compose.h"
#include "statements/core/activity2012.h"

#include <gtest/gtest.h>

using namespace sora;
using soratest::Find;
using soratest::Lines;
using soratest::ReportBooks;
using namespace soratest::npo;
namespace acc = soratest::acc;
namespace dept = soratest::dept;

namespace {

// Finds the first row whose caption matches and copies its three amount columns. A column the row
// leaves empty stays -1, so an empty cell and a zero can be told apart. When the caption is
// missing, EXPECT_GE records the failure and the i >= 0 guard keeps the loop from indexing the
// rows, so the result is all -1.
std::array<qint64, 3> Three(const StatementRows& rows, const QString& caption) {
    const int i = Find(rows, caption);
    EXPECT_GE(i, 0) << caption.toStdString();
    std::array<qint64, 3> out{-1, -1, -1};
    for (int c = 0; i >= 0 && c < 3; ++c)
        if (rows[i].amounts[size_t(c)])
            out[size_t(c)] = *rows[i].amounts[size_t(c)];
    return out;
}

} // namespace

// The same check runs three times: on the seeded chart, after the three columns are dropped, and
// after OpenBooks. It expects identical defaults each time, so LoadActivityLines must give the
// defaults even while the columns are missing.
TEST(Activity2012Lines, SeedChartDefaultsAndTheUpgradeOfOlderBooks) {
    ReportBooks b;
    struct Case {
        int account;
        int section;
        const char* caption;
    };
    // Only the first four accounts carry a caption of their own, and none sets the third field.
    // The cash account expects kActivityUnmapped, and interest paid falls under other costs.
    const Case cases[] = {
        {kEntrance, kActivityDues, "受取入会金"},
        {acc::Fees, kActivityDues, "受取会費"},
        {acc::Donations, kActivityDonations, "受取寄附金"},
        {kGrant, kActivityGrants, "受取補助金"},
        {acc::Sales, kActivityBusiness, ""},
        {acc::Wages, kActivityPersonnel, ""},
        {kDirectors, kActivityPersonnel, ""},
        {acc::Travel, kActivityOtherCosts, ""},
        {acc::Depreciation, kActivityOtherCosts, ""},
        {kDisposal, kActivityExtraCosts, ""},
        {acc::Gifts, kActivityExtraIncome, ""},
        {acc::Interest, kActivityOtherCosts, ""},
        {acc::OtherIncome, kActivityOtherIncome, ""},
        {kFromOther, kActivityTransfer, ""},
        {acc::Transfer, kActivityTransfer, ""},
        {acc::Cash, kActivityUnmapped, ""},
    };
    // Reloads the lines on every call, so each stage reads the books as they are then.
    // SCOPED_TRACE tags a failure with the stage and the account number.
    auto check = [&](const char* when) {
        const QHash<int, ActivityLine> lines = LoadActivityLines(b.ctx);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(when) + " account " + std::to_string(c.account));
            EXPECT_EQ(lines.value(c.account),
                      (ActivityLine{c.section, QString::fromUtf8(c.caption), false}));
        }
    };
    check("seeded");

    // older books: the columns go, the opening brings them back with the defaults
    for (const char* column : {"KatudoKubun", "KatudoName", "SeiyakuChk"})
        b.ctx.books.DropColumn(tables::Kamoku, QString::fromLatin1(column));
    check("without the columns");
    OpenBooks(b.ctx);
    check("upgraded");

    // a changed line survives the next opening; a new account without one gets its default
    SetActivityLine(b.ctx, acc::Fees, {kActivityDonations, QStringLiteral("正会員会費"), true});
    b.ctx.books.db().exec("UPDATE KamokuTable SET KatudoKubun=NULL WHERE Kamokuid=?1",
                          {acc::Wages});
    OpenBooks(b.ctx);
    const QHash<int, ActivityLine> lines = LoadActivityLines(b.ctx);
    EXPECT_EQ(lines.value(acc::Fees),
              (ActivityLine{kActivityDonations, QStringLiteral("正会員会費"), true}));
    EXPECT_EQ(lines.value(acc::Wages), (ActivityLine{kActivityPersonnel, QString(), false}));

    // A section number equal to kActivitySectionCount and a caption of 16 characters are both
    // refused with std::invalid_argument.
    EXPECT_THROW(SetActivityLine(b.ctx, acc::Fees, {kActivitySectionCount, QString(), false}),
                 std::invalid_argument);
    EXPECT_THROW(
        SetActivityLine(b.ctx, acc::Fees, {kActivityDues, QString(16, QChar(0x3042)), false}),
        std::invalid_argument);
}

TEST(Activity2012, SingleColumnFormLineByLine) {
    SingleBooks b;
    const Activity2012 a = ComputeActivity2012(b.ctx);
    EXPECT_FALSE(a.threeColumns);
    // Each expected line is the caption followed by four '|'-separated fields: the three amount
    // columns and the underline marks. Traced: 経常収益計 53,300 = 32,000 + 12,000 + 0 + 9,000 + 300;
    // 経常費用計 62,100 = 56,400 + 5,700; 53,300 - 62,100 = -8,800; the 1,500 gift gives -7,300; and
    // 90,000 - 7,300 = 82,700 carried forward.
    const QStringList expected{
        "Ⅰ 経常収益||||",
        "  1. 受取会費||||",
        "      受取入会金|2,000|||",
        "      受取会費|30,000|32,000||1",
        "  2. 受取寄附金||||",
        "      受取寄附金|12,000|12,000||1",
        "  3. 受取助成金等||0||",
        "  4. 事業収益||||",
        "      事業収入|9,000|9,000||1",
        "  5. その他収益||||",
        "      雑収入|300|300||13",
        "  経常収益計|||53,300|",
        "Ⅱ 経常費用||||",
        "  1. 事業費||||",
        "    (1) 人件費||||",
        "        給料手当|51,000|||1",
        "        人件費計|51,000|||",
        "    (2) その他経費||||",
        "        旅費交通費|5,000|||",
        "        支払利息|400|||1",
        "        その他経費計|5,400|||2",
        "        事業費計||56,400||",
        "  2. 管理費||||",
        "    (1) 人件費||||",
        "        給料手当|3,000|||1",
        "        人件費計|3,000|||",
        "    (2) その他経費||||",
        "        減価償却費|2,000|||",
        "        通信運搬費|700|||1",
        "        その他経費計|2,700|||2",
        "        管理費計||5,700||3",
        "  経常費用計|||62,100|",
        "      当期経常増減額|||-8,800|",
        "Ⅲ 経常外収益||||",
        "  1. 固定資産受贈益||1,500||3",
        "  経常外収益計|||1,500|",
        "Ⅳ 経常外費用||||",
        "  経常外費用計|||0|3",
        "      税引前当期正味財産増減額|||-7,300|",
        "      法人税、住民税及び事業税|||0|3",
        "      当期正味財産増減額|||-7,300|",
        "      前期繰越正味財産額|||90,000|3",
        "      次期繰越正味財産額|||82,700|",
    };
    EXPECT_EQ(Lines(a.rows), expected);
    // the checks hold: cash 83,200 and equipment 19,500 less the loan of 20,000
    EXPECT_EQ(a.balanceSheetNetProperty, 82700);
    // oldFormChange equals the statement's 当期正味財産増減額 of -7,300, and both differences come out
    // zero.
    EXPECT_EQ(a.oldFormChange, -7300);
    EXPECT_EQ(a.balanceSheetDifference, 0);
    EXPECT_EQ(a.oldFormDifference, 0);
}

// The first column holds the NPO activities, the second the other business and the third their
// total. 当期経常増減額 is 30,000 - 20,000 = 10,000 and 8,000 - 3,000 = 5,000. The transfer moves 1,000
// between the first two columns and nets to zero in the total. Carried forward: 50,000 + 11,000 =
// 61,000 and 5,000 + 4,000 = 9,000, together 70,000.
TEST(Activity2012, ThreeColumnsWithOtherBusiness) {
    OtherBusinessBooks b;
    const Activity2012 a = ComputeActivity2012(b.ctx);
    ASSERT_TRUE(a.threeColumns);
    struct Case {
        QString caption;
        std::array<qint64, 3> amounts;
    };
    const Case cases[] = {
        {"      受取会費", {30000, 0, 30000}},
        {"      事業収入", {0, 8000, 8000}},
        {"  経常収益計", {30000, 8000, 38000}},
        {"        給料手当", {20000, 0, 20000}},
        {"        事業費計", {20000, 0, 20000}},
        {"        管理費計", {0, 3000, 3000}},
        {"  経常費用計", {20000, 3000, 23000}},
        {"      当期経常増減額", {10000, 5000, 15000}},
        {"      経理区分振替額", {1000, -1000, 0}},
        {"      税引前当期正味財産増減額", {11000, 4000, 15000}},
        {"      当期正味財産増減額", {11000, 4000, 15000}},
        {"      前期繰越正味財産額", {50000, 5000, 55000}},
        {"      次期繰越正味財産額", {61000, 9000, 70000}},
    };
    // Three takes the first match, which for 給料手当 is the project wages. Slicing the rows from the
    // 管理費 heading makes the search find the management line instead. ASSERT_GT ensures the heading
    // was found before the slice is taken.
    for (const Case& c : cases)
        EXPECT_EQ(Three(a.rows, c.caption), c.amounts) << c.caption.toStdString();
    // the management wages sit under 管理費, not beside the project wages
    const int admin = Find(a.rows, "  2. 管理費");
    ASSERT_GT(admin, 0);
    EXPECT_EQ(Three(StatementRows(a.rows.mid(admin)), "        給料手当"),
              (std::array<qint64, 3>{0, 3000, 3000}));
    // The line just above 経常費用計 carries "123", an underline under all three columns.
    EXPECT_EQ(a.rows[Find(a.rows, "  経常費用計") - 1].underline, "123");
    EXPECT_EQ(a.balanceSheetDifference, 0);
    EXPECT_EQ(a.oldFormDifference, 0);
}

TEST(Activity2012, UnmappedAndBrokenLinesAreShownNotHidden) {
    SingleBooks b;
    // an account without a line and one with a line number no statement knows
    SetActivityLine(b.ctx, acc::Postage, {kActivityUnmapped, QString(), false});
    b.ctx.books.db().exec("UPDATE KamokuTable SET KatudoKubun=42 WHERE Kamokuid=?1",
                          {acc::OtherIncome});
    // Both lines land in 未分類 lines: 雑収入 under income as section 6, and 通信運搬費 under the management
    // costs. 管理費計 therefore drops from 5,700 to 5,000, while the carried-forward 82,700 is
    // unchanged, so no amount leaves the totals.
    Activity2012 a = ComputeActivity2012(b.ctx);
    const QStringList lines = Lines(a.rows);
    EXPECT_TRUE(lines.contains("  6. 未分類||||")) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains("      雑収入|300|300||13"));
    EXPECT_TRUE(lines.contains("  3. 未分類||||"));
    EXPECT_TRUE(lines.contains("        通信運搬費|700|||1"));
    EXPECT_TRUE(lines.contains("        未分類計||700||3"));
    EXPECT_EQ(soratest::AmountOf(a.rows, "        管理費計", 2), 5000);
    EXPECT_EQ(soratest::AmountOf(a.rows, "      次期繰越正味財産額", 3), 82700);
    // With a zero difference, the balance-sheet check line is left off the statement.
    EXPECT_EQ(Find(a.rows, kBalanceSheetCheckCaption), -1);

    // a posting outside the statement's accounts (the carried difference, category 18) moves
    // the balance sheet only: the difference is shown on the statement
    b.row(20241001, acc::CarriedOver, acc::Cash, 600);
    // The 600 posting moves the balance sheet but no statement account, so balanceSheetDifference
    // is 600 and the check line shows it in column 3. The old-form check line stays absent.
    a = ComputeActivity2012(b.ctx);
    EXPECT_EQ(a.balanceSheetDifference, 600);
    EXPECT_EQ(soratest::AmountOf(a.rows, kBalanceSheetCheckCaption, 3), 600);
    EXPECT_EQ(Find(a.rows, kOldFormCheckCaption), -1);
}

// For each form, the print is prepared with a period caption and composed, and its single page is
// searched for the column heads. The single-column form has one 金額 head; the three-column form has
// heads for its other-business and total columns. PrepareActivity2012Print sets the form mode to
// the activity page and puts the period caption first in the hand-over text.
TEST(Activity2012, PrintedWithTheColumnsOfItsForm) {
    struct Case {
        bool otherBusiness;
        QStringList heads;
    };
    const Case cases[] = {
        {false, {"金　　　　額"}},
        {true, {"その他の事業", "合計"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherBusiness);
        std::unique_ptr<ReportBooks> b;
        if (c.otherBusiness)
            b = std::make_unique<OtherBusinessBooks>();
        else
            b = std::make_unique<SingleBooks>();
        PrepareActivity2012Print(b->ctx, QStringLiteral("期間"));
        EXPECT_EQ(b->ctx.hand.FormMode, kActivity2012Page);
        EXPECT_TRUE(b->ctx.hand.HandOverText.startsWith(QStringLiteral("期間,")));
        const ReportDocument doc = ComposeReport(b->ctx);
        ASSERT_EQ(doc.pageCount(), 1);
        QStringList texts;
        for (const DrawOp& op : doc.pages[0].ops)
            if (op.kind == DrawOp::Kind::Text)
                texts << op.text;
        for (const QString& h : c.heads)
            EXPECT_TRUE(texts.contains(h)) << h.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("活 動 計 算 書")));
        EXPECT_TRUE(texts.contains(QStringLiteral("      次期繰越正味財産額")));
    }
}
