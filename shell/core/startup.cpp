#include "shell/core/startup.h"

#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/csv.h"
#include "books/core/fileops.h"
#include "books/core/ini.h"
#include "books/core/settings.h"
#include "books/core/textfile.h"
#include "maintenance/core/recovery.h"
#include "settings/core/password.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QMutex>
#include <QSet>

#include <exception>

namespace sora {

namespace {

const QString kDataVersionSection = QStringLiteral("データバージョン");
const QString kSettingKey = QStringLiteral("設定");
// The last version that kept its settings in the table "KankyoTable".
constexpr int kLastTableSettingsVersion = 1002;

QString Join(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

// The lock files held by this process.
QMutex& heldMutex() {
    static QMutex m;
    return m;
}
QSet<QString>& heldLocks() {
    static QSet<QString> held;
    return held;
}
QString lockPathOf(const QString& appDir) {
    return QFileInfo(QDir(appDir).filePath(QStringLiteral("soramame.lock"))).absoluteFilePath();
}

} // namespace

bool Startup::OldSettingsPending(AppContext& ctx) {
    const QString kankyoSet = ctx.path(files::KankyoSet);
    const qint64 version =
        NumberFromText(ReadIni(kankyoSet, kDataVersionSection, kSettingKey, QStringLiteral("0")));
    return QFileInfo::exists(ctx.path(files::KankyoTable)) && version < kLastTableSettingsVersion &&
           !QFileInfo::exists(kankyoSet);
}

void Startup::ConvertOldVersion(AppContext& ctx) {
    ConvertOldSettings(ctx);

    // Keep a copy of everything old before anything is deleted; without the copy nothing is.
    const QString dataBak = Join(ctx.appDir(), files::DataBakFolder);
    ForceFolder(dataBak);
    const QString dat = ctx.path(files::DatFolder);
    if (QFileInfo(dat).isDir() && !CopyFiles(dat, dataBak))
        throw FileError(QStringLiteral("古いデータの控えを作れませんでした: %1").arg(dataBak));
    const QString oldTable = Join(ctx.appDir(), QStringLiteral("KankyoTable.*"));
    if (!CopyFiles(oldTable, dataBak))
        throw FileError(QStringLiteral("古い設定の控えを作れませんでした: %1").arg(dataBak));

    // Every data set folder below "dat" is opened as the current data set, so that its tables
    // are brought up to date; loose files of old versions are removed.
    const QString savedName = ctx.Seti.DataSetName;
    if (QFileInfo(dat).isDir()) {
        for (const QString& name : ListFolder(dat)) {
            if (name == QLatin1String(".") || name == QLatin1String(".."))
                continue;
            if (name.contains(QLatin1Char('.'))) {
                DeleteFiles(Join(dat, name));
                continue;
            }
            if (!IsSafeDataSetName(name) || !QFileInfo(Join(dat, name)).isDir())
                continue;
            ctx.Seti.DataSetName = name;
            OpenBooks(ctx);
            ctx.books.ExecSql(QStringLiteral("UPDATE BumonTable SET HyojiChk=?"), {true});
            const QString oldSet = FindPath(ctx.datasetDir(), QStringLiteral("Set.ini"));
            if (QFileInfo::exists(oldSet))
                DeleteFiles(oldSet);
        }
    }
    ctx.books.endSession();
    ctx.Seti.DataSetName = savedName;

    DeleteFiles(oldTable);
}

Startup::Result Startup::firstActivation(AppContext& ctx,
                                         const std::function<bool()>& runInitialSetup) {
    Result result;
    if (state_ != State::NotStarted) {
        result.outcome = Outcome::Running;
        return result;
    }
    state_ = State::Starting;
    try {
        result.outcome = runSteps(ctx, runInitialSetup);
    } catch (const std::exception& e) {
        result.outcome = Outcome::Failed;
        result.error = QString::fromUtf8(e.what());
    }
    state_ = result.outcome == Outcome::Running ? State::Running : State::NotStarted;
    return result;
}

Startup::Outcome Startup::runSteps(AppContext& ctx, const std::function<bool()>& runInitialSetup) {
    if (OldSettingsPending(ctx) && OldSettingsConvertible(ctx)) {
        ConvertOldVersion(ctx);
        return Outcome::Close;
    }

    // Leftovers of an operation that was cut off are put right before the settings name a
    // folder; only by the holder of the lock, so that no operation in progress is disturbed.
    if (SingleInstance::heldInThisProcess(ctx.appDir())) {
        const QStringList done = RecoverInterruptedWork(ctx);
        if (!done.isEmpty())
            ctx.prompter().message(QStringLiteral("前回の処理が途中で止まっていたため、次のとおり"
                                                  "直しました。\r\n") +
                                       done.join(QStringLiteral("\r\n")),
                                   QStringLiteral("確認"));
    }

    LoadSettings(ctx);
    if (ctx.Seti.PeriodStart == 0) {
        ctx.hand.OpenedFromMenu = 0;
        const bool registered = runInitialSetup ? runInitialSetup() : false;
        if (!registered || ctx.Seti.PeriodStart == 0)
            return Outcome::Close;
        LoadSettings(ctx);
    }

    const QString locked = UnlockBooks(ctx, passwordAsker_);
    if (!locked.isEmpty())
        throw FileError(locked);
    OpenBooks(ctx);
    // Books opened read-only (a read-only folder or medium, damaged files, books another
    // program writes) can be viewed and printed, never changed.
    const bool readOnly = ctx.books.isReadOnly();
    ctx.Seti.DataEditable = !readOnly;
    LoadBackupOptions(ctx);
    // Journal rows of old versions kept the credit side's department empty. Rows whose debit
    // department is 0 as well would only be rewritten with the same value, so they are skipped:
    // the effect is the same, without rewriting every row without a department at each start.
    if (!readOnly)
        ctx.books.ExecSql(QStringLiteral("UPDATE SiwakeTable SET Bumonid1=Bumonid "
                                         "WHERE Bumonid1=? AND Bumonid IS NOT ? AND PASSWORDCHK=?"),
                          {0, 0, false});
    for (void (*load)(AppContext&) : {&LoadDepartmentKinds, &LoadDepartments, &LoadAccounts}) {
        try {
            load(ctx);
        } catch (const std::exception&) {
            // A table whose file cannot be opened at all leaves its cache empty: the books are
            // still opened, read-only, so that the repair and the restore can be reached.
            if (ctx.books.unreadableFiles().isEmpty())
                throw;
        }
    }
    if (readOnly && showReadOnlyNotice_)
        ctx.prompter().message(ctx.books.readOnlyNotice(), QStringLiteral("確認"));

    if (autoVersionCheck_ &&
        ReadIni(ctx.path(files::CkSet), QStringLiteral("VerUp設定"), QStringLiteral("AutoVerUp"),
                QStringLiteral("1")) == QLatin1String("1"))
        autoVersionCheck_(ctx);
    return Outcome::Running;
}

Startup::Refresh Startup::everyActivation(AppContext& ctx) const {
    // The period chosen in the maintenance form stays chosen: only the newest period is latest.
    ctx.Seti.LatestPeriod = ctx.Periods.isEmpty() || ctx.Seti.CurrentPeriod >= ctx.Periods.size();
    Refresh r;
    r.journalToolsEnabled = ctx.Seti.DataEditable;
    return r;
}

SingleInstance::SingleInstance(const QString& appDir)
    : path_(QDir(appDir).filePath(QStringLiteral("soramame.lock"))) {}

SingleInstance::~SingleInstance() {
    if (isLocked()) {
        const QMutexLocker lock(&heldMutex());
        heldLocks().remove(QFileInfo(path_).absoluteFilePath());
    }
}

bool SingleInstance::heldInThisProcess(const QString& appDir) {
    const QMutexLocker lock(&heldMutex());
    return heldLocks().contains(lockPathOf(appDir));
}

bool SingleInstance::tryLock() {
    if (isLocked())
        return true;
    lock_ = std::make_unique<QLockFile>(path_);
    // A lock is stale only when its process has gone, never because the program ran for long.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        const QMutexLocker lock(&heldMutex());
        heldLocks().insert(QFileInfo(path_).absoluteFilePath());
        return true;
    }
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    if (error == QLockFile::LockFailedError)
        return false;
    const QString folder = QFileInfo(path_).absolutePath();
    // (Qt asks the file system, which refuses a read-only medium even to the administrator.)
    if (QFileInfo(folder).isDir() && !QFileInfo(folder).isWritable()) {
        readOnlyFolder_ = true;
        return true;
    }
    // The lock file could not be made: say why, from a write of our own in its place.
    QString reason;
    QFile probe(path_);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        reason = probe.errorString();
    } else {
        if (probe.write("0", 1) != 1 || !probe.flush())
            reason = probe.errorString();
        probe.close();
        probe.remove();
    }
    if (reason.isEmpty())
        reason = QStringLiteral("原因は分かりません");
    throw FileError(QStringLiteral("ロックファイル %1 を作成できません（%2）")
                        .arg(QDir::toNativeSeparators(path_), reason));
}

bool SingleInstance::isLocked() const {
    return lock_ && lock_->isLocked();
}

} // namespace sora
