// The cover page of the settlement report: its texts and their places, the period in the era
// form (the fiscal period when no other period was handed over), the organisation lines as a
// right-aligned pair, and the state the settlement view shares with its pages.

#include "settlement_fixture.h"

#include "printing/core/compose.h"
#include "printing/core/layouts.h"
#include "statements/core/settlement_print.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace sora;
using soratest::ReportBooks;

namespace {

// Looks up the drawn text and records a failure when it is absent, but still returns a usable
// reference, so the position and font checks that follow run without dereferencing null.
const DrawOp& TextOp(const Page& page, const QString& text) {
    const DrawOp* op = FindText(page, text);
    EXPECT_NE(op, nullptr) << text.toStdString();
    // A function-local static outlives the call, so the reference handed back on a miss never
    // dangles; its default box and font fail the later comparisons instead.
    static const DrawOp none;
    return op ? *op : none;
}

} // namespace

// The cases sit on era boundaries: 20190430 is still 平成31, 20190501 is 令和01 (year zero-padded to
// two digits), 19890107 is 昭和64, and a zero date gives empty text.
TEST(SettlementCover, EraDates) {
    const struct {
        int date;
        const char* text;
    } cases[] = {
        {20240401, "令和06年04月01日"}, {20190430, "平成31年04月30日"},
        {20190501, "令和01年05月01日"}, {19890107, "昭和64年01月07日"},
        {20101231, "平成22年12月31日"}, {0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layouts::EraDateText(c.date), QString::fromUtf8(c.text)) << c.date;
}

TEST(SettlementCover, TextsAndPlacesWithTheFiscalPeriodByDefault) {
    ReportBooks b(20190401, 20200331);
    b.ctx.Seti.OrgName1 = QStringLiteral("特定非営利活動法人 そらまめ会");
    b.ctx.Seti.OrgName2 = QStringLiteral("理事長 山田太郎");
    b.ctx.hand.PrintPeriod = {};
    PrepareCoverPrint(b.ctx, QStringLiteral("2020年03月31日現在"));
    EXPECT_EQ(b.ctx.hand.ReportFamily, QStringLiteral("表紙"));
    EXPECT_EQ(b.ctx.hand.PrintPeriod.from, 20190401);
    EXPECT_EQ(b.ctx.hand.PrintPeriod.to, 20200331);

    const ReportDocument doc = ComposeReport(b.ctx);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_FALSE(doc.pageNumbers);
    const Page& page = doc.pages[0];
    EXPECT_FALSE(page.setup.landscape);
    // This fiscal period crosses an era change, so the start prints as 平成31 and the end as 令和02.
    const struct {
        QString text;
        int y, h;
    } texts[] = {
        {QStringLiteral("決 算 報 告 書"), 600, 120},
        {QStringLiteral("自　　　 平成31年04月01日"), 1100, 50},
        {QStringLiteral("至　　　 令和02年03月31日"), 1190, 50},
    };
    // Each title and period line is centred in a box from x 0 across 2100, the same width the
    // organisation lines' x is compared against below.
    for (const auto& t : texts) {
        const DrawOp& op = TextOp(page, t.text);
        EXPECT_EQ(op.box.y(), t.y) << t.text.toStdString();
        EXPECT_EQ(op.fontHeight, t.h) << t.text.toStdString();
        EXPECT_EQ(op.align, Align::Center) << t.text.toStdString();
        EXPECT_EQ(op.box.x(), 0);
        EXPECT_EQ(op.box.width(), 2100);
    }
    // the organisation lines share one left edge, right of the middle, at 1950 and 2050
    const DrawOp& org1 = TextOp(page, b.ctx.Seti.OrgName1);
    const DrawOp& org2 = TextOp(page, b.ctx.Seti.OrgName2);
    EXPECT_EQ(org1.box.y(), 1950);
    EXPECT_EQ(org2.box.y(), 2050);
    EXPECT_EQ(org1.box.x(), org2.box.x());
    EXPECT_GT(org1.box.x(), 1000);
    EXPECT_EQ(org1.fontHeight, 50);
}

// A period already handed over must survive PrepareCoverPrint unchanged rather than being replaced
// by the fiscal period.
TEST(SettlementCover, PeriodHandedOverIsKept) {
    ReportBooks b;
    b.ctx.hand.PrintPeriod = {20240501, 20240930};
    PrepareCoverPrint(b.ctx, QString());
    const ReportDocument doc = ComposeReport(b.ctx);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_NE(FindText(doc.pages[0], QStringLiteral("自　　　 令和06年05月01日")), nullptr);
    EXPECT_NE(FindText(doc.pages[0], QStringLiteral("至　　　 令和06年09月30日")), nullptr);

    // composed straight from the hand-over values with no period: the fiscal period
    b.ctx.hand.PrintPeriod = {};
    // ComposeReport is called without PrepareCoverPrint here, so the fiscal-period fallback must
    // also live in composing; these default books end on 令和07年03月31日.
    const ReportDocument fallback = ComposeReport(b.ctx);
    EXPECT_NE(FindText(fallback.pages[0], QStringLiteral("至　　　 令和07年03月31日")), nullptr);
}

// Notes are kept per kind: reading before the table exists gives empty text, the 70-character note
// is cut to kInventoryNoteLength, rewriting kind 1 replaces its row, so two 財産目録 rows remain.
TEST(SettlementCover, InventoryNoteKeptPerKind) {
    ReportBooks b;
    EXPECT_FALSE(b.ctx.books.db().hasTable(QStringLiteral("KessanTable")));
    EXPECT_EQ(ReadInventoryNote(b.ctx, 1), QString());
    WriteInventoryNote(b.ctx, 1, QStringLiteral("土地は寄贈によるもの"));
    WriteInventoryNote(b.ctx, 2, QString(70, QChar(u'あ')));
    WriteInventoryNote(b.ctx, 1, QStringLiteral("土地は寄贈による"));
    EXPECT_EQ(ReadInventoryNote(b.ctx, 1), QStringLiteral("土地は寄贈による"));
    EXPECT_EQ(ReadInventoryNote(b.ctx, 2), QString(kInventoryNoteLength, QChar(u'あ')));
    EXPECT_EQ(ReadInventoryNote(b.ctx, 3), QString());
    EXPECT_EQ(b.ctx.books.db().count(
                  QStringLiteral("SELECT 1 FROM KessanTable WHERE PageNo=4 AND Str1='財産目録'")),
              2);
}

// GTEST_SKIP returns from the test, so without the print command the process is never started.
TEST(SettlementCover, PrintedByTheCommandLine) {
#ifndef SORAMAME_CLI_PRINTS
    GTEST_SKIP() << "this build's soramame-cli has no print command";
#endif
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Runs the built command-line program as its own process against the temporary home, waiting
    // up to 60 seconds.
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(SORAMAME_CLI), QStringList{"--home", home.path()} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitCode();
    };
    ASSERT_EQ(run({"init", "--start", "20240401", "--org1", "そらまめ会"}), 0);
    const QString pdf = home.filePath(QStringLiteral("cover.pdf"));
    ASSERT_EQ(run({"print", "cover", "-o", pdf}), 0);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the PDF header is checked, not the page content.
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
}
