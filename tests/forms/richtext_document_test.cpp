// The document pages' text in a QTextDocument: rich text in and out unchanged, and an edit made
// through a cursor read back as runs.

#include "statements/core/rtf.h"
#include "statements/forms/richtext_document.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace sora;

class RichTextDocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The RTF source has three \par paragraphs and uses alignment, bold, italic, underline,
    // colour, line break and tab words across two faces.
    void roundTripKeepsParagraphsAndRuns();
    void editsReadBackAsRuns();
};

void RichTextDocumentTest::roundTripKeepsParagraphsAndRuns() {
    const RichText text = ReadRtf(
        "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 "
        "\\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}{\\f1\\fcharset128 \\'82\\'6c\\'82\\'72 "
        "\\'96\\'be\\'92\\'a9;}}{\\colortbl ;\\red0\\green0\\blue255;}\\uc1\\pard\\qc\\f0\\fs32\\b "
        "\\'8a\\'6d\\'94\\'46\\'8f\\'91\\b0\\par\\pard\\fs20\\par\\pard\\qr\\f1\\i abc\\i0\\ul "
        "\\'8f\\'91\\ulnone\\cf1  blue\\cf0\\line\\tab x\\par}");
    QCOMPARE(text.paragraphs.size(), 3);
    QTextDocument doc;
    SetRichText(doc, text);
    QCOMPARE(doc.blockCount(), 3);
    // Equality of the whole RichText shows that nothing is lost on the way into the QTextDocument
    // and back out.
    QCOMPARE(RichTextOf(doc), text);
    // A QTextDocument always holds at least one block, yet RichTextOf must return no paragraphs
    // for empty input.
    QTextDocument empty;
    SetRichText(empty, RichText{});
    QVERIFY(RichTextOf(empty).paragraphs.isEmpty());
}

void RichTextDocumentTest::editsReadBackAsRuns() {
    QTextDocument doc;
    SetRichText(doc, RichTextFromPlain(QStringLiteral("事業報告書")));
    QTextCursor c(&doc);
    // Positions 2 to 4 select the third and fourth characters, "報告". Making only those bold splits
    // the paragraph into three runs, and the middle run keeps the default face and size from
    // RichTextFromPlain.
    c.setPosition(2);
    c.setPosition(4, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
    const RichText text = RichTextOf(doc);
    QCOMPARE(text.paragraphs.size(), 1);
    const QVector<RichRun>& runs = text.paragraphs[0].runs;
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs[1].text, QStringLiteral("報告"));
    QVERIFY(runs[1].bold);
    QCOMPARE(runs[1].face, kRichDefaultFace);
    QCOMPARE(runs[1].halfPoints, 20);
    QVERIFY(!runs[2].bold);
}

QTEST_MAIN(RichTextDocumentTest)
#include "richtext_document_test.moc"
