// The RTF codec of the document pages: round trips, the text as the rich-edit control streamed it,
// and what it must tolerate.

#include "statements/core/rtf.h"

#include <gtest/gtest.h>

using namespace sora;

namespace {

RichRun StyledRun(const QString& text, int halfPoints = 20, bool bold = false, bool italic = false,
                  bool underline = false, int colour = -1, const QString& face = kRichDefaultFace) {
    RichRun r;
    r.text = text;
    r.face = face;
    r.halfPoints = halfPoints;
    r.bold = bold;
    r.italic = italic;
    r.underline = underline;
    r.colour = colour;
    return r;
}

RichParagraph Para(QVector<RichRun> runs, RichAlign align = RichAlign::Left) {
    RichParagraph p;
    p.align = align;
    p.runs = std::move(runs);
    return p;
}

std::string Dump(const RichText& doc) {
    QString s;
    for (const RichParagraph& p : doc.paragraphs) {
        s += QStringLiteral("[align %1]").arg(int(p.align));
        for (const RichRun& r : p.runs)
            s += QStringLiteral("{%1|%2|%3%4%5|%6|%7}")
                     .arg(r.face)
                     .arg(r.halfPoints)
                     .arg(r.bold ? "b" : "")
                     .arg(r.italic ? "i" : "")
                     .arg(r.underline ? "u" : "")
                     .arg(r.colour)
                     .arg(r.text);
        s += QLatin1Char('\n');
    }
    return s.toStdString();
}

} // namespace

TEST(Rtf, StyledJapaneseTextSurvivesARoundTrip) {
    RichText doc;
    doc.paragraphs = {
        Para({StyledRun(QStringLiteral("事業報告書"), 32, true)}, RichAlign::Center),
        Para({StyledRun(QString(), 20)}),
        Para({StyledRun(QStringLiteral("特定非営利活動法人　そらまめ"), 20),
              StyledRun(QStringLiteral("（下線）"), 20, false, false, true),
              StyledRun(QStringLiteral("斜体"), 24, false, true),
              StyledRun(QStringLiteral("赤"), 20, false, false, false, 0xC00000),
              StyledRun(QStringLiteral(" Arial {x} \\ y"), 20, false, false, false, -1,
                        QStringLiteral("Arial"))}),
        Para({StyledRun(QStringLiteral("項目\t金額") + QChar::LineSeparator +
                        QStringLiteral("ソラマメ表示 ①㈱ ～ 〜 ¥"))},
             RichAlign::Right),
        // No Shift-JIS form: written as \uN, including a pair of surrogates.
        Para({StyledRun(QStringLiteral("€ 😀 한국"), 20, false, false, false, 0x0000FF,
                        QStringLiteral("ＭＳ 明朝"))}),
    };
    const QByteArray rtf = WriteRtf(doc);
    EXPECT_EQ(Dump(ReadRtf(rtf)), Dump(doc)) << rtf.toStdString();
    EXPECT_EQ(ReadRtf(rtf), doc);
    // As the control writes it: seven-bit text, the Japanese code page, \'xx pairs and \uN.
    for (char c : rtf)
        ASSERT_LT(uchar(c), 0x80) << rtf.toStdString();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg932"));
    EXPECT_TRUE(rtf.contains("\\'8e\\'96\\'8b\\'c6\\'95\\'f1\\'8d\\'90\\'8f\\'91")); // 事業報告書
    EXPECT_TRUE(rtf.contains("\\u8364?"));
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?"));
    EXPECT_TRUE(rtf.contains("\\qc"));
    // A second round trip gives the same bytes.
    EXPECT_EQ(WriteRtf(ReadRtf(rtf)), rtf);
}

TEST(Rtf, ReadsTheTextAsTheRichEditControlWroteIt) {
    // Font names and text as Shift-JIS escapes, a trail byte written as a plain character
    // ("\'83A" is ア) or as an escaped backslash ("\'83\\" is ソ), \uN with one and with two
    // fallback bytes, \plain, \pard, a colour, and the final paragraph ended by \par.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\fmodern"
        "\\fprq1\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\lang1041\\b\\f0"
        "\\fs28 \\'8a\\'6d\\'94\\'46\\'8f\\'91\\b0\\fs20\\par\r\n"
        "\\pard \\'83\\\\\\'83\\'89\\'83\\'7d\\'83\\'81\\'83A \\u8364?\\uc2\\u12316\\'81\\'60\\uc1"
        " \\cf1\\ul red\\ulnone\\cf0  \\f1 Arial\\plain\\f0\\fs20\\line\\tab end\\par\r\n"
        "\\pard\\qr\\i\\'8f\\'91\\i0\\par\r\n"
        "}\r\n";
    RichText expected;
    expected.paragraphs = {
        Para({StyledRun(QStringLiteral("確認書"), 28, true)}, RichAlign::Center),
        Para({StyledRun(QStringLiteral("ソラマメア €〜"), 20),
              StyledRun(QStringLiteral("red"), 20, false, false, true, 0xFF0000),
              StyledRun(QStringLiteral(" "), 20),
              StyledRun(QStringLiteral("Arial"), 20, false, false, false, -1,
                        QStringLiteral("Arial")),
              StyledRun(QString(QChar::LineSeparator) + QStringLiteral("\tend"), 20)}),
        Para({StyledRun(QStringLiteral("書"), 20, false, true)}, RichAlign::Right),
    };
    EXPECT_EQ(Dump(ReadRtf(rtf)), Dump(expected));
}

TEST(Rtf, SkipsWhatItDoesNotKnowAndKeepsEveryText) {
    // \* destinations and groups without text are skipped; the text of an unknown group, of a
    // group with unknown control words and of a field's result is kept.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 "
        "\\'96\\'be\\'92\\'a9{\\*\\panose 02020609040205080304}{\\*\\falt MS Mincho};}}"
        "{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}}{\\info{\\author \\'8e\\'52\\'93\\'63}}"
        "{\\*\\themedata 0123abcd}{\\*\\unknowndest hidden {\\nested also hidden}}"
        "\\pard\\sl240\\slmult1\\f0\\fs20 A{\\foo\\bar12 kept}B{\\pict\\wmetafile8 0a0b0c}"
        "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}\\zzz7 C\\'83\\'41\\par}";
    const RichText doc = ReadRtf(rtf);
    ASSERT_EQ(doc.paragraphs.size(), 1);
    EXPECT_EQ(doc.plainText(), QStringLiteral("AkeptBlinkCア"));
    EXPECT_EQ(doc.paragraphs[0].runs.first().face, QStringLiteral("ＭＳ 明朝"));
}

TEST(Rtf, ToleratesBrokenAndPlainInput) {
    struct Case {
        const char* name;
        QByteArray in;
        QString text;
    };
    const Case cases[] = {
        // no closing brace, no \par
        {"unterminated", "{\\rtf1\\ansi\\ansicpg932 abc\\'82\\'a0", QStringLiteral("abcあ")},
        // a lead byte without its trail byte becomes U+FFFD, the text around it stays
        {"cut character", "{\\rtf1\\ansicpg932 x\\'82}", QStringLiteral("x\uFFFD")},
        // plain Shift-JIS text is read line by line
        {"plain text", QByteArray("\x8a\x6d\x94\x46\r\n\r\nabc\r\n"),
         QStringLiteral("確認\n\nabc")},
        {"empty", QByteArray(), QString()},
        // \u without fallback (\uc0) and a negative value
        {"uc0", "{\\rtf1\\uc0\\u-10179\\u-8704 !}", QStringLiteral("😀!")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadRtf(c.in).plainText(), c.text) << c.name;
    EXPECT_FALSE(LooksLikeRtf("abc"));
    EXPECT_TRUE(LooksLikeRtf("\r\n{\\rtf1}"));
}
