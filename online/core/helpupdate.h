#pragma once
// The help update. The program's help is the folder "help" of <topic>.html pages beside the
// program; the maker publishes it as one cabinet archive, "help/" + program name + "_help.cab" in
// its web folder, and the date of the newest help as [DODar] HELP of its "set.ini".
//
// The installed date is the last-write time of the local help folder (in local time, as
// yyyymmdd; 0 when there is none). An update unpacks the archive into a new folder beside the old
// one and switches the two by renaming, so the help is either the old or the new one, never a
// mixture; the new folder is written on the day of the download, which becomes its date.

#include "online/core/http.h"

#include <QString>

namespace sora {

class AppContext;

// The date of the local help folder, 0 when it does not exist.
int InstalledHelpDate(const QString& helpFolder);

// The help archive's path in the maker's web folder.
QString HelpArchivePath(const QString& programName);

struct HelpCheck {
    HttpResult fetch;
    int installedDate = 0;
    int serverDate = 0; // [DODar] HELP
    bool offered() const { return fetch.ok() && installedDate < serverDate; }
};

// Fetches webFolder + "set.ini" and compares its help date with the local help folder's.
HelpCheck CheckHelp(const QString& webFolder, const QString& helpFolder, int timeoutSeconds,
                    const HttpProgress& progress = {});

// Unpacks the cabinet archive `cabPath` into `folder` (created). Entries with an absolute name
// or ".." are refused, and so is the whole archive. Returns false with the reason in `error`.
bool UnpackCabinetArchive(const QString& cabPath, const QString& folder, QString* error);

// Switches `target` (a folder, may be missing) to the unpacked folder `fresh` beside it by two
// renames, the old folder going away last. On a failure `target` stays as it was.
bool SwitchFolder(const QString& fresh, const QString& target, QString* error);

struct HelpUpdateResult {
    HttpResult fetch; // the archive's download
    QString error;    // the user's message: the download's, or of unpacking or switching
    bool ok() const { return fetch.ok() && error.isEmpty(); }
};

// Downloads the help archive and switches it into place of `helpFolder`.
HelpUpdateResult UpdateHelp(const QString& webFolder, const QString& programName,
                            const QString& helpFolder, int timeoutSeconds,
                            const HttpProgress& progress = {});

// The questions and messages of the help update, on the window's thread: the check's error, or
// "ご使用のプログラムが最新版です", or the question. True when the user wants the update.
bool ConcludeHelpCheck(AppContext& ctx, const HelpCheck& check);
// The message after an update: its error, or the completion with the server's date.
void ReportHelpUpdate(AppContext& ctx, const HelpUpdateResult& result, int serverDate);

// The whole help update on the calling thread (the command line and tests).
void HelpVerUp(AppContext& ctx, const QString& webFolder, const QString& helpFolder,
               int timeoutSeconds);

} // namespace sora
