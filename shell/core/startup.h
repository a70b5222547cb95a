#pragma once
// The start-up of the program without any window: what the main window's first activation does
// to bring the books into a usable state (what an interrupted restore, renewal or transfer left
// put right while this process holds the data folder's lock, old settings converted, settings
// loaded, the first
// fiscal period registered, the books opened, the journal normalised, the caches filled), the
// refresh of every activation, and the lock that keeps a second instance away.

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sora {

class AppContext;

class Startup {
public:
    enum class State { NotStarted, Starting, Running };
    enum class Outcome {
        Running, // every step finished: the main window may be used
        Close,   // the program ends now (old settings converted, or no fiscal period registered)
        Failed   // an error stopped the start-up; `error` holds its own message
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString error;
    };
    // What the main window shows after every activation.
    struct Refresh {
        bool journalToolsEnabled = false; // the menu "仕訳データ管理"
    };

    State state() const { return state_; }

    // The first activation. `runInitialSetup` shows the initial set-up modally when no fiscal
    // period is registered yet; it returns false when the user left it without registering.
    // Only runs while not started; an error leaves the start-up not started, so the next
    // activation tries again.
    Result firstActivation(AppContext& ctx, const std::function<bool()>& runInitialSetup);

    // The refresh of every activation (including the first one, after the steps above).
    Refresh everyActivation(AppContext& ctx) const;

    // The automatic check for a newer program at the end of the start-up, run when "CkSet.ini"
    // [VerUp設定] AutoVerUp is "1" (the default). The online functions install it.
    void setAutoVersionCheck(std::function<void(AppContext&)> check) {
        autoVersionCheck_ = std::move(check);
    }
    // Asks for the books' password when the user has set one (an input dialog, or the
    // command line's environment); gives nothing when none was given.
    void setPasswordAsker(std::function<std::optional<QString>(const QString& text)> ask) {
        passwordAsker_ = std::move(ask);
    }
    // Whether opening the books read-only is told through the prompter (the program) or left
    // to the caller (the command-line tool).
    void setShowReadOnlyNotice(bool show) { showReadOnlyNotice_ = show; }

    // Whether "KankyoTable.dat" of an old version is to be converted into "KankyoSet.ini".
    static bool OldSettingsPending(AppContext& ctx);
    // Converts the old settings table, keeps a copy of the old data in "DataBak" and brings
    // every data set folder below "dat" up to date. The program ends afterwards.
    static void ConvertOldVersion(AppContext& ctx);

private:
    Outcome runSteps(AppContext& ctx, const std::function<bool()>& runInitialSetup);

    State state_ = State::NotStarted;
    std::function<void(AppContext&)> autoVersionCheck_;
    std::function<std::optional<QString>(const QString&)> passwordAsker_;
    bool showReadOnlyNotice_ = true;
};

// One running instance per data folder: a lock file "soramame.lock" in the data folder, held for
// the whole run by the program and by the command-line tool while it writes. A lock left by a
// process that no longer runs is taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& appDir);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process may go on: it now holds the lock (or held it already), or the data
    // folder is read-only, so that no lock file can be made and nothing there can be written
    // (readOnlyFolder() then tells). False when another running instance holds the lock. Any
    // other failure (a full disk, a folder that has gone) raises FileError naming the lock file
    // and the reason.
    bool tryLock();
    bool isLocked() const;
    // Whether this process holds the lock of the data folder (through any SingleInstance).
    static bool heldInThisProcess(const QString& appDir);
    bool readOnlyFolder() const { return readOnlyFolder_; }
    QString lockFile() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool readOnlyFolder_ = false;
};

} // namespace sora
