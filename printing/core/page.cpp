/*
 * Turns paper sizes into page extents, adds the page number to a page's operations only when the
 * page is viewed, measures text for the fixed-pitch face and breaks text into lines of a given
 * width. WrapText first splits each paragraph into tokens with Tokenize. It then fills lines
 * through the measurer, moving whole Latin words down and keeping the line-break rules of
 * NoLineEnd and NoLineStart. The remaining functions round numbers and read texts and lines back
 * from a composed page.
 */
#include "printing/core/page.h"

#include <cmath>

namespace sora {

int PageSetup::width() const {
    const int shortSide = paper == PaperSize::A4 ? 2100 : 1820;
    const int longSide = paper == PaperSize::A4 ? 2970 : 2570;
    // Portrait pages are as wide as the short side and landscape swaps the two, so A4 landscape is
    // 2970 wide and 2100 high.
    return landscape ? longSide : shortSide;
}

int PageSetup::height() const {
    const int shortSide = paper == PaperSize::A4 ? 2100 : 1820;
    const int longSide = paper == PaperSize::A4 ? 2970 : 2570;
    return landscape ? shortSide : longSide;
}

DrawOp PageNumberOp(int left, int index, int count) {
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    // The index is 0-based and shown from 1; the right-aligned box spans left + 1500 to left +
    // 1800, so with a left of 100 the text ends at 1900.
    op.text = QStringLiteral("ページ %1/%2").arg(index + 1).arg(count);
    op.align = Align::Right;
    op.fontHeight = 30;
    op.face = kGothicFace;
    op.box = QRect(left + 1500, 220, 300, 30);
    return op;
}

QVector<DrawOp> PageOpsForView(const ReportDocument& doc, int index) {
    if (index < 0 || index >= doc.pageCount())
        return {};
    // The page's operations are copied, so appending the page number leaves the document itself
    // unchanged.
    QVector<DrawOp> ops = doc.pages[index].ops;
    if (doc.pageNumbers)
        ops.append(PageNumberOp(doc.pageNumberLeft, index, doc.pageCount()));
    return ops;
}

bool FixedPitchMeasurer::IsHalfWidth(QChar c) {
    const ushort u = c.unicode();
    // Everything below U+0100 and the half-width katakana block count as half width; all else,
    // surrogates included, counts as full width.
    return u < 0x0100 || (u >= 0xFF61 && u <= 0xFF9F);
}

int FixedPitchMeasurer::textWidth(const QString& text, const QString&, int h) const {
    int halves = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isLowSurrogate())
            continue; // counted with its high surrogate
        halves += IsHalfWidth(c) ? 1 : 2;
    }
    // Widths are counted in halves and divided once at the end: A, B and one kanji at h 40 make 4
    // halves, 80 wide; 3 halves at h 35 give 105 / 2 = 52, rounded down.
    return halves * h / 2;
}

namespace {

enum class TokenKind { Space, Word, Char };

struct Token {
    TokenKind kind;
    QString text;
};

bool IsSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.unicode() == 0x3000;
}

bool IsWordChar(QChar c) {
    return !IsSpace(c) && c.unicode() < 0x0100;
}

// Each space is its own token, a run of non-space characters below U+0100 is one word, and every
// other character is one token, with a surrogate pair kept together so that no line splits it.
QVector<Token> Tokenize(const QString& s) {
    QVector<Token> tokens;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (IsSpace(c)) {
            tokens.append({TokenKind::Space, QString(c)});
            ++i;
        } else if (IsWordChar(c)) {
            int j = i;
            while (j < s.size() && IsWordChar(s[j]))
                ++j;
            tokens.append({TokenKind::Word, s.mid(i, j - i)});
            i = j;
        } else {
            const int n = (c.isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
            tokens.append({TokenKind::Char, s.mid(i, n)});
            i += n;
        }
    }
    return tokens;
}

// Japanese line breaking: an opening bracket does not end a line, closing brackets and
// punctuation do not start one.
bool NoLineEnd(const QString& c) {
    static const QString chars = QStringLiteral("（「『【〔［｛〈《(");
    // Only one-unit tokens can match, so a word or a surrogate pair is never held back by these
    // rules.
    return c.size() == 1 && chars.contains(c.at(0));
}

bool NoLineStart(const QString& c) {
    static const QString chars = QStringLiteral("）」』】〕］｝〉》、。，．・：；？！ー々ゝゞ)");
    return c.size() == 1 && chars.contains(c.at(0));
}

QString TrimRight(QString s) {
    while (!s.isEmpty() && IsSpace(s.back()))
        s.chop(1);
    return s;
}

} // namespace

QStringList WrapText(const QString& text, int width, const QString& face, int h,
                     const TextMeasurer& measurer) {
    QString normalised = text;
    // CRLF is replaced first so it becomes one break and not two; each paragraph then yields at
    // least one line, an empty one for an empty paragraph.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));

    QStringList lines;
    // The full width is allowed: a text that measures exactly width fits.
    auto fits = [&](const QString& s) { return measurer.textWidth(s, face, h) <= width; };
    for (const QString& paragraph : paragraphs) {
        QString cur;
        bool wrapped = false; // a line of this paragraph has been broken off
        // flush sets wrapped, so after the first break any space that would open a line is
        // dropped, while the paragraph's own leading spaces are kept.
        auto flush = [&]() {
            lines.append(TrimRight(cur));
            cur.clear();
            wrapped = true;
        };
        for (const Token& token : Tokenize(paragraph)) {
            if (token.kind == TokenKind::Space && cur.isEmpty() && wrapped)
                continue; // no space at the start of a wrapped line
            if (fits(cur + token.text)) {
                cur += token.text;
                continue;
            }
            if (token.kind == TokenKind::Space) {
                // A space that does not fit ends the line and is itself dropped.
                flush();
            } else if (token.kind == TokenKind::Word && !fits(token.text)) {
                // A word wider than the line: break it between characters.
                for (QChar c : token.text) {
                    // The first character goes onto an empty line even when it alone is too wide,
                    // so each line holds at least one character and the loop always moves on.
                    if (!cur.isEmpty() && !fits(cur + c))
                        flush();
                    cur += c;
                }
            } else {
                // The character that may not end a line, or the one before a character that may
                // not start one, moves down with it when the line keeps some text.
                QString carried;
                const QString last = cur.isEmpty() ? QString() : cur.right(1);
                // cur.size() > 1 keeps at least one character on the line being ended, and a low
                // surrogate as the last character marks a pair, which is not carried. Example:
                // with cur = 金額（ and a token that does not fit, the bracket moves down and the
                // next line begins with it, followed by the token.
                if (cur.size() > 1 && (NoLineEnd(last) ||
                                       (NoLineStart(token.text) && !last.at(0).isLowSurrogate()))) {
                    carried = last;
                    cur.chop(1);
                }
                // A line of spaces only is dropped rather than emitted blank; the token then
                // starts a fresh line even when it alone is wider than width.
                if (!TrimRight(cur).isEmpty())
                    flush();
                else
                    cur.clear();
                cur = carried + token.text;
            }
        }
        lines.append(TrimRight(cur));
    }
    return lines;
}

int RoundHalfEven(double v) {
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5)
        return int(f) + 1;
    if (diff < 0.5)
        return int(f);
    // Exactly halfway the even neighbour wins: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2 because
    // its floor, -3, is odd.
    return (std::fmod(f, 2.0) == 0.0) ? int(f) : int(f) + 1;
}

QStringList PageTexts(const Page& page) {
    QStringList texts;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Text)
            texts.append(op.text);
    return texts;
}

const DrawOp* FindText(const Page& page, const QString& text) {
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Text && op.text == text)
            return &op;
    return nullptr;
}

QVector<DrawOp> PageLines(const Page& page) {
    QVector<DrawOp> lines;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Line)
            lines.append(op);
    return lines;
}

} // namespace sora
