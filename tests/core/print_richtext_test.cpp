// The composer's rich-text primitive: styled runs laid out in lines, wrapped, continued on new
// pages and kept inside their box. Measured with the fixed-pitch measurer: a full-width character
// is as wide as the font height, a half-width one half of it.

#include "printing/core/composer.h"
#include "statements/core/rtf.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace sora;

namespace {

// 10 pt: a font height of 35 (0.1 mm), lines every 41.
constexpr int kH = 35;
constexpr int kPitch = 41;

RichRun StyledRun(const QString& text, int halfPoints = 20) {
    RichRun r;
    r.text = text;
    r.halfPoints = halfPoints;
    return r;
}

RichText Doc(QVector<RichParagraph> paragraphs) {
    RichText d;
    d.paragraphs = std::move(paragraphs);
    return d;
}

RichParagraph Para(QVector<RichRun> runs, RichAlign align = RichAlign::Left) {
    RichParagraph p;
    p.align = align;
    p.runs = std::move(runs);
    return p;
}

// The texts of a page joined per line (ops with the same top), top to bottom.
QStringList Lines(const Page& page) {
    QMap<int, QString> byTop;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Text)
            byTop[op.box.y()] += op.text;
    return byTop.values();
}

} // namespace

TEST(PrintRichText, WrapsJapaneseAnywhereButNotBeforeClosingPunctuation) {
    ASSERT_EQ(PageComposer::RichFontHeight(20), kH);
    ASSERT_EQ(PageComposer::RichLinePitch(kH), kPitch);
    struct Case {
        const char* name;
        QString text;
        int width;
        QStringList lines;
    };
    const Case cases[] = {
        {"any character",
         QStringLiteral("あいうえおかきくけこさしす"),
         350,
         {QStringLiteral("あいうえおかきくけこ"), QStringLiteral("さしす")}},
        {"。 takes the character before it down",
         QStringLiteral("あいうえおかきくけこ。さし"),
         350,
         {QStringLiteral("あいうえおかきくけ"), QStringLiteral("こ。さし")}},
        {"、 and 」",
         QStringLiteral("「あいうえおかきく」、けこ"),
         350,
         {QStringLiteral("「あいうえおかき"), QStringLiteral("く」、けこ")}},
        {"Latin words stay whole",
         QStringLiteral("NPO houjin soramame"),
         10 * kH / 2,
         {QStringLiteral("NPO houjin"), QStringLiteral("soramame")}},
        {"a word wider than the line is cut",
         QStringLiteral("abcdefghijkl"),
         5 * kH / 2,
         {QStringLiteral("abcde"), QStringLiteral("fghij"), QStringLiteral("kl")}},
        {"a forced line break",
         QStringLiteral("あい") + QChar::LineSeparator + QStringLiteral("う"),
         350,
         {QStringLiteral("あい"), QStringLiteral("う")}},
    };
    for (const Case& c : cases) {
        PageComposer pc;
        const int end =
            pc.RichEditPrint1(100, 100 + c.width, Doc({Para({StyledRun(c.text)})}), 2800, 0);
        pc.EndDoc();
        ASSERT_EQ(pc.pageCount(), 1) << c.name;
        EXPECT_EQ(Lines(pc.document().pages[0]), c.lines) << c.name;
        EXPECT_EQ(end, int(c.lines.size()) * kPitch) << c.name;
        for (const DrawOp& op : pc.document().pages[0].ops)
            EXPECT_LE(op.box.right() + 1, 100 + c.width) << c.name << " " << op.text.toStdString();
    }
}

TEST(PrintRichText, PlacesStyledRunsAlignedOnOneBaseLine) {
    RichRun big = StyledRun(QStringLiteral("大"), 40); // 20 pt: height 71
    big.bold = true;
    big.face = QStringLiteral("ＭＳ 明朝");
    RichRun red = StyledRun(QStringLiteral("赤"));
    red.colour = 0xFF0000;
    red.underline = true;
    RichRun tabbed = StyledRun(QStringLiteral("a\tb"));
    const RichText doc = Doc({
        Para({StyledRun(QStringLiteral("中央")), big, red}, RichAlign::Center),
        Para({StyledRun(QString())}),
        Para({StyledRun(QStringLiteral("右寄せ"))}, RichAlign::Right),
        Para({tabbed}),
    });
    PageComposer pc;
    const int end = pc.RichEditPrint1(300, 1860, doc, 2800, 250);
    pc.EndDoc();
    const Page& page = pc.document().pages[0];
    ASSERT_EQ(PageTexts(page),
              (QStringList{QStringLiteral("中央"), QStringLiteral("大"), QStringLiteral("赤"),
                           QStringLiteral("右寄せ"), QStringLiteral("a"), QStringLiteral("b")}));
    const int bigH = PageComposer::RichFontHeight(40);
    ASSERT_EQ(bigH, 71);
    // Centred: 2 + 2 + 1 characters of widths 35, 71 and 35 in a box 1560 wide.
    const int lineWidth = 2 * kH + bigH + kH;
    const DrawOp* centre = FindText(page, QStringLiteral("中央"));
    EXPECT_EQ(centre->box.x(), 300 + (1560 - lineWidth) / 2);
    const DrawOp* b = FindText(page, QStringLiteral("大"));
    EXPECT_EQ(b->box.x(), centre->box.x() + 2 * kH);
    EXPECT_TRUE(b->bold);
    EXPECT_EQ(b->face, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(b->fontHeight, bigH);
    // The tall run sets the line: it starts at the top, the small ones share its base line.
    EXPECT_EQ(b->box.y(), 250);
    EXPECT_EQ(centre->box.y(), 250 + (bigH - kH) * 7 / 8);
    const DrawOp* r = FindText(page, QStringLiteral("赤"));
    EXPECT_EQ(r->colour, 0xFF0000);
    EXPECT_TRUE(r->underline);
    EXPECT_FALSE(r->bold);
    // The empty paragraph takes a line; the right-aligned one ends at the box's right side.
    const int third = 250 + PageComposer::RichLinePitch(bigH) + kPitch;
    const DrawOp* right = FindText(page, QStringLiteral("右寄せ"));
    EXPECT_EQ(right->box.y(), third);
    EXPECT_EQ(right->box.x() + right->box.width(), 1860);
    // A tab goes on at the next stop of half an inch.
    EXPECT_EQ(FindText(page, QStringLiteral("b"))->box.x(), 300 + 127);
    EXPECT_EQ(end, third + 2 * kPitch);
}

TEST(PrintRichText, ContinuesAtThePageTopAndNeverBelowTheBox) {
    // A hundred one-line paragraphs from y 2500 in a box ending at 2800: seven lines fit there,
    // the rest go on from the page's own top (250), 62 lines a page.
    QVector<RichParagraph> paragraphs;
    for (int i = 1; i <= 100; ++i)
        paragraphs.append(Para({StyledRun(QStringLiteral("第%1行").arg(i))}));
    PageComposer pc;
    pc.DrawTextGo(0, 0, false, QStringLiteral("前の表"), 0, 30, 500, 0);
    const int end = pc.RichEditPrint1(300, 1860, Doc(paragraphs), 2800, 2500, 250);
    pc.EndDoc();
    const auto& pages = pc.document().pages;
    ASSERT_EQ(pages.size(), 3);
    const int firstCount = (2800 - 2500 - kH) / kPitch + 1;
    const int fullCount = (2800 - 250 - kH) / kPitch + 1;
    EXPECT_EQ(PageTexts(pages[0]).size(), 1 + firstCount);
    EXPECT_EQ(PageTexts(pages[1]).size(), fullCount);
    EXPECT_EQ(PageTexts(pages[2]).size(), 100 - firstCount - fullCount);
    EXPECT_EQ(PageTexts(pages[1]).first(), QStringLiteral("第%1行").arg(firstCount + 1));
    EXPECT_EQ(pages[1].ops.first().box.y(), 250);
    for (const Page& page : pages)
        for (const DrawOp& op : page.ops)
            EXPECT_LE(op.box.bottom() + 1, 2800) << op.text.toStdString();
    EXPECT_EQ(end, 250 + (100 - firstCount - fullCount) * kPitch);
}

TEST(PrintRichText, SetsALineTallerThanTheBoxSmaller) {
    PageComposer pc;
    const RichText doc = Doc({Para({StyledRun(QStringLiteral("特大"), 144)})}); // 72 pt: height 254
    const int end = pc.RichEditPrint1(0, 2000, doc, 200, 0);
    pc.EndDoc();
    ASSERT_EQ(pc.pageCount(), 1);
    const DrawOp& op = pc.document().pages[0].ops.first();
    EXPECT_LE(op.box.bottom() + 1, 200);
    EXPECT_EQ(op.text, QStringLiteral("特大"));
    EXPECT_LE(end, 200);
}

TEST(PrintRichText, StartsOnANewPageWhenTheFirstLineDoesNotFit) {
    // A business report's text after a table that ended near the bottom.
    PageComposer pc;
    pc.DrawTextGo(0, 2780, false, QStringLiteral("表の最後"), 0, 30, 500, 0);
    // Nothing to print: nothing drawn, the text ends where it began.
    EXPECT_EQ(pc.RichEditPrint1(0, 100, RichText{}, 2800, 500), 500);
    const int end = pc.RichEditPrint1(
        120, 1859, ReadRtf("{\\rtf1\\ansicpg932\\fs20 \\'96\\'7b\\'95\\'b6\\par}"), 2800, 2790,
        280);
    pc.EndDoc();
    ASSERT_EQ(pc.pageCount(), 2);
    EXPECT_EQ(PageTexts(pc.document().pages[1]), QStringList{QStringLiteral("本文")});
    EXPECT_EQ(pc.document().pages[1].ops.first().box.y(), 280);
    EXPECT_EQ(end, 280 + kPitch);
    EXPECT_EQ(PageTexts(pc.document().pages[0]), QStringList{QStringLiteral("表の最後")});
}
