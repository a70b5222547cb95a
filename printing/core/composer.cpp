/*
 * Records a report as pages of drawing operations instead of drawing straight away. Each primitive
 * appends a DrawOp (text, line or rectangle) to the last page, begins the document on demand, and
 * does nothing once EndDoc has been called. Rich text is cut into atoms: characters, Latin words,
 * spaces, tabs and breaks. A LineBuilder groups the atoms into lines no wider than the box and
 * lays each line out as segments of one run. RichEditPrint1 stacks those lines down the page,
 * moving to a new page or shrinking a line when it would pass the bottom.
 */
#include "printing/core/composer.h"

#include <algorithm>

namespace sora {

// With nullptr the composer's own fixed_ member does the measuring. A measurer passed in is only
// pointed to, so it must stay alive as long as the composer.
PageComposer::PageComposer(const TextMeasurer* measurer)
    : measurer_(measurer ? measurer : &fixed_) {}

// Calling it again does nothing. The first page copies setup_ as it is now, so SetPageSetup has to
// come before the first drawing call.
void PageComposer::BeginDoc() {
    if (begun_)
        return;
    begun_ = true;
    doc_.pages.append(Page{setup_, {}});
}

// Before the document has begun, this only begins it, so no empty page is left in front. Each new
// page copies setup_ as it is at that moment.
void PageComposer::NewPage() {
    if (ended_)
        return;
    if (!begun_) {
        BeginDoc();
        return;
    }
    doc_.pages.append(Page{setup_, {}});
}

// The pages already recorded stay in doc_; only further drawing calls are turned away.
void PageComposer::EndDoc() {
    ended_ = true;
}

void PageComposer::SetPageNumbers(bool on, int left) {
    doc_.pageNumbers = on;
    doc_.pageNumberLeft = left;
}

// Pages are only ever appended and BeginDoc adds the first one, so last() always has a page to
// return here.
Page& PageComposer::page() {
    if (!begun_)
        BeginDoc();
    return doc_.pages.last();
}

int PageComposer::TextWidth(const QString& text, int h) const {
    return measurer_->textWidth(text, face_, h);
}

// A pen of 0 or below keeps the previous width, so HLineGo(…, 0, …) draws with whatever pen was
// last set.
void PageComposer::setPen(int pen) {
    if (pen > 0)
        pen_ = pen;
}

// An empty text adds no op. A negative w becomes a zero-wide box, yet clipping is still judged
// against the raw w.
void PageComposer::addText(int x, int y, int w, int h, const QString& text, Align align) {
    if (text.isEmpty())
        return;
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.box = QRect(x, y, std::max(w, 0), h);
    op.text = text;
    op.align = align;
    op.fontHeight = h;
    op.face = face_;
    // Marks the op as cut when the measured width passes the box, e.g. a 120-wide text in a
    // 100-wide box.
    op.clipped = TextWidth(text, h) > w;
    page().ops.append(op);
}

// The height h stays the composer's font height after this call, because SetFontHeight is not
// undone.
void PageComposer::DrawTextGo(int x, int y, bool multiLine, const QString& text, int align, int h,
                              int w, int bh) {
    if (ended_)
        return;
    SetFontHeight(h);
    // Any code other than 1 or 2, negatives included, means left.
    const Align a = align == 1 ? Align::Center : align == 2 ? Align::Right : Align::Left;
    if (!multiLine) {
        addText(x, y, w, h, text, a);
        return;
    }
    const QStringList lines = WrapText(text, w, face_, h, *measurer_);
    int lineY = y;
    for (const QString& line : lines) {
        // A line is drawn only if its bottom stays inside y + bh. With h = 30 and bh = 70, lines
        // start at y and y + 40 (ending at 70). The third would end at 110, so it and every later
        // line are dropped.
        if (lineY + h > y + bh)
            break;
        addText(x, lineY, w, h, line, a);
        lineY += h + 10;
    }
}

void PageComposer::HLineGo(int x, int length, int pen, int y) {
    if (ended_)
        return;
    setPen(pen);
    DrawOp op;
    op.kind = DrawOp::Kind::Line;
    op.line = QLine(x, y, x + length, y);
    op.pen = pen_;
    page().ops.append(op);
}

void PageComposer::VLineGo(int x, int y1, int pen, int y2) {
    if (ended_)
        return;
    setPen(pen);
    DrawOp op;
    op.kind = DrawOp::Kind::Line;
    op.line = QLine(x, y1, x, y2);
    op.pen = pen_;
    page().ops.append(op);
}

// Only fill == 1 gives a filled rectangle; 0, 2 or any other value does not.
void PageComposer::SikakuGo(int x, int y, int fill, int pen, int w, int hgt) {
    if (ended_)
        return;
    setPen(pen);
    DrawOp op;
    op.kind = DrawOp::Kind::Rect;
    op.box = QRect(x, y, w, hgt);
    op.fill = fill == 1;
    op.pen = pen_;
    page().ops.append(op);
}

namespace {

// Default tab stops of the rich-edit control: every half inch.
constexpr int kTabStop = 127;

// Kinds of the pieces a paragraph is cut into, as Atoms produces them.
enum class AtomKind { Char, Word, Space, Tab, Break };

// The pieces a paragraph is wrapped between: a character, a Latin word, a space, a tab, or a
// forced line break; run is the index of the run whose style it has.
struct Atom {
    AtomKind kind;
    QString text;
    int run;
};

// A stretch of neighbouring atoms of one run, drawn and measured as one text.
struct Segment {
    int run;
    QString text;
    int x; // from the line's start
    int width;
};

struct Line {
    QVector<Segment> segments;
    int width = 0;
    int fontHeight = 0; // the tallest run of the line
};

// The ideographic space U+3000 counts as a space as well, so it ends Latin words and is dropped at
// line ends.
bool IsRichSpace(QChar c) {
    return c == QLatin1Char(' ') || c.unicode() == 0x3000;
}

// Only a piece of exactly one character can match, so Latin words never count as line-start
// punctuation.
bool NoRichLineStart(const QString& t) {
    static const QString chars = QStringLiteral("。、，．）」』】〕〉》］｝");
    return t.size() == 1 && chars.contains(t.at(0));
}

// Atoms never span runs: a word split over two runs becomes two words. Each of \r, \n and U+2028
// is a break of its own, so "\r\n" gives two breaks.
QVector<Atom> Atoms(const RichParagraph& p) {
    QVector<Atom> atoms;
    for (int r = 0; r < p.runs.size(); ++r) {
        const QString& s = p.runs[r].text;
        int i = 0;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c == QChar::LineSeparator || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                atoms.append({AtomKind::Break, QString(), r});
                ++i;
            } else if (c == QLatin1Char('\t')) {
                atoms.append({AtomKind::Tab, QString(), r});
                ++i;
            } else if (IsRichSpace(c)) {
                atoms.append({AtomKind::Space, QString(c), r});
                ++i;
            } else if (c.unicode() < 0x0100) {
                int j = i;
                while (j < s.size() && s[j].unicode() < 0x0100 && !IsRichSpace(s[j]) &&
                       s[j] != QLatin1Char('\t') && s[j] != QLatin1Char('\n') &&
                       s[j] != QLatin1Char('\r'))
                    ++j;
                atoms.append({AtomKind::Word, s.mid(i, j - i), r});
                i = j;
            } else {
                // A surrogate pair stays one Char atom, so wrapping never splits it.
                const int n = (c.isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
                atoms.append({AtomKind::Char, s.mid(i, n), r});
                i += n;
            }
        }
    }
    return atoms;
}

// Holds references to the paragraph and the measurer, so it must not outlive either. scale
// multiplies every run's font height.
class LineBuilder {
public:
    LineBuilder(const RichParagraph& p, const TextMeasurer& m, double scale)
        : p_(p), m_(m), scale_(scale) {}

    int fontHeight(int run) const {
        // Never below 1. For example, 21 half points gives 37, which is 18 at scale 0.5.
        return std::max(1, int(PageComposer::RichFontHeight(p_.runs[run].halfPoints) * scale_));
    }

    // The segments of a line of atoms: neighbouring atoms of one run drawn as one text, tabs
    // moving to the next tab stop.
    Line layOut(const QVector<Atom>& atoms) const {
        Line line;
        int cursor = 0;
        int i = 0;
        while (i < atoms.size()) {
            if (atoms[i].kind == AtomKind::Tab) {
                // Always moves forward to the next multiple of 127: 0 becomes 127, 127 becomes 254
                // and 200 becomes 254.
                cursor = (cursor / kTabStop + 1) * kTabStop;
                ++i;
                continue;
            }
            Segment seg{atoms[i].run, QString(), cursor, 0};
            while (i < atoms.size() && atoms[i].kind != AtomKind::Tab && atoms[i].run == seg.run)
                seg.text += atoms[i++].text;
            const RichRun& run = p_.runs[seg.run];
            seg.width = m_.textWidth(seg.text, run.face, fontHeight(seg.run));
            cursor += seg.width;
            line.segments.append(seg);
            // Only runs that have a segment count, so a line of tabs alone keeps a height of 0.
            line.fontHeight = std::max(line.fontHeight, fontHeight(seg.run));
        }
        line.width = cursor;
        return line;
    }

    // Lays the whole candidate line out again, so every appended atom re-measures all the atoms
    // before it.
    int width(const QVector<Atom>& atoms) const { return layOut(atoms).width; }

    QVector<Line> lines(int boxWidth) const {
        QVector<Atom> atoms = Atoms(p_);
        QVector<Line> out;
        QVector<Atom> cur;
        bool wrapped = false; // the line in hand continues a line broken by the wrapping
        // Run of the last atom seen; an empty line takes its height from this run.
        int lastRun = 0;
        // Trailing spaces are removed before layout, so they add nothing to the width or the
        // alignment. An empty line gets the height of lastRun, or the default size when the
        // paragraph has no runs.
        auto flush = [&](bool byWrap) {
            while (!cur.isEmpty() && cur.last().kind == AtomKind::Space)
                cur.removeLast();
            Line line = layOut(cur);
            if (line.fontHeight == 0)
                line.fontHeight = p_.runs.isEmpty()
                                      ? PageComposer::RichFontHeight(kRichDefaultHalfPoints)
                                      : fontHeight(lastRun);
            out.append(line);
            cur.clear();
            wrapped = byWrap;
        };
        for (int i = 0; i < atoms.size(); ++i) {
            const Atom atom = atoms[i];
            lastRun = atom.run;
            if (atom.kind == AtomKind::Break) {
                flush(false);
                continue;
            }
            if ((atom.kind == AtomKind::Space || atom.kind == AtomKind::Tab) && cur.isEmpty() &&
                wrapped)
                continue; // no space at the start of a wrapped line
            cur.append(atom);
            // The width here still counts any trailing spaces, so a space that overflows takes the
            // branch below.
            if (width(cur) <= boxWidth)
                continue;
            cur.removeLast();
            // An overflowing space or tab ends the line and is dropped. wrapped is then true, so
            // further spaces at the start of the next line are skipped as well.
            if (atom.kind == AtomKind::Space || atom.kind == AtomKind::Tab) {
                flush(true);
                continue;
            }
            if (atom.kind == AtomKind::Word && atom.text.size() > 1 && width({atom}) > boxWidth) {
                // A word wider than the line: its characters fill the line.
                QVector<Atom> chars;
                for (QChar c : atom.text)
                    chars.append({AtomKind::Char, QString(c), atom.run});
                // The word's characters replace it in place, and stepping i back makes the loop
                // test its first character against the current line. Words of one character are
                // left out, so this cannot repeat forever.
                atoms.remove(i);
                for (int k = 0; k < chars.size(); ++k)
                    atoms.insert(i + k, chars[k]);
                --i;
                continue;
            }
            if (cur.isEmpty()) {
                // A single piece wider than the box goes on a line of its own, wider than the box;
                // the next atom then overflows and flushes it.
                cur.append(atom); // a line holds at least one piece
                continue;
            }
            // Punctuation that may not start a line takes the pieces before it along, as many
            // as it takes for the new line to start with another character.
            QVector<Atom> carried{atom};
            while (NoRichLineStart(carried.first().text) && cur.size() > 1 &&
                   cur.last().kind != AtomKind::Space && cur.last().kind != AtomKind::Tab)
                carried.prepend(cur.takeLast());
            flush(true);
            cur = carried;
        }
        // An empty paragraph gives one empty line, and text ending in a break gives an empty last
        // line. Nothing is added when the last flush was a wrap that left nothing behind.
        if (!cur.isEmpty() || out.isEmpty() || !wrapped)
            flush(false);
        return out;
    }

private:
    const RichParagraph& p_;
    const TextMeasurer& m_;
    double scale_;
};

} // namespace

// For example, 21 half points gives 21 × 127 / 72 = 37.04, which rounds to 37, and 24 gives 42.
int PageComposer::RichFontHeight(int halfPoints) {
    // A point is 254/72 tenths of a millimetre; the size is in half points.
    return RoundHalfEven(halfPoints * 127.0 / 72.0);
}

int PageComposer::RichLinePitch(int fontHeight) {
    // Adds about a sixth, rounded to nearest: 37 becomes 37 + 40 / 6 = 43, and 42 becomes 49.
    return fontHeight + (fontHeight + 3) / 6;
}

int PageComposer::RichEditPrint1(int left, int right, const RichText& text, int bottom, int top,
                                 int pageTop) {
    // After EndDoc nothing is drawn, and top comes back unchanged.
    if (ended_)
        return top;
    if (pageTop < 0)
        pageTop = top;
    // At least 1 wide, so with right ≤ left every piece gets a line of its own.
    const int boxWidth = std::max(right - left, 1);
    int y = top;
    for (const RichParagraph& p : text.paragraphs) {
        // Lines are wrapped once per paragraph at full size; the scaling below only changes their
        // height and widths.
        const QVector<Line> lines = LineBuilder(p, *measurer_, 1.0).lines(boxWidth);
        for (Line line : lines) {
            // A line that does not fit goes to the next page when that page has more room.
            if (y + line.fontHeight > bottom && bottom - pageTop > bottom - y) {
                NewPage();
                y = pageTop;
            }
            double scale = 1.0;
            if (y + line.fontHeight > bottom) {
                // Taller than the whole box: set smaller so that it ends inside.
                if (bottom - y <= 0)
                    return y;
                // For example, 20 left for a 37-high line gives scale 0.54.
                scale = double(bottom - y) / line.fontHeight;
            }
            const LineBuilder builder(p, *measurer_, scale);
            if (scale < 1.0) {
                // the same pieces at the smaller size
                QVector<Segment> segments;
                int x = 0;
                int tallest = 0;
                for (Segment s : line.segments) {
                    const RichRun& run = p.runs[s.run];
                    // Positions are scaled in proportion rather than laid out again, so tab stops
                    // shrink too. Only the widths are measured again, at the smaller heights.
                    s.x = int(s.x * scale);
                    s.width = measurer_->textWidth(s.text, run.face, builder.fontHeight(s.run));
                    x = std::max(x, s.x + s.width);
                    tallest = std::max(tallest, builder.fontHeight(s.run));
                    segments.append(s);
                }
                line.segments = segments;
                line.width = x;
                // Kept between 1 and the room left, so the advance below ends at or above bottom.
                line.fontHeight = std::max(1, std::min(tallest, bottom - y));
            }
            int offset = 0;
            if (p.align == RichAlign::Center)
                offset = (boxWidth - line.width) / 2;
            else if (p.align == RichAlign::Right)
                offset = boxWidth - line.width;
            // A line wider than the box starts at its left edge rather than left of it.
            offset = std::max(offset, 0);
            for (const Segment& s : line.segments) {
                const RichRun& run = p.runs[s.run];
                const int h = builder.fontHeight(s.run);
                DrawOp op;
                op.kind = DrawOp::Kind::Text;
                // one base line: a glyph's ascent is about 7/8 of its height
                op.box = QRect(left + offset + s.x, y + (line.fontHeight - h) * 7 / 8, s.width, h);
                op.text = s.text;
                op.align = Align::Left;
                op.fontHeight = h;
                // A run with no face is drawn in kRichDefaultFace.
                op.face = run.face.isEmpty() ? kRichDefaultFace : run.face;
                op.bold = run.bold;
                op.italic = run.italic;
                op.underline = run.underline;
                op.colour = run.colour;
                page().ops.append(op);
            }
            // A shrunk line advances by its height alone, ending at bottom. Full-size lines
            // advance by the pitch, which can pass bottom; the next line then goes to a new page.
            y += scale < 1.0 ? line.fontHeight : RichLinePitch(line.fontHeight);
        }
    }
    return y;
}

} // namespace sora
