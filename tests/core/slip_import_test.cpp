// CSV import of slips: a good file becomes numbered slips exactly as the slip form stores them; a
// bad line rejects the whole file with its line number and nothing is stored.

#include "slip_fixture.h"

#include "slips/core/slipimport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <limits>

using namespace sora;
using soratest::JournalRow;
using soratest::SlipRows;

namespace {

const QByteArray kHeader = "slip,date,kind,dept,debit,credit,amount,description\n";

// Each test gets a fresh books fixture with its caches loaded, so the account and department
// numbers in the files resolve against the seeded chart.
struct Import : ::testing::Test {
    soratest::BooksFixture f;
    AppContext& ctx = f.ctx;
    void SetUp() override { f.loadCaches(); }

    // Every call writes to the same path and truncates it, so a test can import several files in
    // turn without leftovers from the last one. A failed open is only reported, and the path is
    // still returned.
    QString write(const QByteArray& content) {
        const QString path = f.dir.filePath(QStringLiteral("slips.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
};

// One slip is stored first, so the imported slips must number on from it: with `before` = n, slips
// A, B and 7 take n+1, n+2 and n+3 in file order. The label "7" is not the stored number.
TEST_F(Import, GoodFileBecomesNumberedSlips) {
    const int before = soratest::StoreTransferSlip(ctx, 20240401, {{2, 1, 1}});
    const int dept = ctx.cache.departments.first().Bumonid;
    // Starts with a UTF-8 byte-order mark and uses CRLF endings. It has a quoted amount with a
    // thousands separator, a quoted description with doubled quotes and a comma, a second line of
    // slip A with no department, and a blank line. It ends with a kind 2 slip that has no debit
    // and a kind 3 slip.
    const QByteArray csv = "\xEF\xBB\xBF" + kHeader + "A,20240405,1," + QByteArray::number(dept) +
                           ",12,2,\"12,000\",\"会費 \"\"4月分\"\", 前納\"\r\n"
                           "A,20240405,1,,5,2,500,\r\n"
                           "\r\n"
                           "B,20240406,2,,,12,3000,入金\r\n"
                           "7,20240407,3,0,12,1,800,出金\r\n";
    // Four rows come from three slips: A has two lines, and B and 7 have one each. The blank line
    // counts as neither a row nor a slip.
    const ImportResult r = ImportSlipsCsv(ctx, write(csv));
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(r.slips, 3);
    EXPECT_EQ(r.rows, 4);
    EXPECT_EQ(r.firstSlip, before + 1);
    EXPECT_EQ(r.lastSlip, before + 3);

    // The quoted "12,000" is stored as 12000 on both sides. The given department is stored in both
    // department columns, and the debit category comes from the chart's record of account 12.
    const QVector<JournalRow> a = SlipRows(ctx, before + 1);
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].Tekiyou, QStringLiteral("会費 \"4月分\", 前納"));
    EXPECT_EQ(a[0].Kari, 12000);
    EXPECT_EQ(a[0].Kasi, 12000);
    EXPECT_EQ(a[0].Bumonid, dept);
    EXPECT_EQ(a[0].Bumonid1, dept);
    EXPECT_EQ(a[0].KariBun, FindAccount(ctx, 12)->KamokuBun);
    EXPECT_EQ(a[1].GyoNo, 2);
    EXPECT_EQ(a[1].FurikaeBetu, kSlipTransfer);

    // Kind 2 (a receipt) fills the missing debit with cash. Kind 3 stores cash as the credit and
    // keeps the slip's own date.
    const JournalRow b = SlipRows(ctx, before + 2)[0];
    EXPECT_EQ(b.Kariid, kCashAccount);
    EXPECT_EQ(b.Kasiid, 12);
    EXPECT_EQ(b.FurikaeBetu, kSlipCashReceipt);
    const JournalRow c = SlipRows(ctx, before + 3)[0];
    EXPECT_EQ(c.Kariid, 12);
    EXPECT_EQ(c.Kasiid, kCashAccount);
    EXPECT_EQ(c.Hizuke, 20240407);

    // The next fresh number is n+4, so the imported numbers are taken in the journal and will not
    // be handed out again.
    SlipLines lines;
    EXPECT_EQ(NewSlip(ctx, lines), before + 4);
}

// With the period ending 20250331, 20250630 is still accepted, while 20250701 is out of range (see
// the rejection cases). So the range runs to the last day of the third month after the period
// ends.
TEST_F(Import, LastDayOfTheNextPeriodsThreeMonthsIsInRange) {
    // The period ends on 31 March; the next period's June runs to the 30th.
    ASSERT_EQ(ctx.Seti.PeriodEnd, 20250331);
    const ImportResult r = ImportSlipsCsv(ctx, write(kHeader + "A,20250630,1,,12,2,100,june\n"));
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(SlipRows(ctx, r.firstSlip).at(0).Hizuke, 20250630);
}

TEST_F(Import, BadLineRejectsTheWholeFile) {
    // Two good slips first, so that the rejection has to undo stored slips.
    const QByteArray good = kHeader + "A,20240405,1,,12,2,100,a\n"
                                      "B,20240406,1,,12,2,200,b\n";
    // A single NUL byte, spliced into a description, a slip label and the header to check that
    // control characters are rejected wherever they appear.
    const QByteArray nul(1, '\0');
    QByteArray eleven;
    for (int i = 0; i < 11; ++i)
        eleven += "C,20240407,1,,12,2,1,x\n";
    struct Case {
        QByteArray content;
        int line;
        const char* reason;
    };
    // Reasons are matched as substrings, so some cases give only part of the message. Other cases
    // reuse a slip label with another date or kind, or return to slip A after B; these check that
    // one slip's lines agree and follow each other. The 14-digit amount is one digit over what the
    // amount parser takes.
    const Case cases[] = {
        {good + "C,20240407,1,,999,2,100,\n", 4, "科目 999 がありません"},
        {good + "C,20240407,1,,12,12,100,\n", 4, "貸借が同じです"},
        {good + "C,20240407,2,,,1,100,\n", 4, "現金は選択できません"},
        {good + "C,20240407,2,,5,12,100,\n", 4, "入金伝票の借方は現金です"},
        {good + "C,20240407,4,,12,2,100,\n", 4, "伝票種別 4 が正しくありません"},
        {good + "C,20240407,1,99,12,2,100,\n", 4, "部門 99 がありません"},
        {good + "C,20240407,1,,12,2,-100,\n", 4, "金額 -100 が正しくありません"},
        {good + "C,20240407,1,,12,2,10000000000000,\n", 4, "が正しくありません"},
        {good + "C,20240431,1,,12,2,100,\n", 4, "日付 20240431 が正しくありません"},
        {good + "C,20250701,1,,12,2,100,\n", 4, "範囲外"},
        {good + "B,20240407,1,,12,2,100,\n", 4, "同じ伝票の日付が違います"},
        {good + "B,20240406,3,,12,,100,\n", 4, "同じ伝票の種別が違います"},
        {good + "A,20240405,1,,12,2,100,\n", 4, "伝票 A の行が続いていません"},
        {good + "C,20240407,1,,12,2,100\n", 4, "列の数が 7 です"},
        {good + "C,20240407,1,,12,2,100,\"open\n", 4, "引用符が閉じていません"},
        {good + "C,20240407,1,,12,2,100," + QByteArray(61, 'x') + "\n", 4, "摘要が長すぎます"},
        {good + "C,20240407,1,,12,2,100,お祝い\xF0\x9F\x8E\x89\n", 4, "摘要に使えない文字「🎉」"},
        {good + "C,20240407,1,,12,2,100,\xFF\xFE\n", 4, "UTF-8"},
        {good + eleven, 14, "10行までです"},
        // Line breaks and other control characters would break the journal's lists and
        // printouts (and NUL would cut this very message).
        {good + "C,20240407,1,,12,2,100,\"two\nlines\"\n", 4, "摘要に改行や制御文字（U+000A）"},
        {good + "C,20240407,1,,12,2,100,a\rb\n", 4, "摘要に改行や制御文字（U+000D）"},
        {good + "C,20240407,1,,12,2,100,a" + nul + "b\n", 4, "摘要に改行や制御文字（U+0000）"},
        {good + "C,20240407,1,,12,2,100,a\x7F\n", 4, "（U+007F）"},
        {good + "C,20240407,1,,12,2,100,a\xC2\x85\n", 4, "（U+0085）"},
        {good + "C,20240407,1,,12,2,100,a\xE2\x80\xA8\n", 4, "（U+2028）"},
        {good + "C" + nul + ",20240407,1,,12,2,100,\n", 4, "slip の欄に改行や制御文字"},
        {"slip,date,kind,dept,debit,credit,amount,desc" + nul + "\n", 1,
         "8列目に改行や制御文字（U+0000）"},
        {"slip,date,kind,dept,debit,credit,amount\n", 1, "列 description がありません"},
        {"", 1, "見出し行がありません"},
    };
    // Counted once. The journal is never changed by a case, so every rejection must leave exactly
    // this many rows.
    const int rowsBefore = static_cast<int>(soratest::Journal(ctx).size());
    for (const Case& c : cases) {
        const ImportResult r = ImportSlipsCsv(ctx, write(c.content));
        EXPECT_FALSE(r.ok) << c.reason;
        EXPECT_EQ(r.line, c.line) << c.reason << " / " << r.message().toStdString();
        EXPECT_TRUE(r.reason.contains(QString::fromUtf8(c.reason)))
            << c.reason << " / " << r.message().toStdString();
        EXPECT_EQ(soratest::Journal(ctx).size(), rowsBefore) << c.reason;
    }
    // After all the rejections, the good part alone imports with an empty message and adds exactly
    // its two rows.
    EXPECT_EQ(ImportSlipsCsv(ctx, write(good)).message(), QString());
    EXPECT_EQ(soratest::Journal(ctx).size(), rowsBefore + 2);
}

// A tab around an amount is trimmed, so "\t100\t" reads as 100. A tab in a description becomes a
// space, and a leading tab becomes a leading space that is kept.
TEST_F(Import, TabsAreReadAsBlanks) {
    const ImportResult r =
        ImportSlipsCsv(ctx, write(kHeader + "A,20240405,1,,12,2,\t100\t,\"会費\t4月分\"\n"
                                            "B,20240405,1,,12,2,100,\t前納\n"));
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    const QVector<JournalRow> rows = soratest::Journal(ctx);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Tekiyou, QStringLiteral("会費 4月分"));
    EXPECT_EQ(rows[0].Kari, 100);
    EXPECT_EQ(rows[1].Tekiyou, QStringLiteral(" 前納"));
}

// Every sum the books compute adds up journal amounts and opening balances: a file that would
// take them past 64-bit yen is refused at the line that does, whatever accounts and days it
// uses, and the books stay readable.
TEST_F(Import, AmountsBeyondWhatTheBooksCanSumRejectTheFile) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    soratest::StoreTransferSlip(ctx, 20240401, {{12, 2, kMax - 2000}, {5, 2, 1000}});
    struct Case {
        QByteArray lines;
        int line; // 0: stored
    };
    const Case cases[] = {
        {"A,20240405,1,,12,2,600,a\nA,20240405,1,,12,2,\"1,000\",b\n", 3},
        // another account, another day: the trial balance adds them all the same
        {"A,20240405,1,,12,2,600,a\nB,20250101,3,,5,,401,b\n", 3},
        {"A,20240405,1,,12,2,999,a\nB,20250101,2,,,5,2,b\n", 3},
        {"A,20240405,1,,12,2,999,a\nB,20250101,2,,,5,1,b\nC,20250101,2,,,5,0,c\n", 0},
        {"A,20240405,1,,12,2,1,a\n", 2}, // nothing is left once the last file took it all
        {"A,20240405,1,,12,2,0,a\n", 0},
    };
    for (const Case& c : cases) {
        const qsizetype before = soratest::Journal(ctx).size();
        const ImportResult r = ImportSlipsCsv(ctx, write(kHeader + c.lines));
        EXPECT_EQ(r.ok, c.line == 0) << c.lines.constData() << r.message().toStdString();
        EXPECT_EQ(r.line, c.line) << c.lines.constData();
        if (c.line > 0) {
            // The reason names the limit: the largest 64-bit value, grouped by thousands, in yen.
            EXPECT_TRUE(r.reason.contains(QStringLiteral("9,223,372,036,854,775,807円")))
                << r.message().toStdString();
            EXPECT_EQ(soratest::Journal(ctx).size(), before);
        }
    }
    // Opening balances and rows of negative amounts (typed into the ledger) count by their
    // size: a balance adds their sizes all the same.
    ctx.books.ExecSql(QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_2=?1 WHERE Kamokuid=?2"),
                      {-600, 25});
    // Reloads the accounts so the importer sees the opening balance of -600 just written.
    LoadAccounts(ctx);
    ctx.books.ExecSql(QStringLiteral(
        "INSERT INTO SiwakeTable (DenNo, Hizuke, Bumonid, Bumonid1, KariBun, Kariid, KasiBun, "
        "Kasiid, Kari_KingakuC, Kasi_KingakuC, FurikaeBetu, GyoNo, DelChk, PASSWORDCHK, Tekiyou) "
        "VALUES (0, 20240402, 0, 0, 1, 2, 16, 77, -400, -400, 0, 0, 0, 0, '')"));
    ctx.books.ExecSql(QStringLiteral("DELETE FROM SiwakeTable WHERE PASSWORDCHK=0 AND "
                                     "Kari_KingakuC BETWEEN 0 AND ?1"),
                      {1000000});
    EXPECT_EQ(ImportSlipsCsv(ctx, write(kHeader + "A,20240405,1,,12,2,1001,a\n")).line, 2);
    EXPECT_TRUE(ImportSlipsCsv(ctx, write(kHeader + "A,20240405,1,,12,2,1000,a\n")).ok);
}

TEST_F(Import, StoreFailureStoresNothing) {
    // The trigger aborts the insert of the third slip's row, so the books fail after two slips
    // have already been written.
    ctx.books.db().exec(
        QStringLiteral("CREATE TRIGGER \"SiwakeTable\".fail_third BEFORE INSERT ON SiwakeTable "
                       "WHEN NEW.Tekiyou='third' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const ImportResult r = ImportSlipsCsv(ctx, write(kHeader + "A,20240405,1,,12,2,100,first\n"
                                                               "B,20240405,1,,12,2,100,second\n"
                                                               "C,20240405,1,,12,2,100,third\n"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.reason.contains(QStringLiteral("disk full")));
    EXPECT_EQ(r.line, 0) << "a failure of the books is not blamed on a line of the file";
    // The journal is empty, so the first two slips of the file were undone as well.
    EXPECT_TRUE(soratest::Journal(ctx).isEmpty());
}

TEST_F(Import, IndexesOfABigImportAreBuiltAgainOrKept) {
    // Lists the index names in the journal table's schema, sorted, so two lists can be compared as
    // they stand.
    auto indexes = [this] {
        QStringList names;
        sora::Statement st = ctx.books.db().prepare(QStringLiteral(
            "SELECT name FROM \"SiwakeTable\".sqlite_master WHERE type='index' ORDER BY name"));
        while (st.step())
            names << st.text(0);
        return names;
    };
    const QStringList before = indexes();
    ASSERT_FALSE(before.isEmpty());
    // Both imports pass 0 as the third argument. Whether a file is stored or rejected, the set of
    // index names must come out unchanged.
    ImportResult r = ImportSlipsCsv(
        ctx, write(kHeader + "A,20240405,1,,12,2,100,a\nB,20240405,1,,12,2,9,b\n"), 0);
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(indexes(), before);
    r = ImportSlipsCsv(ctx, write(kHeader + "C,20240405,1,,12,2,100,a\nD,20240405,1,,999,2,9,b\n"),
                       0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(indexes(), before) << "a rejected file leaves the indexes in place";
    // Only the two rows of the first file remain. The rejected file (account 999 on its second
    // slip) adds none.
    EXPECT_EQ(soratest::Journal(ctx).size(), 2);
}

} // namespace
