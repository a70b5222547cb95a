// Rich text through the composer and the PDF renderer with the installed fonts: the Japanese
// sample text of a confirmation page, wrapped with the real glyph widths, stays inside its box
// (bold runs included) and is written as a PDF. Set SORAMAME_PDF_OUT to keep the file.

#include "printing/core/composer.h"
#include "printing/forms/pagerenderer.h"
#include "statements/core/documents.h"
#include "statements/core/rtf.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QtTest>

using namespace sora;

class RichTextPdfTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void japaneseRichTextFitsItsBoxInThePdf();
};

namespace {

// Builds the sample document with two helpers. para appends one paragraph with its alignment and
// runs. run fills a RichRun, where -1 is the colour left as default and the face defaults to
// kRichDefaultFace.
RichText Sample() {
    RichText doc;
    auto para = [&](RichAlign align, QVector<RichRun> runs) {
        RichParagraph p;
        p.align = align;
        p.runs = std::move(runs);
        doc.paragraphs.append(p);
    };
    auto run = [](const QString& text, int hp, bool bold = false, bool underline = false,
                  int colour = -1, const QString& face = kRichDefaultFace) {
        RichRun r;
        r.text = text;
        r.halfPoints = hp;
        r.bold = bold;
        r.underline = underline;
        r.colour = colour;
        r.face = face;
        return r;
    };
    para(RichAlign::Center, {run(QStringLiteral("令和６年度　事業報告書"), 36, true)});
    para(RichAlign::Right, {run(QStringLiteral("特定非営利活動法人　そらまめ子ども食堂"), 22)});
    para(RichAlign::Left, {run(QString(), 22)});
    para(RichAlign::Left, {run(QStringLiteral("１　事業実施の概要"), 24, true, true),
                           run(QStringLiteral("（重点事業）"), 24, false, false, 0xC00000)});
    // Three long paragraphs each end with a run in another face. The middle one is bold, so the
    // wrapping crosses runs whose glyph widths differ.
    for (int i = 0; i < 3; ++i)
        para(RichAlign::Left,
             {run(QStringLiteral("　当年度は、地域の子どもたちに温かい食事と学習の場を提供する"
                                 "「子ども食堂事業」を中心に、月２回の開催を継続した。延べ参加"
                                 "者数は１，２４０名（前年度比１１８％）となり、ボランティア登録"
                                 "者も４２名に増加した。NPO法人としての会計は、Soramame で記帳"
                                 "している。"),
                  22),
              run(QStringLiteral("明朝体の一文。"), 22, i == 1, false, -1,
                  QStringLiteral("ＭＳ 明朝"))});
    // The submission letter template's lines follow as plain left-aligned paragraphs.
    for (const QString& line : SubmissionLetterTemplate())
        para(RichAlign::Left, {run(line, 22)});
    return doc;
}

} // namespace

void RichTextPdfTest::japaneseRichTextFitsItsBoxInThePdf() {
    FontTextMeasurer measurer;
    PageComposer pc(&measurer);
    pc.BeginDoc();
    // The document page's box, then a business report's continuation from the middle of a page.
    const int end = pc.RichEditPrint1(300, 1859, Sample(), 2800, 250);
    pc.RichEditPrint1(120, 1859, Sample(), 2800, end + 10, 280);
    pc.EndDoc();
    const ReportDocument doc = pc.takeDocument();
    QVERIFY(doc.pageCount() >= 2);
    for (const Page& page : doc.pages)
        for (const DrawOp& op : page.ops) {
            if (op.kind != DrawOp::Kind::Text)
                continue;
            // Each text op is re-measured with its face and boldness at 1000 px without kerning,
            // then scaled by fontHeight / 1000. For example, an advance of 12000 with fontHeight
            // 40 gives a width of 480. That width must end within 1859 plus 1, and the op's top
            // plus fontHeight must stay within 2800, the same limits given to RichEditPrint1.
            QFont font(FontFamilyFor(op.face));
            font.setPixelSize(1000);
            font.setBold(op.bold);
            font.setKerning(false);
            const double width =
                QFontMetricsF(font).horizontalAdvance(op.text) * op.fontHeight / 1000.0;
            QVERIFY2(op.box.x() + width <= 1859 + 1, qPrintable(op.text));
            QVERIFY2(op.box.y() + op.fontHeight <= 2800, qPrintable(op.text));
        }
    QTemporaryDir dir;
    // If SORAMAME_PDF_OUT is set, the file is kept at that path. Otherwise it goes into the
    // temporary folder, which is removed when dir goes out of scope.
    const QString out =
        qEnvironmentVariable("SORAMAME_PDF_OUT", dir.filePath(QStringLiteral("richtext.pdf")));
    QString error;
    // On failure the renderer's error text becomes the test message, and a written file must not
    // be empty.
    QVERIFY2(WriteReportPdf(doc, out, &error), qPrintable(error));
    QVERIFY(QFileInfo(out).size() > 0);
}

QTEST_MAIN(RichTextPdfTest)
#include "richtext_pdf_test.moc"
