// Every printed layout composed on the fixture books, compared operation by operation (texts,
// boxes, fonts, lines, pens, the page numbers of the view and the carried amounts) with the pages
// kept under tests/data/print_pages. SORAMAME_WRITE_PAGES=1 writes the files anew instead.

#include "core/print_fixture.h"
#include "settlement_fixture.h"

#include "printing/core/compose.h"
#include "printing/core/pagesource.h"
#include "statements/core/settlement_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

using namespace sora;
using soratest::ReportBooks;
namespace acc = soratest::acc;
namespace dept = soratest::dept;

namespace {

// Renders one draw operation as one text line. Line and Rect cases return from inside the switch,
// while Text breaks out to the format below. The two-string arg() call fills %12 (face) and %13
// (text) in a single pass, so a face or text that contains "%1" is not substituted again.
QString OpLine(const DrawOp& op) {
    switch (op.kind) {
    case DrawOp::Kind::Line:
        return QStringLiteral("L %1 %2 %3 %4 pen %5")
            .arg(op.line.x1())
            .arg(op.line.y1())
            .arg(op.line.x2())
            .arg(op.line.y2())
            .arg(op.pen);
    case DrawOp::Kind::Rect:
        return QStringLiteral("R %1 %2 %3 %4 pen %5 fill %6")
            .arg(op.box.x())
            .arg(op.box.y())
            .arg(op.box.width())
            .arg(op.box.height())
            .arg(op.pen)
            .arg(int(op.fill));
    // Text falls out of the switch, so the final return serves it. Any kind not listed here would
    // get the same text format.
    case DrawOp::Kind::Text:
        break;
    }
    return QStringLiteral("T %1 %2 %3 %4 h %5 a %6 c %7 s %8%9%10 %11 [%12] %13")
        .arg(op.box.x())
        .arg(op.box.y())
        .arg(op.box.width())
        .arg(op.box.height())
        .arg(op.fontHeight)
        .arg(int(op.align))
        .arg(int(op.clipped))
        .arg(int(op.bold))
        .arg(int(op.italic))
        .arg(int(op.underline))
        .arg(op.colour)
        .arg(op.face, op.text);
}

// Header line that opens every dump: caption, page count, the page-number flag as 0 or 1, and the
// page-number left value.
QString Header(const QString& caption, int pages, bool numbers, int left) {
    return QStringLiteral("caption %1 pages %2 numbers %3 %4")
        .arg(caption)
        .arg(pages)
        .arg(int(numbers))
        .arg(left);
}

// Pages are numbered from 1 in the dump. Any paper size other than A4 is written as B5.
QString PageHeader(int p, const PageSetup& s) {
    return QStringLiteral("page %1 %2 %3")
        .arg(p + 1)
        .arg(s.paper == PaperSize::A4 ? QStringLiteral("A4") : QStringLiteral("B5"))
        .arg(s.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
}

// The document as the viewer and the printer draw it: each page's setup and operations, with the
// page number where the document asks for it.
QString Dump(const ReportDocument& doc) {
    // PageOpsForView gives each page's operations together with the page number, where the
    // document asks for one.
    QStringList out{Header(doc.caption, doc.pageCount(), doc.pageNumbers, doc.pageNumberLeft)};
    for (int p = 0; p < doc.pageCount(); ++p) {
        out << PageHeader(p, doc.pages[p].setup);
        for (const DrawOp& op : PageOpsForView(doc, p))
            out << OpLine(op);
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The same from a page source, every page composed on its own, the last one first.
QString Dump(PageSource& source) {
    // Count() runs before knownPages() is read, and its return value is not used.
    source.Count();
    const int count = source.knownPages();
    QVector<QStringList> pages(count);
    // Composing from the last page down checks that a page comes out the same without its
    // predecessors being composed first. Lines are still stored by index, so the output keeps page
    // order.
    for (int p = count - 1; p >= 0; --p) {
        const Page page = source.ComposePage(p);
        pages[p] << PageHeader(p, page.setup);
        for (const DrawOp& op : source.ViewOps(page, p))
            pages[p] << OpLine(op);
    }
    // The header is written in the same format as the whole-document dump, so both dumps can be
    // compared against the same kept file.
    QStringList out{Header(source.caption(), count, source.pageNumbers(), source.pageNumberLeft())};
    for (const QStringList& page : pages)
        out << page;
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The date comes from the fixture, so any printed date matches the kept pages on any day.
ComposeOptions Options() {
    ComposeOptions options;
    options.today = printfixture::Today();
    return options;
}

// A centred title followed by 60 long numbered paragraphs, so the text runs over several pages.
// Only mode 7 adds a grid: one header row split on commas, then 30 data rows.
HandOver Documents(int mode) {
    HandOver h;
    h.ReportFamily = QStringLiteral("決算");
    h.FormMode = mode;
    RichText text = RichTextFromPlain(QStringLiteral("事業報告書"));
    text.paragraphs[0].align = RichAlign::Center;
    for (int i = 1; i <= 60; ++i)
        text.paragraphs << RichTextFromPlain(
                               QStringLiteral("第%1項　当年度の事業は、地域の子育て支援事業を継続"
                                              "し、食材の寄附を受けて月に二回の食堂を開いた。")
                                   .arg(i))
                               .paragraphs;
    h.PrintRichEdits = {text};
    if (mode == 7) {
        ReportGrid g;
        g.appendRow(QStringLiteral("定款の事業名,事業内容,実施日時,実施場所,従業者の人数,"
                                   "受益対象者の範囲人数,支出額(円)")
                        .split(','));
        for (int r = 0; r < 30; ++r)
            g.appendRow({QStringLiteral("子ども食堂事業%1").arg(r + 1),
                         QStringLiteral("地域の子どもに食事を出す"), QStringLiteral("毎月"),
                         QStringLiteral("公民館"), QStringLiteral("12"), QStringLiteral("300"),
                         QStringLiteral("1,234,567")});
        h.PrintGrids = {g};
    }
    return h;
}

// Pairs a handover with its settings. Cases that give only a handover fall back to the fixture's
// settings.
struct Report {
    HandOver hand;
    Seti_r seti = printfixture::Seti();
};

struct Case {
    const char* name;
    std::function<Report()> report;
};

// A settlement statement of the settlement fixture's books.
Report Settlement(int page, int kind) {
    // Opening cash and net assets of 100000 each, then one fee receipt of 30000 and one travel
    // payment of 5000. Page 1 takes date text 1, and any other page takes date text 2.
    ReportBooks b;
    b.ctx.Seti.FiscalYear = 6;
    b.ctx.Seti.OrgName1 = QStringLiteral("特定非営利活動法人 そらまめ");
    b.opening(acc::Cash, 1, 100000);
    b.opening(acc::NetAssets, 1, 100000);
    b.row(20240410, acc::Cash, acc::Fees, 30000, dept::Fees);
    b.row(20240420, acc::Travel, acc::Cash, 5000, dept::Admin);
    PrepareSettlementPrint(b.ctx, page, kind, SettlementDateText(b.ctx.Seti, page == 1 ? 1 : 2));
    return {b.ctx.hand, b.ctx.Seti};
}

const std::vector<Case>& Cases() {
    using namespace printfixture;
    // Built once as a function-local static. Each case's report is built only when its lambda is
    // called.
    static const std::vector<Case> cases{
        {"ledger-50", [] { return Report{Ledger(50)}; }},
        {"ledger-44-month", [] { return Report{Ledger(44, 20240501)}; }},
        {"ledger-22", [] { return Report{Ledger(22)}; }},
        {"ledger-empty", [] { return Report{Ledger(0)}; }},
        {"slip-1", [] { return Report{Slip(1)}; }},
        {"slip-2", [] { return Report{Slip(2)}; }},
        {"slip-3", [] { return Report{Slip(3)}; }},
        {"journal-65", [] { return Report{Journal(65)}; }},
        {"journal-60", [] { return Report{Journal(60)}; }},
        {"journal-empty", [] { return Report{Journal(0)}; }},
        {"annual-list-30", [] { return Report{AnnualList(30)}; }},
        {"aggregation-8", [] { return Report{AggregationList(8)}; }},
        {"by-account-summary", [] { return Report{ByAccount(true, 45)}; }},
        {"by-account-list", [] { return Report{ByAccount(false, 45)}; }},
        {"trial-balance", [] { return Report{TrialBalance(40)}; }},
        {"monthly-bs", [] { return Report{Monthly(1, 60)}; }},
        {"monthly-is", [] { return Report{Monthly(2)}; }},
        {"document-6", [] { return Report{Documents(6)}; }},
        {"document-8", [] { return Report{Documents(8)}; }},
        {"business-report", [] { return Report{Documents(7)}; }},
        {"settlement-bs", [] { return Settlement(1, 99); }},
        {"settlement-is", [] { return Settlement(2, 1); }},
        {"cover",
         [] {
             ReportBooks b;
             b.ctx.Seti.OrgName1 = QStringLiteral("特定非営利活動法人 そらまめ会");
             PrepareCoverPrint(b.ctx, QStringLiteral("2025年03月31日現在"));
             return Report{b.ctx.hand, b.ctx.Seti};
         }},
    };
    return cases;
}

QString PagesFile(const char* name) {
    // One kept file per case name, for example "ledger-50" reads print_pages/ledger-50.txt.
    return QStringLiteral(SORAMAME_TEST_DATA "/print_pages/%1.txt").arg(QString::fromUtf8(name));
}

} // namespace

// Compares up to the longer list. value(i) gives an empty string past the end, so a missing or
// extra line fails at its own number. Both texts end in '\n', so each split ends with the same
// empty element. ASSERT stops at the first differing line.
void ExpectSame(const QString& now, const QStringList& kept, const char* name, const char* how) {
    const QStringList lines = now.split(QLatin1Char('\n'));
    // the first differing line names the place
    for (int i = 0; i < std::max(kept.size(), lines.size()); ++i)
        ASSERT_EQ(lines.value(i).toStdString(), kept.value(i).toStdString())
            << name << " (" << how << ") line " << i + 1;
}

TEST(PrintPages, EveryLayoutComposesTheKeptPagesWholeAndPageByPage) {
    // Any value of the variable, even an empty one, switches on write mode.
    const bool write = qEnvironmentVariableIsSet("SORAMAME_WRITE_PAGES");
    for (const Case& c : Cases()) {
        const Report r = c.report();
        const QString whole = Dump(ComposeReport(r.hand, r.seti, Options()));
        QFile file(PagesFile(c.name));
        // In write mode only the whole-document dump is written, and the page-by-page check is
        // skipped for that case.
        if (write) {
            QDir().mkpath(QStringLiteral(SORAMAME_TEST_DATA "/print_pages"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
            file.write(whole.toUtf8());
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        // The kept text is split the same way as the dumped text, so the trailing newline lines up
        // on both sides.
        const QStringList kept = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        ExpectSame(whole, kept, c.name, "whole");
        // A page source built from the same handover, settings and options must reproduce the kept
        // file page by page.
        PageSource source(r.hand, r.seti, Options());
        ExpectSame(Dump(source), kept, c.name, "page by page");
    }
}
