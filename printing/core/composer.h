#pragma once
// The page composer: the drawing primitives the report layouts use, recording every page of a
// report as drawing operations (tenths of a millimetre). Font face and height, and the pen width,
// carry over from one call to the next and from page to page.

#include "books/core/richtext.h"
#include "printing/core/page.h"

namespace sora {

class PageComposer {
public:
    // measurer: how texts are measured for wrapping and clipping; nullptr = fixed pitch.
    explicit PageComposer(const TextMeasurer* measurer = nullptr);

    // Page setup of the pages begun from now on.
    void SetPageSetup(const PageSetup& setup) { setup_ = setup; }

    // Starts the document with its first page; drawing before BeginDoc starts it as well.
    void BeginDoc();
    void NewPage();
    // Ends the document; later drawing is ignored.
    void EndDoc();
    int pageCount() const { return int(doc_.pages.size()); }

    void SetCaption(const QString& caption) { doc_.caption = caption; }
    // Asks for "ページ n/m" on every page, placed from the layout's left offset.
    void SetPageNumbers(bool on, int left);

    void SetFontName(const QString& face) { face_ = face; }
    const QString& fontName() const { return face_; }
    void SetFontHeight(int h) { fontHeight_ = h; }
    int fontHeight() const { return fontHeight_; }

    // Width of text in the current face at height h.
    int TextWidth(const QString& text, int h) const;

    // Sets the font height to h. Single line: text in the box (x, y)-(x + w, y + h), left,
    // centred or right-aligned (align 0, 1, 2), cut at the box; bh is not used. Multi-line:
    // text wrapped to width w, one line every h + 10 from y down; lines that do not end inside
    // the box (x, y)-(x + w, y + bh) are not drawn.
    void DrawTextGo(int x, int y, bool multiLine, const QString& text, int align, int h, int w,
                    int bh);
    // Lines and rectangles; a pen width above 0 becomes the pen from now on.
    void HLineGo(int x, int length, int pen, int y);
    void VLineGo(int x, int y1, int pen, int y2);
    // Rectangle (x, y)-(x + w, y + hgt), filled light grey when fill is 1, white otherwise.
    void SikakuGo(int x, int y, int fill, int pen, int w, int hgt);
    // Flows rich text into the box left..right × top..bottom: styled runs, paragraphs aligned
    // left, centred or right, lines wrapped at the box's width (Latin words whole when they fit,
    // Japanese text between any two characters, no line starting with 。、）」 and the like).
    // A line that does not fit above bottom goes to a new page, where the text goes on from
    // pageTop (the page's own top; top when pageTop < 0); no line reaches below bottom (a line
    // taller than the whole box is set smaller). Returns the y below the last line drawn, on the
    // last page (top when there is nothing to draw).
    int RichEditPrint1(int left, int right, const RichText& text, int bottom, int top,
                       int pageTop = -1);
    // The font height (0.1 mm) of a size in half points, and the line pitch of that height.
    static int RichFontHeight(int halfPoints);
    static int RichLinePitch(int fontHeight);

    // The composed document (call after EndDoc).
    const ReportDocument& document() const { return doc_; }
    ReportDocument takeDocument() { return std::move(doc_); }

private:
    Page& page();
    void setPen(int pen);
    void addText(int x, int y, int w, int h, const QString& text, Align align);

    const TextMeasurer* measurer_;
    FixedPitchMeasurer fixed_;
    ReportDocument doc_;
    PageSetup setup_;
    QString face_ = kGothicFace;
    int fontHeight_ = 30;
    int pen_ = 1;
    bool begun_ = false;
    bool ended_ = false;
};

} // namespace sora
