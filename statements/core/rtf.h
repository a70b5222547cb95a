#pragma once
// The RTF of the document pages: the subset a Windows rich-edit control streams out for Japanese
// text. Shift-JIS RTF (\ansicpg932) with \'xx escapes (both bytes of a double-byte character),
// \uN with its fallback (\ucN), font and colour tables, \b \i \ul \fs \f \cf, \ql \qc \qr, \par,
// \line, \tab, \pard and \plain.
//
// Reading is tolerant: unknown control words are skipped, \* destinations and the groups that
// hold no text (style sheet, document info, pictures, objects) are skipped, the text of any other
// group is kept, and bytes that do not decode become U+FFFD instead of being dropped. Bytes that
// are not RTF at all are read as plain Shift-JIS text, one paragraph per line.

#include "books/core/richtext.h"

#include <QByteArray>

namespace sora {

// Reads RTF (or plain Shift-JIS text) into paragraphs and runs. A run whose font is not in the
// font table gets the document's default font, or kRichDefaultFace when there is none.
RichText ReadRtf(const QByteArray& rtf);

// Writes the text as the rich-edit control does: \ansicpg932, a font table (every font with
// \fcharset128), a colour table when a run has a colour, characters with a Shift-JIS form as
// \'xx pairs, others as \uN with "?" as fallback, every paragraph ended by \par.
QByteArray WriteRtf(const RichText& doc);

// Whether the bytes start as RTF does ("{\rtf").
bool LooksLikeRtf(const QByteArray& bytes);

} // namespace sora
