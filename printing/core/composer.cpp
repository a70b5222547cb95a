#include "printing/core/composer.h"

#include <algorithm>

namespace sora {

PageComposer::PageComposer(const TextMeasurer* measurer)
    : measurer_(measurer ? measurer : &fixed_) {}

void PageComposer::BeginDoc() {
    if (begun_)
        return;
    begun_ = true;
    doc_.pages.append(Page{setup_, {}});
}

void PageComposer::NewPage() {
    if (ended_)
        return;
    if (!begun_) {
        BeginDoc();
        return;
    }
    doc_.pages.append(Page{setup_, {}});
}

void PageComposer::EndDoc() {
    ended_ = true;
}

void PageComposer::SetPageNumbers(bool on, int left) {
    doc_.pageNumbers = on;
    doc_.pageNumberLeft = left;
}

Page& PageComposer::page() {
    if (!begun_)
        BeginDoc();
    return doc_.pages.last();
}

int PageComposer::TextWidth(const QString& text, int h) const {
    return measurer_->textWidth(text, face_, h);
}

void PageComposer::setPen(int pen) {
    if (pen > 0)
        pen_ = pen;
}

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
    op.clipped = TextWidth(text, h) > w;
    page().ops.append(op);
}

void PageComposer::DrawTextGo(int x, int y, bool multiLine, const QString& text, int align, int h,
                              int w, int bh) {
    if (ended_)
        return;
    SetFontHeight(h);
    const Align a = align == 1 ? Align::Center : align == 2 ? Align::Right : Align::Left;
    if (!multiLine) {
        addText(x, y, w, h, text, a);
        return;
    }
    const QStringList lines = WrapText(text, w, face_, h, *measurer_);
    int lineY = y;
    for (const QString& line : lines) {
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

int PageComposer::RichEditPrint1(int left, int right, const QString& text, int bottom, int top) {
    if (ended_)
        return top;
    const int h = fontHeight_;
    const QStringList lines = WrapText(text, right - left, face_, h, *measurer_);
    int y = top;
    bool pageHasText = false;
    for (const QString& line : lines) {
        if (y + h > bottom && pageHasText) {
            NewPage();
            y = top;
            pageHasText = false;
        }
        addText(left, y, right - left, h, line, Align::Left);
        pageHasText = true;
        y += h + 10;
    }
    return y;
}

} // namespace sora
