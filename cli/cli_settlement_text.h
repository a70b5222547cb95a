#pragma once
// soramame-cli settlement-text: the RTF of a settlement document page, read into a file or stored
// from one, so that scripts can fill the documents.
//
//   settlement-text --page 6|7|8 [--kind K] --get FILE.rtf
//   settlement-text --page 6|7|8 [--kind K] --set FILE.rtf
//
// Page 6 is the confirmation, 7 the business report's text of department kind K (default: the
// first kind), 8 the submission letter. --get writes the stored RTF as it is, or the page's
// starting text when nothing is stored; --set stores the file's RTF (a plain Shift-JIS text file
// is stored as RTF, one paragraph per line).

#include <QStringList>
#include <QTextStream>

namespace sora {

class AppContext;

int CliSettlementText(AppContext& ctx, const QStringList& args, QTextStream& out);

} // namespace sora
