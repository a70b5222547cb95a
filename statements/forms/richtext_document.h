#pragma once
// The document pages' editor text: rich text (books/core/richtext) to and from the QTextDocument
// of a text edit. Faces keep the names the documents use ("ＭＳ ゴシック") whatever font the
// screen substitutes for them.

#include "books/core/richtext.h"

class QTextDocument;

namespace sora {

// Replaces the document's content: one block per paragraph with its alignment, one fragment per
// run with its face, size, bold, italic, underline and colour.
void SetRichText(QTextDocument& doc, const RichText& text);
// The document's content as paragraphs and runs (an empty block keeps the style of its mark).
RichText RichTextOf(const QTextDocument& doc);

} // namespace sora
