// The printed settlement documents: a document page's text flowed through its box over as many
// pages as it needs, the business report's texts and tables per business (the table going on
// under its head on a new page), the hand-over values from the stored documents, and the print
// command's pages 6 to 8. Measured with the fixed-pitch measurer.

#include "monthly_fixture.h"

#include "cli/cli.h"
#include "printing/core/compose.h"
#include "statements/core/document_print.h"
#include "statements/core/documents.h"
#include "statements/core/rtf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace sora;
using soratest::ReportBooks;
namespace acc = soratest::acc;

namespace {

// Built once by an immediately invoked lambda into a function-local static, so every Compose in
// this file shares one organisation name and period.
const Seti_r& Seti() {
    static const Seti_r s = [] {
        Seti_r x;
        x.OrgName1 = QStringLiteral("特定非営利活動法人 そらまめ");
        x.PeriodStart = 20240401;
        x.PeriodEnd = 20250331;
        return x;
    }();
    return s;
}

// The fixed today value keeps anything the composer prints from the current date stable between
// runs; the second option is passed as nullptr.
ReportDocument Compose(const HandOver& hand) {
    return ComposeReport(hand, Seti(), ComposeOptions{QDate(2025, 5, 1), nullptr});
}

// Keeps only the text ops, in drawing order, so an index such as first[1] means the second text
// drawn, not the second op of any kind.
QVector<DrawOp> Texts(const Page& page) {
    QVector<DrawOp> out;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Text)
            out << op;
    return out;
}

// A sentence of 60 full-width characters: more than one line of the document box.
QString LongLine(int n) {
    // The number is padded to two places with a full-width zero as the fill character, so 7 gives
    // the fill then 7, and 70 gives 70; every sentence therefore has the same length.
    return QStringLiteral("第%1項　当年度の特定非営利活動にかかわる事業は、法人格取得前に実施して"
                          "きた地域の子育て支援事業を継続した。")
        .arg(n, 2, 10, QChar(u'０'));
}

// FormMode carries the document's page number and PrintRichEdits holds its single text.
HandOver DocumentHand(int page, const RichText& text) {
    HandOver h;
    h.ReportFamily = QStringLiteral("決算");
    h.FormMode = page;
    h.PrintRichEdits = {text};
    return h;
}

// Each line gets its own dept, counting up from 8, and a numbered name, so rows can be told apart
// on the page. The first cell is long enough to wrap in its column, and the expenditure prints as
// 1,234,567.
ReportGrid Table(int rows) {
    ProjectTable t;
    t.kind = 1;
    for (int r = 0; r < rows; ++r) {
        ProjectLine l;
        l.kind = 1;
        l.dept = 8 + r;
        l.name = QStringLiteral("まちづくり推進事業%1").arg(r + 1);
        l.cells = {QStringLiteral("地域の清掃と花壇の手入れを月に二回行う"), QStringLiteral("毎月"),
                   QStringLiteral("市民会館"), QStringLiteral("12"), QStringLiteral("300")};
        l.expenditure = 1234567;
        t.lines << l;
    }
    return ProjectGrid(t);
}

} // namespace

// Pages 6 and 8 are composed from the same text, so both document pages must share the box and the
// flowing behaviour.
TEST(PrintDocuments, DocumentPageFlowsTheTextThroughItsBoxOverPages) {
    for (int pageNo : {6, 8}) {
        RichText text = RichTextFromPlain(QStringLiteral("確認書"));
        text.paragraphs[0].align = RichAlign::Center;
        QString all = QStringLiteral("確認書");
        // Seventy sentences, each wider than one line of the box, push the text over at least
        // three pages; all keeps the unwrapped text so the printed pieces can be compared with it.
        for (int i = 1; i <= 70; ++i) {
            text.paragraphs << RichTextFromPlain(LongLine(i)).paragraphs;
            all += LongLine(i);
        }
        const ReportDocument doc = Compose(DocumentHand(pageNo, text));
        ASSERT_GE(doc.pageCount(), 3) << pageNo;
        // Document pages are composed without page numbers, unlike the business report.
        EXPECT_FALSE(doc.pageNumbers);
        QString printed;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const QVector<DrawOp> ops = Texts(doc.pages[p]);
            ASSERT_FALSE(ops.isEmpty());
            // every page starts at the top of the box; nothing leaves the box
            EXPECT_EQ(ops.first().box.y(), 250) << pageNo << " page " << p;
            for (const DrawOp& op : ops) {
                EXPECT_GE(op.box.x(), 300);
                EXPECT_LE(op.box.x() + op.box.width(), 1859) << op.text.toStdString();
                EXPECT_GE(op.box.y(), 250);
                EXPECT_LE(op.box.y() + op.fontHeight, 2800);
                printed += op.text;
            }
        }
        EXPECT_EQ(printed, all); // wrapped, never lost
        // The centred title sits in the middle of the box; a long line wraps into two.
        const DrawOp* title = FindText(doc.pages[0], QStringLiteral("確認書"));
        ASSERT_NE(title, nullptr);
        // The title's centre must lie within 2 of the box's centre, (300 + 1859) / 2 = 1079 in
        // integer division.
        EXPECT_NEAR(title->box.x() + title->box.width() / 2, (300 + 1859) / 2, 2);
        // Text op 0 is the title, so ops 1 and 2 are the two pieces of the first sentence: a
        // strict prefix, then the rest, with nothing dropped or added.
        const QVector<DrawOp> first = Texts(doc.pages[0]);
        EXPECT_TRUE(LongLine(1).startsWith(first[1].text));
        EXPECT_LT(first[1].text.size(), LongLine(1).size());
        EXPECT_EQ(first[1].text + first[2].text, LongLine(1));
    }
    // Without a text: one empty page.
    HandOver empty = DocumentHand(6, RichText{});
    // pages.value(0) yields a default Page when there is none, so this check looks only at the
    // texts and does not assert the page count.
    EXPECT_TRUE(Texts(Compose(empty).pages.value(0)).isEmpty());
}

// Page 7 with two businesses, the second with an empty text; both texts and both short tables fit
// on a single page.
TEST(PrintDocuments, BusinessReportPrintsEachTextAndItsTable) {
    HandOver h;
    h.ReportFamily = QStringLiteral("決算");
    h.FormMode = 7;
    RichText text = RichTextFromPlain(QStringLiteral("令和６年度事業報告書\n事業の概要"));
    h.PrintRichEdits = {text, RichText{}};
    h.PrintGrids = {Table(2), Table(1)};
    const ReportDocument doc = Compose(h);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_TRUE(doc.pageNumbers);
    // The page numbers' left edge is 120, the same left offset the report's text starts at.
    EXPECT_EQ(doc.pageNumberLeft, 120);
    const Page& page = doc.pages[0];

    // The text from y 250 at the left offset; the table head 10 below it.
    const DrawOp* title = FindText(page, QStringLiteral("令和６年度事業報告書"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->box.topLeft(), QPoint(120, 250));
    const DrawOp* second = FindText(page, QStringLiteral("事業の概要"));
    ASSERT_NE(second, nullptr);
    // Only the table heads are drawn as filled rects here, one per business, so their tops locate
    // each table.
    QVector<int> heads;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Rect && op.fill)
            heads << op.box.y();
    ASSERT_EQ(heads.size(), 2);
    EXPECT_GT(heads[0], second->box.y() + second->fontHeight);
    // The head starts below the second text line's bottom, by no more than 20.
    EXPECT_LE(heads[0], second->box.y() + second->fontHeight + 20);
    // The head's texts: the two-line headers at +15 and +50, the others at +35.
    struct Head {
        const char* text;
        int dy;
        int column; // left edge
    };
    for (const Head& c :
         {Head{"定款の事業名", 35, 120}, Head{"事業内容", 35, 520}, Head{"従業者", 15, 1300},
          Head{"の人数", 50, 1300}, Head{"の範囲人数", 50, 1450}, Head{"支出額(円)", 35, 1650}}) {
        const DrawOp* op = FindText(page, QString::fromUtf8(c.text));
        ASSERT_NE(op, nullptr) << c.text;
        EXPECT_EQ(op->box.y(), heads[0] + c.dy) << c.text;
        EXPECT_GE(op->box.x(), c.column) << c.text;
    }
    // A row 110 below the head: the name and cells left at +5, the amounts right-aligned.
    const DrawOp* name = FindText(page, QStringLiteral("まちづくり推進事業1"));
    ASSERT_NE(name, nullptr);
    // The row's name sits at the first column's left edge plus 5 (125) and 115 below the head's
    // top, the head being 110 high.
    EXPECT_EQ(name->box.topLeft(), QPoint(125, heads[0] + 115));
    const DrawOp* amount = FindText(page, QStringLiteral("1,234,567"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->align, Align::Right);
    EXPECT_EQ(amount->box.y(), heads[0] + 135);
    // The amount's right edge is at most 1650 + 250 - 7 = 1893, inside its column.
    EXPECT_LE(amount->box.x() + amount->box.width(), 1650 + 250 - 7);
    // A cell longer than its column wraps inside it.
    int cellLines = 0;
    for (const DrawOp& op : Texts(page))
        if (op.box.y() > heads[0] && op.box.y() < heads[0] + 205 && op.box.x() == 525) {
            ++cellLines;
            EXPECT_LE(op.box.x() + op.box.width(), 520 + 350);
        }
    EXPECT_GE(cellLines, 2);
    // The second business has no text: its table comes 200 below the first table's end
    // (two rows of 95 and the 50 after the frame).
    EXPECT_EQ(heads[1], heads[0] + 110 + 2 * 95 + 50 + 200);
    // The frame's borders are thick.
    int thick = 0;
    // Vertical pen-3 lines that start at the head's top are the frame's left and right borders.
    for (const DrawOp& op : PageLines(page))
        if (op.pen == 3 && op.line.x1() == op.line.x2() && op.line.y1() == heads[0])
            ++thick;
    EXPECT_EQ(thick, 2);
}

// Forty rows cannot fit one page; the table goes on onto a second page and no more.
TEST(PrintDocuments, LongTableGoesOnUnderItsHeadOnTheNextPage) {
    HandOver h;
    h.ReportFamily = QStringLiteral("決算");
    h.FormMode = 7;
    h.PrintRichEdits = {RichTextFromPlain(QStringLiteral("事業報告書"))};
    h.PrintGrids = {Table(40)};
    const ReportDocument doc = Compose(h);
    ASSERT_EQ(doc.pageCount(), 2);
    int rows = 0;
    for (int p = 0; p < 2; ++p) {
        const Page& page = doc.pages[p];
        EXPECT_NE(FindText(page, QStringLiteral("定款の事業名")), nullptr) << p;
        for (const DrawOp& op : page.ops) {
            // An op's bottom is the lower end of a line, the box top plus the font height for a
            // text, or the box bottom for a rect; none may pass 2800.
            const int bottom = op.kind == DrawOp::Kind::Line
                                   ? std::max(op.line.y1(), op.line.y2())
                                   : op.box.y() + (op.kind == DrawOp::Kind::Text ? op.fontHeight
                                                                                 : op.box.height());
            EXPECT_LE(bottom, 2800) << p;
            // Only the row names start with this prefix, so the count is the number of rows
            // printed across both pages.
            if (op.kind == DrawOp::Kind::Text && op.text.startsWith(QStringLiteral("まちづくり")))
                ++rows;
        }
    }
    EXPECT_EQ(rows, 40);
    const DrawOp* head = nullptr;
    // The last filled rect on page 2 is its head, repeated on the continuation page.
    for (const DrawOp& op : doc.pages[1].ops)
        if (op.kind == DrawOp::Kind::Rect && op.fill)
            head = &op;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->box.y(), 280);
}

TEST(PrintDocuments, HandOverFromTheStoredDocuments) {
    ReportBooks b;
    // Books one entry between the wages and cash accounts; its 10,000 later appears as one
    // business line's expenditure.
    b.row(20240410, acc::Wages, acc::Cash, 10000, 8);
    SaveConfirmation(b.ctx, RichTextFromPlain(QStringLiteral("確認書\n以上")), {});
    PrepareDocumentPrint(b.ctx, 6);
    EXPECT_EQ(b.ctx.hand.ReportFamily, QStringLiteral("決算"));
    EXPECT_EQ(b.ctx.hand.FormMode, 6);
    ASSERT_EQ(b.ctx.hand.PrintRichEdits.size(), 1);
    EXPECT_EQ(b.ctx.hand.PrintRichEdits[0].plainText(), QStringLiteral("確認書\n以上"));
    // Nothing is saved for page 8 here, so its text comes from the submission letter template's
    // lines joined by newlines.
    PrepareDocumentPrint(b.ctx, 8);
    EXPECT_EQ(b.ctx.hand.PrintRichEdits[0].plainText(), SubmissionLetterTemplate().join('\n'));

    // The business report: every kind, or the one asked for; the grid carries the lines.
    PrepareDocumentPrint(b.ctx, 7);
    ASSERT_EQ(b.ctx.hand.PrintGrids.size(), 2);
    ASSERT_EQ(b.ctx.hand.PrintRichEdits.size(), 2);
    EXPECT_EQ(b.ctx.hand.PrintRichEdits[0].plainText(), BusinessReportTemplate().join('\n'));
    const ReportGrid& grid = b.ctx.hand.PrintGrids[0];
    EXPECT_EQ(grid.row(0), ProjectGridHeaders());
    QStringList names;
    // Row 0 holds the headers; each data row is read as its column 1 name, column 7 expenditure
    // and column 8 value.
    for (int r = 1; r < grid.rowCount(); ++r)
        names << grid.cell(r, 1) + QLatin1Char(' ') + grid.cell(r, 7) + QLatin1Char(' ') +
                     grid.cell(r, 8);
    EXPECT_EQ(names, (QStringList{"講座・研修事業 0 1,0,10", "地域支援事業 10,000 1,1,0"}));
    // Kind 2 narrows the hand-over to that kind's single grid.
    PrepareDocumentPrint(b.ctx, 7, 2);
    ASSERT_EQ(b.ctx.hand.PrintGrids.size(), 1);
    EXPECT_EQ(b.ctx.hand.PrintGrids[0].cell(1, 1), QStringLiteral("物品販売事業"));
    // An unknown kind and a page outside the document pages both throw std::invalid_argument.
    EXPECT_THROW(PrepareDocumentPrint(b.ctx, 7, 9), std::invalid_argument);
    EXPECT_THROW(PrepareDocumentPrint(b.ctx, 5), std::invalid_argument);
}

TEST(PrintDocuments, PrintCommandWritesTheDocumentPages) {
#ifndef SORAMAME_CLI_PRINTS
    // The test is skipped when the build does not define SORAMAME_CLI_PRINTS.
    GTEST_SKIP() << "this build's soramame-cli has no print command";
#endif
    QTemporaryDir dir;
    const QString home = dir.path();
    // Runs the CLI in process against the temporary home; stdout and stderr are joined into
    // outText when it is given, and the return code is passed back.
    auto run = [&](const QStringList& args, QString* outText = nullptr) {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int rc = RunCli(QStringList{"--home", home} + args, o, e, QDir::currentPath());
        o.flush();
        e.flush();
        if (outText)
            *outText = out + err;
        return rc;
    };
    QString text;
    ASSERT_EQ(run({"init", "--start", "20240401"}, &text), 0) << text.toStdString();
    const QString pdf = QDir(home).filePath("p.pdf");
    // The print command is part of the program (it renders through the page renderer).
    auto print = [&](const QStringList& args, QString* outText = nullptr) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SORAMAME_CLI),
                QStringList{"--home", home, "print", "settlement"} + args);
        p.waitForFinished(60000);
        if (outText)
            *outText = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    for (const QStringList& page :
         {QStringList{"--page", "6"}, QStringList{"--page", "7"},
          QStringList{"--page", "7", "--kind", "2"}, QStringList{"--page", "8"}}) {
        // The old file is removed first, so the header check can only read this run's output.
        QFile::remove(pdf);
        ASSERT_EQ(print(page + QStringList{"-o", pdf}, &text), 0)
            << page.join(' ').toStdString() << text.toStdString();
        EXPECT_TRUE(text.contains("1 page(s)")) << text.toStdString();
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // A written PDF starts with the %PDF- signature.
        EXPECT_TRUE(f.read(5) == "%PDF-");
    }
    // A kind on page 6, an unknown kind on page 7, and page 9 all end with exit code 2.
    EXPECT_EQ(print({"--page", "6", "--kind", "2", "-o", pdf}), 2);
    EXPECT_EQ(print({"--page", "7", "--kind", "9", "-o", pdf}), 2);
    EXPECT_EQ(print({"--page", "9", "-o", pdf}), 2);
}
