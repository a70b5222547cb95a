// CSV import of slips: a good file becomes numbered slips exactly as the slip form stores them; a
// bad line rejects the whole file with its line number and nothing is stored.

#include "slip_fixture.h"

#include "slips/core/slipimport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace sora;
using soratest::JournalRow;
using soratest::SlipRows;

namespace {

const QByteArray kHeader = "slip,date,kind,dept,debit,credit,amount,description\n";

struct Import : ::testing::Test {
    soratest::BooksFixture f;
    AppContext& ctx = f.ctx;
    void SetUp() override { f.loadCaches(); }

    QString write(const QByteArray& content) {
        const QString path = f.dir.filePath(QStringLiteral("slips.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
};

TEST_F(Import, GoodFileBecomesNumberedSlips) {
    const int before = soratest::StoreTransferSlip(ctx, 20240401, {{2, 1, 1}});
    const int dept = ctx.cache.departments.first().Bumonid;
    const QByteArray csv = "\xEF\xBB\xBF" + kHeader + "A,20240405,1," + QByteArray::number(dept) +
                           ",12,2,\"12,000\",\"会費 \"\"4月分\"\", 前納\"\r\n"
                           "A,20240405,1,,5,2,500,\r\n"
                           "\r\n"
                           "B,20240406,2,,,12,3000,入金\r\n"
                           "7,20240407,3,0,12,1,800,出金\r\n";
    const ImportResult r = ImportSlipsCsv(ctx, write(csv));
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(r.slips, 3);
    EXPECT_EQ(r.rows, 4);
    EXPECT_EQ(r.firstSlip, before + 1);
    EXPECT_EQ(r.lastSlip, before + 3);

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

    const JournalRow b = SlipRows(ctx, before + 2)[0];
    EXPECT_EQ(b.Kariid, kCashAccount);
    EXPECT_EQ(b.Kasiid, 12);
    EXPECT_EQ(b.FurikaeBetu, kSlipCashReceipt);
    const JournalRow c = SlipRows(ctx, before + 3)[0];
    EXPECT_EQ(c.Kariid, 12);
    EXPECT_EQ(c.Kasiid, kCashAccount);
    EXPECT_EQ(c.Hizuke, 20240407);

    SlipLines lines;
    EXPECT_EQ(NewSlip(ctx, lines), before + 4);
}

TEST_F(Import, BadLineRejectsTheWholeFile) {
    // Two good slips first, so that the rejection has to undo stored slips.
    const QByteArray good = kHeader + "A,20240405,1,,12,2,100,a\n"
                                      "B,20240406,1,,12,2,200,b\n";
    QByteArray eleven;
    for (int i = 0; i < 11; ++i)
        eleven += "C,20240407,1,,12,2,1,x\n";
    struct Case {
        QByteArray content;
        int line;
        const char* reason;
    };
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
        {"slip,date,kind,dept,debit,credit,amount\n", 1, "列 description がありません"},
        {"", 1, "見出し行がありません"},
    };
    const int rowsBefore = static_cast<int>(soratest::Journal(ctx).size());
    for (const Case& c : cases) {
        const ImportResult r = ImportSlipsCsv(ctx, write(c.content));
        EXPECT_FALSE(r.ok) << c.reason;
        EXPECT_EQ(r.line, c.line) << c.reason << " / " << r.message().toStdString();
        EXPECT_TRUE(r.reason.contains(QString::fromUtf8(c.reason)))
            << c.reason << " / " << r.message().toStdString();
        EXPECT_EQ(soratest::Journal(ctx).size(), rowsBefore) << c.reason;
    }
    EXPECT_EQ(ImportSlipsCsv(ctx, write(good)).message(), QString());
    EXPECT_EQ(soratest::Journal(ctx).size(), rowsBefore + 2);
}

TEST_F(Import, StoreFailureStoresNothing) {
    ctx.books.db().exec(
        QStringLiteral("CREATE TRIGGER \"SiwakeTable\".fail_third BEFORE INSERT ON SiwakeTable "
                       "WHEN NEW.Tekiyou='third' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const ImportResult r = ImportSlipsCsv(ctx, write(kHeader + "A,20240405,1,,12,2,100,first\n"
                                                               "B,20240405,1,,12,2,100,second\n"
                                                               "C,20240405,1,,12,2,100,third\n"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.reason.contains(QStringLiteral("disk full")));
    EXPECT_TRUE(soratest::Journal(ctx).isEmpty());
}

TEST_F(Import, IndexesOfABigImportAreBuiltAgainOrKept) {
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
    ImportResult r = ImportSlipsCsv(
        ctx, write(kHeader + "A,20240405,1,,12,2,100,a\nB,20240405,1,,12,2,9,b\n"), 0);
    ASSERT_TRUE(r.ok) << r.message().toStdString();
    EXPECT_EQ(indexes(), before);
    r = ImportSlipsCsv(ctx, write(kHeader + "C,20240405,1,,12,2,100,a\nD,20240405,1,,999,2,9,b\n"),
                       0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(indexes(), before) << "a rejected file leaves the indexes in place";
    EXPECT_EQ(soratest::Journal(ctx).size(), 2);
}

} // namespace
