#pragma once
// The check for a newer program on the maker's web folder and the hand-over to the updater.
//
// The maker's "set.ini" holds [DODar] Ver, the newest program version on the scale of
// `DataVersion`, and HELP, the date of the newest help as yyyymmdd. A missing key or an
// unreadable number counts as 0, so that the program reports that it is up to date.
//
// The check is split so that a window can keep answering: `CheckVersion` only talks to the
// network (any thread, no context), `ConcludeVersionUp` asks and acts on the window's thread.
// The update itself is done by the updater `be_up`, shipped beside the program: it is started
// with the hand-over file "Ver設定.ini" of the data folder, downloads the update archive, verifies
// its signature, replaces the program files and starts the program again. Nothing downloaded is
// run by this program.

#include "online/core/http.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace sora {

class AppContext;
struct OnlineSettings;

// The name of the running system, e.g. "Linux_6.1.0-18-amd64" (kernel type and version).
QString WindowsName();

// The value of key in [section] of an INI text (sections and keys match without regard to case);
// empty when absent.
QString IniTextValue(const QString& text, const QString& section, const QString& key);
// The number of key in [DODar] of the maker's "set.ini" text; 0 when missing or unreadable.
int ServerNumber(const QString& setIniText, const QString& key);

struct VersionCheck {
    HttpResult fetch;      // the download of "set.ini"
    int localVersion = 0;  // `DataVersion`
    int serverVersion = 0; // [DODar] Ver
    // The server offers a newer program (only when the fetch worked).
    bool offered() const { return fetch.ok() && serverVersion > localVersion; }
};

// Fetches webFolder + "set.ini" and compares its version with localVersion.
VersionCheck CheckVersion(const QString& webFolder, int localVersion, int timeoutSeconds,
                          const HttpProgress& progress = {});

// The hand-over file of the updater in the data folder.
inline const QString kVerSettingFile = QStringLiteral("Ver設定.ini");
// The update archive and its detached signature in the maker's web folder.
inline const QString kUpdateArchive = QStringLiteral("vostel.cab");
inline const QString kUpdateSignature = QStringLiteral("vostel.cab.sig");
// The names below the program folder an update may replace.
inline const QString kUpdateSet =
    QStringLiteral("soramame,soramame-cli,be_up,help,seed,Kamoku.ini,bumon.ini");

// The four lines of "Ver設定.ini".
QStringList VerSettingLines(const QString& webFolder);
// Writes "Ver設定.ini" into the data folder (Shift-JIS, CR LF), replacing any earlier one, and
// returns its path.
QString WriteVerSetting(const AppContext& ctx, const QString& webFolder);

// How the updater is started: program, arguments. Returns false when it could not be started.
using StartProgram = std::function<bool(const QString& program, const QStringList& args)>;
// Starts a program detached from this process.
bool StartDetached(const QString& program, const QStringList& args);

// Where the updater lives and what it restarts: the folder of the running program.
struct UpdaterPlace {
    QString programDir; // the folder whose files the update replaces
    QString updater;    // the updater program (programDir + "/be_up")
    QString restart;    // the program to start after the update
};
UpdaterPlace UpdaterPlaceOf(const QString& programDir, const QString& restartProgram);

enum class VersionUpOutcome {
    Failed,   // the check failed: its message was shown (unless automatic and silent)
    UpToDate, // no newer program
    Declined, // a newer program was offered and the user kept the current one
    Started   // the updater runs: the caller closes its windows so that the program ends
};

// What follows the check, on the window's thread: the error's message, "ご使用のプログラムが最新版
// です" (not in the automatic check, which stays silent then), or the question; on OK the
// hand-over file is written, the local "set.ini" removed and the updater started.
VersionUpOutcome ConcludeVersionUp(AppContext& ctx, const VersionCheck& check, bool automatic,
                                   const QString& webFolder, const UpdaterPlace& place,
                                   const StartProgram& start = StartDetached);

} // namespace sora
