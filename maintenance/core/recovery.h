#pragma once
// What an interrupted restore, renewal, cancel of a renewal, data transfer or repair left in the
// data folder, put right before the books are opened.
//
// Each of those operations builds its new folder or file beside the target under a hidden name,
// moves the target aside under another hidden name, and switches with renames. A stop between
// the renames (a crash, a power loss) leaves the hidden folders behind, sometimes with the
// target gone. The recovery never deletes anything that could be the only copy of the books:
//  - an old folder moved aside goes back to its place when the place is empty, and is otherwise
//    kept below "DataBak" (the switch had happened);
//  - a new folder whose switch never happened is removed only when its place holds the books
//    (it is a copy of something that still exists: a backup, the drive, the data set itself);
//  - a cancelled data set goes back when the settings still name it, else below "DataBak";
//  - a table file renamed aside by a repair goes back when its place is empty.

#include <QString>
#include <QStringList>

namespace sora {

class AppContext;

// The stamped folder below "DataBak/<group>" that receives a folder kept aside (made on demand
// by the caller): "DataBak/<group>/<yyyyMMddHHmm>", with seconds and a counter when taken.
QString KeepAsideFolder(const AppContext& ctx, const QString& group);

// Puts right what interrupted operations left in the data folder; returns one line per thing
// done, for the user (empty when nothing was found). A step that fails is reported in its line
// and the rest goes on.
QStringList RecoverInterruptedWork(AppContext& ctx);

} // namespace sora
