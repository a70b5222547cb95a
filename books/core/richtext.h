#pragma once
// Styled text as the document pages keep it: paragraphs with an alignment, each a list of runs
// of one style. The settlement documents are stored as RTF (statements/core/rtf), edited in the
// document pages and printed by the page composer; all three meet in this plain model.

#include <QString>
#include <QVector>

namespace sora {

// A run of text in one style. The text holds no paragraph break; a forced line break inside the
// paragraph is U+2028 (QChar::LineSeparator), a tab is '\t'.
struct RichRun {
    QString text;
    QString face;        // font name as the documents name it ("ＭＳ ゴシック")
    int halfPoints = 20; // font size in half points (20 = 10 pt)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = -1; // 0xRRGGBB; -1 = the automatic colour (black)

    // Same style (everything but the text).
    bool sameStyle(const RichRun& o) const {
        return face == o.face && halfPoints == o.halfPoints && bold == o.bold &&
               italic == o.italic && underline == o.underline && colour == o.colour;
    }
    bool operator==(const RichRun&) const = default;
};

enum class RichAlign { Left = 0, Center = 1, Right = 2 };

struct RichParagraph {
    RichAlign align = RichAlign::Left;
    QVector<RichRun> runs;
    QString text() const;
    bool operator==(const RichParagraph&) const = default;
};

struct RichText {
    QVector<RichParagraph> paragraphs;

    // The paragraphs' texts joined by "\n" (a forced line break also becomes "\n").
    QString plainText() const;
    // No paragraph holds any text.
    bool isEmpty() const;
    bool operator==(const RichText&) const = default;
};

// The default face and size of the document pages.
inline const QString kRichDefaultFace = QStringLiteral("ＭＳ ゴシック");
inline constexpr int kRichDefaultHalfPoints = 20;

// Plain text as rich text: one paragraph per line (CR LF, LF or CR end a line; a final line end
// adds no paragraph), left-aligned, every run in the given face and size.
RichText RichTextFromPlain(const QString& text, const QString& face = kRichDefaultFace,
                           int halfPoints = kRichDefaultHalfPoints);

// Joins neighbouring runs of the same style and drops empty runs; a paragraph without text
// keeps one empty run in the style of its first run (the height of its line).
void MergeRuns(RichParagraph& paragraph);

} // namespace sora
