/*
 * Converts between the RichText paragraph/run model and a QTextDocument. SetRichText rebuilds the
 * document block by block through FormatOf, and RichTextOf walks blocks and fragments back into
 * runs through RunOf. Both directions use the face stored under kFaceProperty, so a run keeps its
 * face name even when the screen renders a different family.
 */
#include "statements/forms/richtext_document.h"

#include <QBrush>
#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace sora {

namespace {

// The face as the document names it, kept beside the family the screen may substitute.
constexpr int kFaceProperty = QTextFormat::UserProperty + 1;

// The face goes both into the families and under kFaceProperty. Half points become points, so 21
// gives 10.5 pt. A negative colour leaves the foreground unset; any other 0xRRGGBB value gets an
// opaque alpha.
QTextCharFormat FormatOf(const RichRun& r) {
    QTextCharFormat f;
    const QString face = r.face.isEmpty() ? kRichDefaultFace : r.face;
    f.setFontFamilies(QStringList{face});
    f.setProperty(kFaceProperty, face);
    f.setFontPointSize(r.halfPoints / 2.0);
    f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(r.italic);
    f.setFontUnderline(r.underline);
    if (r.colour >= 0)
        f.setForeground(QColor::fromRgb(QRgb(0xFF000000u | uint(r.colour))));
    return f;
}

// This is the inverse of FormatOf. The face comes from the property, else the first family, else
// the default. A size of 10.5 pt rounds to 21 half points, and an unset size (0) gives the
// default. The colour keeps the low 24 bits, and only when a foreground brush is set.
RichRun RunOf(const QTextCharFormat& f, const QString& text) {
    RichRun r;
    r.text = text;
    r.face = f.property(kFaceProperty).toString();
    if (r.face.isEmpty()) {
        const QStringList families = f.fontFamilies().toStringList();
        r.face = families.isEmpty() ? kRichDefaultFace : families.first();
    }
    const double pt = f.fontPointSize();
    r.halfPoints = pt > 0 ? int(std::lround(pt * 2)) : kRichDefaultHalfPoints;
    r.bold = f.fontWeight() >= QFont::Bold;
    r.italic = f.fontItalic();
    r.underline = f.fontUnderline();
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        r.colour = int(f.foreground().color().rgb() & 0xFFFFFFu);
    return r;
}

Qt::Alignment AlignmentOf(RichAlign a) {
    switch (a) {
    case RichAlign::Center:
        return Qt::AlignHCenter;
    case RichAlign::Right:
        return Qt::AlignRight;
    case RichAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

void SetRichText(QTextDocument& doc, const RichText& text) {
    doc.clear();
    QTextCursor cursor(&doc);
    // A single edit block makes the whole rebuild one undo step.
    cursor.beginEditBlock();
    for (int i = 0; i < text.paragraphs.size(); ++i) {
        const RichParagraph& p = text.paragraphs[i];
        QTextBlockFormat block;
        block.setAlignment(AlignmentOf(p.align));
        // An empty paragraph takes its mark from a default run, so it still has a style without
        // text.
        const QTextCharFormat mark =
            p.runs.isEmpty() ? FormatOf(RichRun{}) : FormatOf(p.runs.first());
        // clear() leaves one empty block, so the first paragraph reuses it instead of inserting
        // another.
        if (i == 0) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(mark);
        } else {
            cursor.insertBlock(block, mark);
        }
        for (const RichRun& r : p.runs)
            if (!r.text.isEmpty())
                cursor.insertText(r.text, FormatOf(r));
    }
    cursor.endEditBlock();
}

RichText RichTextOf(const QTextDocument& doc) {
    RichText text;
    // A document whose single block is empty holds nothing.
    if (doc.blockCount() == 1 && doc.firstBlock().text().isEmpty())
        return text;
    for (QTextBlock b = doc.firstBlock(); b.isValid(); b = b.next()) {
        RichParagraph p;
        // Justify, or no horizontal flag at all, reads back as Left.
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        p.align = a.testFlag(Qt::AlignHCenter) ? RichAlign::Center
                  : a.testFlag(Qt::AlignRight) ? RichAlign::Right
                                               : RichAlign::Left;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.isValid())
                p.runs.append(RunOf(frag.charFormat(), frag.text()));
        }
        // A block with no fragments yields one empty run carrying the block format that
        // SetRichText set as its mark.
        if (p.runs.isEmpty())
            p.runs.append(RunOf(b.charFormat(), QString()));
        MergeRuns(p);
        text.paragraphs.append(p);
    }
    return text;
}

} // namespace sora
