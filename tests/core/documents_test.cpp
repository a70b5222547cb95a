// The document pages' storage in KessanTable, the business report's project tables and their
// expenditure, and the settlement-text command.

#include "monthly_fixture.h"

#include "books/core/ini.h"
#include "books/core/textfile.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "statements/core/documents.h"
#include "statements/core/rtf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace sora;
using soratest::ReportBooks;
namespace acc = soratest::acc;

namespace {

RichText Styled(const QString& text, RichAlign align = RichAlign::Left) {
    RichText doc = RichTextFromPlain(text, QStringLiteral("ＭＳ 明朝"), 24);
    for (RichParagraph& p : doc.paragraphs) {
        p.align = align;
        p.runs.first().bold = true;
    }
    return doc;
}

qint64 Rows(ReportBooks& b, const QString& where, const QVariantList& params = {}) {
    return b.ctx.books.db().count(QStringLiteral("SELECT * FROM KessanTable WHERE ") + where,
                                  params);
}

QStringList LineSummary(const ProjectTable& t) {
    QStringList out;
    for (const ProjectLine& l : t.lines)
        out << QStringLiteral("%1 %2 %3").arg(l.key(), l.name).arg(l.expenditure);
    return out;
}

} // namespace

TEST(Documents, ConfirmationAndLetterStartFromTheirTemplatesAndKeepWhatIsSaved) {
    ReportBooks b;
    WriteIniValues(b.ctx.path(files::Haset), QStringLiteral("確認書"),
                   {{QStringLiteral("フォント名"), QStringLiteral("ＭＳ 明朝")},
                    {QStringLiteral("フォントサイズ"), QStringLiteral("12")}});
    ASSERT_FALSE(b.ctx.books.tablePresent(tables::Kessan));

    // First use: the templates, in the font of "Haset.ini"; reading creates nothing.
    DocumentText confirmation = LoadConfirmation(b.ctx);
    EXPECT_FALSE(confirmation.stored);
    EXPECT_EQ(confirmation.text.plainText(), ConfirmationTemplate().join('\n'));
    EXPECT_EQ(confirmation.text.paragraphs[0].runs[0].face, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(confirmation.text.paragraphs[0].runs[0].halfPoints, 24);
    EXPECT_EQ(confirmation.text.paragraphs[12].text(),
              QStringLiteral("        　 監査役　　　　　　　　○ ○○○○○○○○○"));
    const DocumentText letter = LoadSubmissionLetter(b.ctx);
    EXPECT_EQ(letter.text.plainText(), SubmissionLetterTemplate().join('\n'));
    EXPECT_EQ(letter.text.paragraphs.size(), 26);
    EXPECT_FALSE(b.ctx.books.tablePresent(tables::Kessan));

    // Saving creates the table and one row per page; saving again updates that row.
    SaveConfirmation(b.ctx, Styled(QStringLiteral("確認書\n以上"), RichAlign::Center),
                     {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("14")});
    SaveConfirmation(b.ctx, Styled(QStringLiteral("確認書\n以上のとおり"), RichAlign::Center),
                     {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("14")});
    SaveSubmissionLetter(b.ctx, Styled(QStringLiteral("提出書本文")));
    EXPECT_EQ(Rows(b, "PageNo=6 AND ControlNo=0 AND Str1='確認書' AND Str2='ＭＳ ゴシック,14'"), 1);
    EXPECT_EQ(Rows(b, "PageNo=8 AND ControlNo=0 AND Str1='提出書' AND Str2 IS NULL"), 1);
    EXPECT_EQ(Rows(b, "1"), 2);

    confirmation = LoadConfirmation(b.ctx);
    EXPECT_TRUE(confirmation.stored);
    EXPECT_EQ(confirmation.text, Styled(QStringLiteral("確認書\n以上のとおり"), RichAlign::Center));
    EXPECT_EQ(confirmation.font.face, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(confirmation.font.size, QStringLiteral("14"));
    EXPECT_EQ(LoadSubmissionLetter(b.ctx).text, Styled(QStringLiteral("提出書本文")));
    // The stored bytes are the control's RTF.
    const QByteArray rtf = StoredDocumentRtf(b.ctx, kConfirmationPage, 0);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg932")) << rtf.toStdString();
}

TEST(Documents, SubmissionLetterStartsFromTheFileOfTheDataFolder) {
    ReportBooks b;
    // "提出書.rtf" as the old control saved it (any spelling of the name's case would do).
    QFile file(QDir(b.ctx.appDir()).filePath(QStringLiteral("提出書.rtf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 "
        "\\'96\\'be\\'92\\'a9;}}\\pard\\qc\\f0\\fs28 \\'92\\'6d\\'8e\\'96\\'81\\'40\\'93\\'61"
        "\\par\\pard\\fs20 \\'8b\\'4c\\par}");
    file.close();
    DocumentText letter = LoadSubmissionLetter(b.ctx);
    EXPECT_FALSE(letter.stored);
    ASSERT_EQ(letter.text.paragraphs.size(), 2);
    EXPECT_EQ(letter.text.plainText(), QStringLiteral("知事　殿\n記"));
    EXPECT_EQ(letter.text.paragraphs[0].align, RichAlign::Center);
    EXPECT_EQ(letter.text.paragraphs[0].runs[0].face, QStringLiteral("ＭＳ 明朝"));
    // A stored letter wins over the file; an empty stored one does not.
    SaveSubmissionLetter(b.ctx, RichText{});
    EXPECT_EQ(LoadSubmissionLetter(b.ctx).text.plainText(), QStringLiteral("知事　殿\n記"));
    SaveSubmissionLetter(b.ctx, Styled(QStringLiteral("保存した本文")));
    EXPECT_EQ(LoadSubmissionLetter(b.ctx).text.plainText(), QStringLiteral("保存した本文"));
}

TEST(Documents, ProjectExpenditureCoversGroupsAndSubtractsRefunds) {
    ReportBooks b;
    // Kind 1's projects, in the order of the department list: 10 講座・研修事業 alone, then
    // 8 まちづくり推進事業 and 9 子育て支援事業 under their sub-name 地域支援事業 (one line);
    // kind 2: 18 物品販売事業.
    b.row(20240410, acc::Wages, acc::Cash, 10000, 8);
    b.row(20240511, acc::Wages, acc::Cash, 5000, 9);
    b.row(20240612, acc::Cash, acc::Wages, 2000, 9); // a refund lowers the group
    b.row(20240713, acc::Wages, acc::Cash, 3000, 10);
    b.row(20240814, acc::Postage, acc::Bank, 700, 10);   // an administration cost counts too
    b.row(20240815, acc::Cash, acc::Sales, 50000, 10);   // income: neither side is a cost
    b.row(20240916, acc::Transfer, acc::Cash, 1000, 18); // category 17
    b.row(20241017, acc::Wages, acc::Cash, 400, 7);      // 管理費: no project
    b.row(20250401, acc::Wages, acc::Cash, 800, 8);      // after the period
    b.row(20241118, acc::Wages, acc::Cash, 99999, 8, 77);
    b.ctx.books.db().exec(QStringLiteral("UPDATE SiwakeTable SET DelChk=1 WHERE DenNo=77"));

    const BusinessReport report = LoadBusinessReport(b.ctx);
    ASSERT_EQ(report.tables.size(), 2);
    EXPECT_EQ(LineSummary(report.tables[0]),
              (QStringList{"1,0,10 講座・研修事業 3700", "1,1,0 地域支援事業 13000"}));
    EXPECT_EQ(LineSummary(report.tables[1]), (QStringList{"2,0,18 物品販売事業 1000"}));
    // The work table is a table of the temporary schema, not of the books.
    EXPECT_EQ(b.ctx.books.db().schemaOf(QStringLiteral("BusinessReportWork")),
              QStringLiteral("temp"));
}

TEST(Documents, EveryKindHasItsTableEvenWithoutProjects) {
    ReportBooks b;
    // Kind 1's projects moved to another sub-group: kind 1 has none, kind 2 still has one.
    b.ctx.books.db().exec(
        QStringLiteral("UPDATE BumonTable SET BumonSyukeySyu=6 WHERE Bumonid IN (8, 9, 10)"));
    b.loadCaches();
    b.row(20240916, acc::Wages, acc::Cash, 1500, 18);
    BusinessReport report = LoadBusinessReport(b.ctx);
    ASSERT_EQ(report.tables.size(), 2);
    EXPECT_EQ(report.tables[0].kind, 1);
    EXPECT_TRUE(report.tables[0].lines.isEmpty());
    EXPECT_EQ(report.tables[1].kind, 2);
    EXPECT_EQ(LineSummary(report.tables[1]), (QStringList{"2,0,18 物品販売事業 1500"}));

    // Kind 2's cells and text are stored under kind 2 and come back there.
    report.texts[1] = Styled(QStringLiteral("その他の事業"));
    report.tables[1].lines[0].cells = {"物販", "5月", "公民館", "3", "50"};
    SaveBusinessReport(b.ctx, report, false);
    EXPECT_EQ(Rows(b, "PageNo=7 AND BumonBetu=2 AND BumonSub=0 AND Bumonid=18 AND Str2='物販'"), 1);
    const BusinessReport again = LoadBusinessReport(b.ctx);
    EXPECT_EQ(again.texts[1], Styled(QStringLiteral("その他の事業")));
    EXPECT_EQ(again.tables[1].lines[0].cells, (QStringList{"物販", "5月", "公民館", "3", "50"}));
}

TEST(Documents, BusinessReportStoresTextsCellsAndSizesPerKind) {
    ReportBooks b;
    BusinessReport report = LoadBusinessReport(b.ctx);
    // First use: the template in the first text, the others empty, no cells.
    EXPECT_FALSE(report.stored);
    ASSERT_EQ(report.texts.size(), 2);
    EXPECT_EQ(report.texts[0].plainText(), BusinessReportTemplate().join('\n'));
    EXPECT_TRUE(report.texts[1].isEmpty());
    EXPECT_EQ(report.tables[0].lines[0].cells, QStringList(5, QString()));

    report.texts[0] = Styled(QStringLiteral("令和６年度事業報告書\n本文"), RichAlign::Center);
    report.tables[0].lines[1].cells = {"講座", "毎月", "市民会館", "4", "120"};
    report.tables[0].rowHeights = QStringLiteral("40,30,30");
    report.tables[0].columnWidths = QStringLiteral("5,120,150,80,120,60,70,80,0");
    report.font = {QStringLiteral("ＭＳ 明朝"), QStringLiteral("12")};
    SaveBusinessReport(b.ctx, report, false);
    // One text row per kind, one row per project line.
    EXPECT_EQ(Rows(b, "PageNo=7 AND BumonBetu=0 AND Str1='事業報告書'"), 2);
    EXPECT_EQ(Rows(b, "PageNo=7 AND BumonBetu=0 AND ControlNo=1 AND Str2 IS NULL"), 1);
    EXPECT_EQ(Rows(b, "PageNo=7 AND BumonBetu>0 AND Str1='事業報告書'"), 3);
    EXPECT_EQ(ReadIni(b.ctx.path(files::Haset), QStringLiteral("事業報告書"),
                      QStringLiteral("フォント名")),
              QStringLiteral("ＭＳ 明朝"));

    // Saving again updates the rows; with resized rows and columns their sizes are kept too.
    report.tables[0].lines[0].cells[0] = QStringLiteral("まちづくり");
    SaveBusinessReport(b.ctx, report, true);
    EXPECT_EQ(Rows(b, "PageNo=7"), 5);
    const BusinessReport again = LoadBusinessReport(b.ctx);
    EXPECT_TRUE(again.stored);
    EXPECT_EQ(again.texts[0], report.texts[0]);
    EXPECT_EQ(again.tables[0].lines[0].cells[0], QStringLiteral("まちづくり"));
    EXPECT_EQ(again.tables[0].lines[1].cells,
              (QStringList{"講座", "毎月", "市民会館", "4", "120"}));
    EXPECT_EQ(again.tables[0].rowHeights, QStringLiteral("40,30,30"));
    EXPECT_EQ(again.tables[0].columnWidths, QStringLiteral("5,120,150,80,120,60,70,80,0"));
    EXPECT_EQ(again.font.face, QStringLiteral("ＭＳ 明朝"));
}

TEST(Documents, SettlementTextCommandGetsAndSetsAPagesRtf) {
    QTemporaryDir dir;
    const QString home = dir.path();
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
    const QString in = QDir(home).filePath("in.rtf");
    const QString outFile = QDir(home).filePath("out.rtf");
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset128 "
                           "\\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}\\uc1\\pard\\qc\\f0\\fs24 "
                           "\\'8e\\'96\\'8b\\'c6\\u8364?{\\*\\unknown x}\\par}";
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rtf);
    f.close();

    // Nothing stored: the starting text.
    ASSERT_EQ(run({"settlement-text", "--page", "7", "--get", outFile}, &text), 0)
        << text.toStdString();
    QFile got(outFile);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadRtf(got.readAll()).plainText(), BusinessReportTemplate().join('\n'));
    got.close();
    // Stored as it is and read back byte for byte, per page and kind.
    const QStringList pages[] = {{"--page", "6"}, {"--page", "7", "--kind", "2"}, {"--page", "8"}};
    for (const QStringList& page : pages) {
        ASSERT_EQ(run(QStringList{"settlement-text"} + page + QStringList{"--set", in}, &text), 0)
            << text.toStdString();
        ASSERT_EQ(run(QStringList{"settlement-text"} + page + QStringList{"--get", outFile}), 0);
        ASSERT_TRUE(got.open(QIODevice::ReadOnly));
        EXPECT_EQ(got.readAll(), rtf) << page.join(' ').toStdString();
        got.close();
    }
    EXPECT_EQ(run({"settlement-text", "--page", "5", "--get", outFile}), 2);
    EXPECT_EQ(run({"settlement-text", "--page", "6", "--kind", "2", "--get", outFile}), 2);
    EXPECT_EQ(run({"settlement-text", "--page", "7", "--kind", "9", "--get", outFile}), 2);
    EXPECT_EQ(run({"settlement-text", "--page", "6"}), 2);

    // The pages show what was stored; the confirmation's font comes from its text.
    ScriptedPrompter prompter;
    AppContext ctx(home, &prompter);
    CliOpenBooks(ctx);
    const DocumentText confirmation = LoadConfirmation(ctx);
    EXPECT_EQ(confirmation.font.face, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(confirmation.font.size, QStringLiteral("12"));
    EXPECT_EQ(confirmation.text.plainText(), QStringLiteral("事業€"));
    const BusinessReport report = LoadBusinessReport(ctx);
    EXPECT_EQ(report.texts[1].plainText(), QStringLiteral("事業€"));
    EXPECT_EQ(report.texts[0].plainText(), BusinessReportTemplate().join('\n'));
}
