#pragma once
// A composed report: pages of drawing operations in tenths of a millimetre, origin at the top
// left of the printable area (the paper's corner plus the margins). The composer writes them,
// the renderer draws them on a preview, a printer or a PDF.

#include <QLine>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

namespace sora {

// Margins of the printable area on every page, in 0.1 mm.
inline constexpr int kMarginLeft = 51;
inline constexpr int kMarginTop = 51;

// Font faces the layouts name; the renderer maps them to installed fonts.
inline const QString kGothicFace = QStringLiteral("ＭＳ ゴシック");
inline const QString kPGothicFace = QStringLiteral("ＭＳ Ｐゴシック");

enum class PaperSize { A4, B5 };

struct PageSetup {
    PaperSize paper = PaperSize::A4;
    bool landscape = false;
    // Paper size in 0.1 mm: A4 2100 × 2970, B5 (JIS) 1820 × 2570, swapped in landscape.
    int width() const;
    int height() const;
    bool operator==(const PageSetup&) const = default;
};

enum class Align { Left = 0, Center = 1, Right = 2 };

struct DrawOp {
    enum class Kind { Text, Line, Rect };
    Kind kind = Kind::Text;
    // Text: the line's box (x, y, width, font height). Rect: the rectangle.
    QRect box;
    // Line: from p1 to p2.
    QLine line;
    int pen = 1;       // Line and Rect: pen width in 0.1 mm
    bool fill = false; // Rect: light grey when true, white otherwise
    // Text: one line, drawn from the top of its box.
    QString text;
    Align align = Align::Left;
    int fontHeight = 30;
    QString face;
    bool clipped = false; // the text is wider than its box and is cut at the box
    // Text of rich text: its style (plain black text otherwise).
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = -1; // 0xRRGGBB; -1 = black
};

struct Page {
    PageSetup setup;
    QVector<DrawOp> ops;
};

struct ReportDocument {
    QString caption = QStringLiteral("印刷プレビュー");
    QVector<Page> pages;
    // "ページ n/m" is drawn on every page when viewed or printed (the total is known only once
    // the whole document is composed); pageNumberLeft is the layout's left offset.
    bool pageNumbers = false;
    int pageNumberLeft = 0;

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.isEmpty(); }
};

// The operations to draw for page index (0-based): the composed ones plus the page number.
QVector<DrawOp> PageOpsForView(const ReportDocument& doc, int index);
// The page-number text operation for page index (0-based) of count pages.
DrawOp PageNumberOp(int left, int index, int count);

// Text measurement for wrapping and clipping. The renderer provides one backed by the real fonts;
// the fixed-pitch one below is exact for the monospaced Gothic face.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Advance width of text in 0.1 mm for a font of face and height h (0.1 mm).
    virtual int textWidth(const QString& text, const QString& face, int h) const = 0;
};

// Full-width characters are h wide, half-width ones (ASCII, Latin-1, half-width katakana) h / 2.
class FixedPitchMeasurer : public TextMeasurer {
public:
    int textWidth(const QString& text, const QString& face, int h) const override;
    static bool IsHalfWidth(QChar c);
};

// Splits text into lines no wider than width: its own line breaks are kept, Latin words move
// whole to the next line when they can, other text breaks between characters; a line holds at
// least one character.
QStringList WrapText(const QString& text, int width, const QString& face, int h,
                     const TextMeasurer& measurer);

// Round to nearest, ties to even.
int RoundHalfEven(double v);

// Reading composed pages (tests, tools): the texts of a page in drawing order, and the first
// text operation whose text equals text (nullptr when none).
QStringList PageTexts(const Page& page);
const DrawOp* FindText(const Page& page, const QString& text);
QVector<DrawOp> PageLines(const Page& page);

} // namespace sora
