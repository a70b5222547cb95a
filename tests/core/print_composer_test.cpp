// The page composer's primitives, the view-time page number and the preview's page buttons.

#include "printing/core/composer.h"
#include "printing/core/pager.h"

#include <gtest/gtest.h>

using namespace sora;

namespace {

// Texts of the page at a zero-based index, page 0 unless one is given.
QStringList Texts(const PageComposer& pc, int page = 0) {
    return PageTexts(pc.document().pages.at(page));
}

} // namespace

// Single-line text is never shortened: the op keeps the whole string and the box as given, and
// only clipped tells whether the text is wider than the box. 普通預金口座 is six full-width characters,
// 6 × 20 = 120 > 80; 12,345,678 is ten half-width ones, 10 × 10 = 100 > 90.
TEST(PrintComposer, SingleLineTextIsCutAtItsBox) {
    struct Case {
        QString text;
        int width;
        bool clipped;
    };
    // Height 20: a full-width character is 20 wide, a half-width one 10.
    const Case cases[] = {
        {QStringLiteral("普通預金"), 80, false},
        {QStringLiteral("普通預金口座"), 80, true},
        {QStringLiteral("1,234,567"), 90, false},
        {QStringLiteral("12,345,678"), 90, true},
    };
    for (const Case& c : cases) {
        PageComposer pc;
        // The box comes from x 100, y 200, the given width and height 20, with a box height of
        // 999. Alignment code 2 comes out as Align::Right.
        pc.DrawTextGo(100, 200, false, c.text, 2, 20, c.width, 999);
        const DrawOp& op = pc.document().pages[0].ops.at(0);
        EXPECT_EQ(op.text, c.text) << c.text.toStdString();
        EXPECT_EQ(op.box, QRect(100, 200, c.width, 20)) << c.text.toStdString();
        EXPECT_EQ(op.clipped, c.clipped) << c.text.toStdString();
        EXPECT_EQ(op.align, Align::Right);
    }
}

// Width 100 holds five full-width characters, so 食材購入青果店 wraps after 青. The second line ends at
// offset 30 + 20 = 50, so a box height of 50 keeps it and 49 drops it; the third ends at 80, kept
// by 100 and dropped by 79.
TEST(PrintComposer, MultiLineTextWrapsAndDropsLinesBelowItsBox) {
    struct Case {
        QString text;
        int width;
        int boxHeight;
        QStringList lines;
    };
    // Height 20: lines at y, y + 30, y + 60 …; a line is drawn only when it ends inside the box.
    const Case cases[] = {
        {QStringLiteral("食材購入青果店"),
         100,
         50,
         {QStringLiteral("食材購入青"), QStringLiteral("果店")}},
        {QStringLiteral("食材購入青果店"), 100, 49, {QStringLiteral("食材購入青")}},
        {QStringLiteral("一二三四五六七八九十一二三四五"),
         100,
         100,
         {QStringLiteral("一二三四五"), QStringLiteral("六七八九十"),
          QStringLiteral("一二三四五")}},
        {QStringLiteral("一二三四五六七八九十一二三四五六"),
         100,
         79,
         {QStringLiteral("一二三四五"), QStringLiteral("六七八九十")}},
        // Own line breaks are kept.
        {QStringLiteral("事業部門\n子ども食堂"),
         200,
         80,
         {QStringLiteral("事業部門"), QStringLiteral("子ども食堂")}},
        // A Latin word moves whole to the next line; a word wider than a line is broken.
        {QStringLiteral("bus fare"), 60, 80, {QStringLiteral("bus"), QStringLiteral("fare")}},
        {QStringLiteral("2024/04/01"), 50, 80, {QStringLiteral("2024/"), QStringLiteral("04/01")}},
        // An opening bracket moves to the next line; closing ones and punctuation take the
        // character before them along.
        {QStringLiteral("子育て支（年額）"),
         100,
         80,
         {QStringLiteral("子育て支"), QStringLiteral("（年額）")}},
        {QStringLiteral("食材購入費。残り"),
         100,
         80,
         {QStringLiteral("食材購入"), QStringLiteral("費。残り")}},
    };
    // bus fare is eight half-width characters against room for six, so it breaks at the space.
    // 2024/04/01 has no space, so it is cut after five characters. In 子育て支（年額） the bracket would
    // end the first line, and in 食材購入費。残り the 。 would begin the second.
    for (const Case& c : cases) {
        PageComposer pc;
        pc.DrawTextGo(10, 100, true, c.text, 0, 20, c.width, c.boxHeight);
        EXPECT_EQ(Texts(pc), c.lines) << c.text.toStdString() << " bh " << c.boxHeight;
        const auto& ops = pc.document().pages[0].ops;
        // Every line's box keeps the full width and steps down by 30: the text height of 20 plus a
        // gap of 10.
        for (int i = 0; i < ops.size(); ++i)
            EXPECT_EQ(ops[i].box, QRect(10, 100 + 30 * i, c.width, 20));
    }
}

// A pen of 0 or a negative value keeps the last pen, and the pen carries over NewPage. Page 1
// gives 3, 3, 3; page 2 gives 3 kept across the page break, then 1 set explicitly and 1 kept.
TEST(PrintComposer, PenAndFontCarryOverAcrossCallsAndPages) {
    PageComposer pc;
    pc.HLineGo(0, 100, 3, 10);
    pc.VLineGo(0, 0, 0, 50);        // 0 keeps the pen
    pc.SikakuGo(0, 0, 1, -1, 9, 9); // so does a negative width
    pc.NewPage();
    pc.HLineGo(0, 100, 0, 20);
    pc.HLineGo(0, 100, 1, 30);
    pc.VLineGo(5, 0, 0, 40);
    pc.DrawTextGo(0, 0, false, QStringLiteral("x"), 0, 42, 100, 0);
    pc.EndDoc();

    const auto& doc = pc.document();
    ASSERT_EQ(doc.pageCount(), 2);
    QVector<int> pens;
    for (const Page& page : doc.pages)
        for (const DrawOp& op : page.ops)
            if (op.kind != DrawOp::Kind::Text)
                pens.append(op.pen);
    EXPECT_EQ(pens, (QVector<int>{3, 3, 3, 3, 1, 1}));
    EXPECT_TRUE(doc.pages[0].ops[2].fill);
    EXPECT_EQ(doc.pages[0].ops[1].line, QLine(0, 0, 0, 50));
    // The font height set by the last text call is still reported after EndDoc.
    EXPECT_EQ(pc.fontHeight(), 42);
    // Drawing after the end of the document is ignored.
    pc.HLineGo(0, 1, 1, 1);
    // Page 2 holds its three lines and the text op; the HLineGo after EndDoc added nothing.
    EXPECT_EQ(pc.document().pages[1].ops.size(), 4);
}

// Exact .5 ties go to the even neighbour: 182.5 to 182, 183.5 to 184 and -2.5 to -2. Values off
// the tie round to the nearest integer.
TEST(PrintComposer, RoundsHalfToEven) {
    const std::pair<double, int> cases[] = {{182.5, 182}, {183.5, 184}, {165.0, 165}, {0.5, 0},
                                            {1.5, 2},     {-2.5, -2},   {2.4999, 2},  {2.5001, 3}};
    for (auto [v, expected] : cases)
        EXPECT_EQ(RoundHalfEven(v), expected) << v;
}

TEST(PrintComposer, PageNumberIsAddedWhenViewed) {
    PageComposer pc;
    pc.SetPageNumbers(true, 50);
    // BeginDoc opens the first page, so two NewPage calls make three pages.
    pc.BeginDoc();
    pc.NewPage();
    pc.NewPage();
    pc.EndDoc();
    const ReportDocument doc = pc.takeDocument();
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_TRUE(doc.pages[1].ops.isEmpty()); // not composed into the page itself
    // PageOpsForView takes a zero-based index and adds the number op only at view time; index 1
    // gives the text for the second of three pages.
    const QVector<DrawOp> ops = PageOpsForView(doc, 1);
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].text, QStringLiteral("ページ 2/3"));
    EXPECT_EQ(ops[0].box, QRect(1550, 220, 300, 30));
    EXPECT_EQ(ops[0].align, Align::Right);

    // A copy with pageNumbers cleared shows that this flag alone turns the view-time op off.
    ReportDocument plain = doc;
    plain.pageNumbers = false;
    EXPECT_TRUE(PageOpsForView(plain, 1).isEmpty());
}

TEST(PrintPager, ButtonsFollowThePage) {
    struct State {
        QString indicator;
        bool first, prior, next, last;
    };
    auto state = [](const PreviewPager& p) {
        return State{p.indicator(), p.firstEnabled(), p.priorEnabled(), p.nextEnabled(),
                     p.lastEnabled()};
    };
    auto expect = [](const State& s, const State& e) {
        EXPECT_EQ(s.indicator, e.indicator);
        EXPECT_EQ(s.first, e.first) << e.indicator.toStdString();
        EXPECT_EQ(s.prior, e.prior) << e.indicator.toStdString();
        EXPECT_EQ(s.next, e.next) << e.indicator.toStdString();
        EXPECT_EQ(s.last, e.last) << e.indicator.toStdString();
    };

    PreviewPager one;
    // With a single page every button is disabled, and Next leaves the page where it is.
    one.SetPageCount(1);
    expect(state(one), {QStringLiteral("1/1"), false, false, false, false});
    one.Next();
    expect(state(one), {QStringLiteral("1/1"), false, false, false, false});

    PreviewPager none;
    // A count of zero shows 0/0, not 1/0.
    none.SetPageCount(0);
    expect(state(none), {QStringLiteral("0/0"), false, false, false, false});

    PreviewPager p;
    p.SetPageCount(12);
    // First and prior follow whether the page is above 1; next and last follow whether it is below
    // the count.
    expect(state(p), {QStringLiteral("1/12"), false, false, true, true});
    p.Next();
    p.Next();
    expect(state(p), {QStringLiteral("3/12"), true, true, true, true});
    p.Last();
    expect(state(p), {QStringLiteral("12/12"), true, true, false, false});
    p.Prior();
    expect(state(p), {QStringLiteral("11/12"), true, true, true, true});
    // A page past the count is refused with false.
    EXPECT_FALSE(p.GoTo(13));
    p.First();
    expect(state(p), {QStringLiteral("1/12"), false, false, true, true});

    // Pages found a part at a time: the count grows under the current page, "…" until all are.
    PreviewPager growing;
    growing.SetPageCount(1);
    // The second argument false marks the count as incomplete, shown by the … suffix.
    growing.SetFoundPages(1, false);
    expect(state(growing), {QStringLiteral("1/1…"), false, false, false, false});
    growing.SetFoundPages(257, false);
    growing.Last();
    // At the newest found page, next and last stay off while more pages may follow.
    expect(state(growing), {QStringLiteral("257/257…"), true, true, false, false});
    growing.SetFoundPages(19280, true);
    // Completing the count keeps page 257 and enables next and last.
    expect(state(growing), {QStringLiteral("257/19280"), true, true, true, true});
}
