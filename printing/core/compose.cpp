/*
 * Holds the drawing helpers of the report layouts and chooses the layout for a hand-over. Every
 * helper measures through the composer's TextWidth, so wrapping, shrinking and cutting agree with
 * what is drawn: single lines shrink to fit, blocks shrink and wrap with the last visible line cut
 * by "…", and name cells split into two names. ComposeReport maps ReportFamily and FormMode to one
 * layout function and runs it on a fresh PageComposer with the hand-over, the settings and the
 * print date. It then ends the document and returns it.
 */
#include "printing/core/compose.h"

#include "books/core/csv.h"
#include "books/core/dates.h"
#include "printing/core/layouts.h"

#include <algorithm>
#include <cmath>

namespace sora {

namespace layouts {

namespace {

// Measures through the composer, so that wrapping agrees with the drawing.
class ComposerMeasurer : public TextMeasurer {
public:
    // Lets WrapText measure through the composer. The font name argument is ignored, and each
    // width comes from TextWidth at height h.
    explicit ComposerMeasurer(const PageComposer& pc) : pc_(pc) {}
    int textWidth(const QString& text, const QString&, int h) const override {
        return pc_.TextWidth(text, h);
    }

private:
    const PageComposer& pc_;
};

QStringList Wrap(const PageComposer& pc, const QString& text, int w, int h) {
    return WrapText(text, w, pc.fontName(), h, ComposerMeasurer(pc));
}

} // namespace

const ReportGrid& FirstGrid(const HandOver& hand) {
    // A function-local empty grid gives a reference that stays valid for any hand-over without
    // grids.
    static const ReportGrid empty;
    return hand.PrintGrids.isEmpty() ? empty : hand.PrintGrids.first();
}

QString HeaderItem(const HandOver& hand, int n) {
    // The nth CSV item of the hand-over's header text.
    return CsvItem(hand.HandOverText, n);
}

void OrgLine(PageComposer& pc, int x, int y, const QString& text, int h) {
    // The box is 50 wider than the text, so the line needs no shrinking.
    pc.DrawTextGo(x, y, false, text, 0, h, pc.TextWidth(text, h) + 50, 0);
}

// Draws text at h if it fits in `room` (w when room is negative). Otherwise it uses the largest
// smaller height that fits, down to kMinFontHeight. It returns false, having drawn nothing, when
// even that height is too wide.
bool FitLine(PageComposer& pc, int x, int y, const QString& text, int align, int h, int w,
             int room) {
    if (room < 0)
        room = w;
    const int full = pc.TextWidth(text, h);
    if (full <= room) {
        pc.DrawTextGo(x, y, false, text, align, h, w, 0);
        return true;
    }
    // A text's width grows with its height: start from the height that scales it to the box.
    for (int s = std::min(h - 1, h * room / full); s >= kMinFontHeight; --s) {
        if (pc.TextWidth(text, s) <= room) {
            // the same base line: a glyph's ascent is about 7/8 of its height
            pc.DrawTextGo(x, y + (h - s) * 7 / 8, false, text, align, s, w, 0);
            return true;
        }
    }
    return false;
}

void AmountText(PageComposer& pc, int x, int y, const QString& text, int h, int w, int left) {
    // Room runs from `left` to the box's right edge. Example: x = 100, w = 200 and left = 150 give
    // min(200, 150) = 150.
    const int room = std::min(w, x + w - left);
    if (!FitLine(pc, x, y, text, 2, h, w, room))
        FitLine(pc, x, y, QStringLiteral("桁あふれ"), 2, h, w, room);
}

// Cuts whole code points (UCS-4, so surrogate pairs stay together) from the end until the cut plus
// "…" fits in w. If nothing fits, it returns "…" alone.
QString ElideText(const PageComposer& pc, const QString& text, int h, int w) {
    if (pc.TextWidth(text, h) <= w)
        return text;
    const QString mark = QStringLiteral("…");
    QList<uint> chars = text.toUcs4();
    while (!chars.isEmpty()) {
        chars.removeLast();
        const QString cut =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
        if (pc.TextWidth(cut + mark, h) <= w)
            return cut + mark;
    }
    return mark;
}

void FitText(PageComposer& pc, int x, int y, int w, int bh, int h, const QString& text) {
    if (text.isEmpty())
        return;
    // Example: 3 lines at s = 30 with gap 10 take 90 + 20 = 110.
    auto height = [](int lines, int s, int gap) { return lines * s + (lines - 1) * gap; };
    QStringList lines = Wrap(pc, text, w, h);
    if (height(int(lines.size()), h, 10) <= bh) {
        pc.DrawTextGo(x, y, true, text, 0, h, w, bh);
        return;
    }
    // The lines take about the text's width times their pitch: start near the height at which
    // that area fills the box, and go down from there.
    const double area = double(w) * bh * h / std::max(pc.TextWidth(text, h), 1);
    int s = std::clamp(int(std::sqrt(area / 1.2)) + 2, kMinFontHeight + 1, h);
    int gap = 10;
    while (s > kMinFontHeight) {
        --s;
        // The gap follows the height, with a floor of 3: s = 20 gives 4, and s = 12 gives 3.
        gap = std::max(3, s / 5);
        lines = Wrap(pc, text, w, s);
        if (height(int(lines.size()), s, gap) <= bh)
            break;
    }
    int fitting = int(lines.size());
    // Even at kMinFontHeight the lines may not fit: trailing lines are dropped, keeping at least
    // one.
    while (fitting > 1 && height(fitting, s, gap) > bh)
        --fitting;
    for (int i = 0; i < fitting; ++i) {
        QString line = lines.at(i);
        // The last drawn line gets "…" when lines were dropped, and is cut to width if needed.
        if (i == fitting - 1 && fitting < lines.size())
            line = ElideText(pc, line + QStringLiteral("…"), s, w);
        pc.DrawTextGo(x, y + i * (s + gap), false, line, 0, s, w, 0);
    }
}

void NameCell(PageComposer& pc, int x, int y, int w, int h, int bh, const QString& first,
              const QString& second) {
    // Two lines: the second name at h or somewhat smaller, under the first.
    const int smallest = std::max(kMinFontHeight, h * 2 / 3);
    for (int s = h; s >= smallest; --s) {
        if (pc.TextWidth(second, s) <= w) {
            if (!first.isEmpty())
                pc.DrawTextGo(x, y, false, ElideText(pc, first, h, w), 0, h, w, 0);
            if (!second.isEmpty())
                pc.DrawTextGo(x, y + h + 10 + (h - s) * 7 / 8, false, second, 0, s, w, 0);
            return;
        }
    }
    // Three lines: the first name, and the second over the two lines below it.
    int s = std::min(h, (bh - 8) / 3);
    QStringList lines = Wrap(pc, second, w, s);
    while (lines.size() > 2 && s > kMinFontHeight) {
        --s;
        lines = Wrap(pc, second, w, s);
    }
    // With s = 24 and bh = 80, the pitch is 24 + max(3, 4) = 28, so lines sit at y, y + 28 and y +
    // 56.
    const int pitch = s + std::max(3, (bh - 3 * s) / 2);
    if (!first.isEmpty())
        pc.DrawTextGo(x, y, false, ElideText(pc, first, s, w), 0, s, w, 0);
    for (int i = 0; i < std::min<int>(2, lines.size()); ++i) {
        QString line = lines.at(i);
        if (i == 1 && lines.size() > 2)
            line = ElideText(pc, line + QStringLiteral("…"), s, w);
        pc.DrawTextGo(x, y + (i + 1) * pitch, false, line, 0, s, w, 0);
    }
}

void NamesCell(PageComposer& pc, int x, int y, int w, int h, int bh, const QString& cell) {
    // Only the first newline splits: the rest of the cell, further newlines included, is the
    // second name.
    const qsizetype at = cell.indexOf(QLatin1Char('\n'));
    if (at < 0)
        FitText(pc, x, y, w, bh, h, cell);
    else
        NameCell(pc, x, y, w, h, bh, cell.left(at), cell.mid(at + 1));
}

void PrintDate(PageComposer& pc, int right, int y, const QString& text) {
    // Every digit is as wide as any other, so one date of the longest form stands for all.
    const QString widest = QStringLiteral("印刷日 ") + JapaneseDateText(20001228);
    // The box is at least 300 wide and never narrower than the sample date or the text, so its
    // left edge stays put across dates.
    const int w = std::max({300, pc.TextWidth(widest, 30), pc.TextWidth(text, 30)});
    pc.DrawTextGo(right - w, y, false, text, 2, 30, w, 0);
}

QVector<int> IntList(const QString& list) {
    QVector<int> values;
    for (const QString& item : list.split(QLatin1Char(',')))
        values.append(item.trimmed().toInt());
    return values;
}

int Sum(const QVector<int>& values) {
    int sum = 0;
    for (int v : values)
        sum += v;
    return sum;
}

} // namespace layouts

ReportDocument ComposeReport(const HandOver& hand, const Seti_r& seti,
                             const ComposeOptions& options) {
    using Layout = void (*)(PageComposer&, const layouts::Input&);
    Layout layout = nullptr;
    const QString& family = hand.ReportFamily;
    // The first matching test wins. "決算" uses FormMode 1–5, 6 or 8, 7, 9 and 10. "月次" uses 1 or 2,
    // 3 and 4. Any other mode leaves layout null.
    if (family == QStringLiteral("元帳")) {
        layout = layouts::GeneralLedger;
    } else if (family == QStringLiteral("振替")) {
        layout = layouts::Slip;
    } else if (family == QStringLiteral("仕訳日記帳")) {
        layout = layouts::JournalBook;
    } else if (family == QStringLiteral("月次")) {
        if (hand.FormMode == 1 || hand.FormMode == 2)
            layout = layouts::MonthlyStatement;
        else if (hand.FormMode == 3)
            layout = layouts::ListByAccount;
        else if (hand.FormMode == 4)
            layout = layouts::TrialBalance;
    } else if (family == QStringLiteral("一覧表")) {
        layout = layouts::AggregationList;
    } else if (family == QStringLiteral("年間一覧表")) {
        layout = layouts::AnnualList;
    } else if (family == QStringLiteral("決算") && hand.FormMode >= 1 && hand.FormMode <= 5) {
        layout = layouts::SettlementStatement;
    } else if (family == QStringLiteral("表紙")) {
        layout = layouts::SettlementCover;
    } else if (family == QStringLiteral("決算") && (hand.FormMode == 6 || hand.FormMode == 8)) {
        layout = layouts::DocumentPage;
    } else if (family == QStringLiteral("決算") && hand.FormMode == 7) {
        layout = layouts::BusinessReport;
    } else if (family == QStringLiteral("決算") && hand.FormMode == 9) {
        layout = layouts::Activity2012;
    } else if (family == QStringLiteral("決算") && hand.FormMode == 10) {
        layout = layouts::Notes2012;
    }
    // Any other family composes nothing.

    PageComposer pc(options.measurer);
    // With no layout, EndDoc still runs, and the returned document has no pages.
    if (layout) {
        const layouts::Input in{hand, seti,
                                options.today.isValid() ? options.today : QDate::currentDate()};
        layout(pc, in);
    }
    pc.EndDoc();
    return pc.takeDocument();
}

ReportDocument ComposeReport(const AppContext& ctx, const ComposeOptions& options) {
    return ComposeReport(ctx.hand, ctx.Seti, options);
}

} // namespace sora
