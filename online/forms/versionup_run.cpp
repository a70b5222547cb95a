/*
 * Runs the online version and help checks and their downloads, and opens the home page.
 * RunWithProgress is the shared driver: the work runs on a QThread while a local event loop keeps
 * the windows answering, and progress and cancel pass between the threads through atomics polled
 * by a 100 ms timer. VersionUpCon and HelpVerUpCon wait through it. AutoVerUpCon starts its own
 * thread, returns at once and shows its answer later on the window's thread. When the updater has
 * started, CloseForUpdate closes the windows so the program can end.
 */
#include "online/forms/versionup_run.h"

#include "books/core/appdir.h"
#include "books/core/context.h"
#include "online/core/helpupdate.h"
#include "online/core/onlinesettings.h"
#include "online/core/versionup.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>

namespace sora {

void RunWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(const HttpProgress& progress)>& work) {
    // Atomics, because the worker writes progress while the timer reads it on the window's thread.
    std::atomic<bool> cancel{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{-1};
    // Once a cancel is seen, this callback returns false on every further call.
    const HttpProgress progress = [&](qint64 d, qint64 t) {
        done = d;
        total = t;
        return !cancel.load();
    };
    QThread* thread = QThread::create([&] { work(progress); });
    // A range of 0..0 shows a busy bar until the work reports a positive total.
    QProgressDialog dialog(label, QStringLiteral("キャンセル"), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("OnlineProgress"));
    dialog.setWindowTitle(QStringLiteral("ダウンロード"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] { cancel = true; });
    QTimer tick;
    // Example: total 2,048,000 bytes and done 512,000 give value 250 of 1000 and the label "… 500
    // / 2000 KB".
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        if (dialog.wasCanceled())
            cancel = true;
        const qint64 t = total.load();
        if (t > 0) {
            dialog.setMaximum(1000);
            dialog.setValue(static_cast<int>(done.load() * 1000 / t));
            dialog.setLabelText(
                label + QStringLiteral("\n%1 / %2 KB").arg(done.load() / 1024).arg(t / 1024));
        }
    });
    QEventLoop loop;
    // Connected before the thread starts, so an early finish still queues the quit for
    // loop.exec().
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    tick.start(100);
    thread->start();
    // Shown at once: being application-modal, it keeps a second click away from the windows.
    dialog.show();
    loop.exec();
    // The function returns only after the thread has ended, so the locals that `work` and
    // `progress` reference stay alive while the worker uses them.
    thread->wait();
    delete thread;
    dialog.close();
}

namespace {

UpdaterPlace ThisProgram() {
    return UpdaterPlaceOf(QCoreApplication::applicationDirPath(),
                          QCoreApplication::applicationFilePath());
}

// Closes the window of `from` (the maintenance window) and the main window behind it.
void CloseForUpdate(QWidget* from) {
    if (!from)
        return;
    // `main` is the window behind the maintenance window. If `from` is already in the main window,
    // `top` itself is taken as main.
    QWidget* top = from->window();
    QPointer<QWidget> main = top->parentWidget() ? top->parentWidget()->window() : nullptr;
    if (top != main && top->parentWidget())
        top->close();
    else
        main = top;
    // Deferred to the event loop, so the main window closes after the current slot has returned.
    // The QPointer skips a window that is already gone.
    QTimer::singleShot(0, qApp, [main] {
        if (main)
            main->close();
    });
}

} // namespace

void VersionUpCon(QWidget* parent, AppContext& ctx) {
    const OnlineSettings s = ReadOnlineSettings(ctx);
    VersionCheck check;
    RunWithProgress(
        parent, QStringLiteral("バージョンを確認しています…"), [&](const HttpProgress& p) {
            // With `check` filled on the worker, the result is concluded back on this thread after
            // RunWithProgress returns.
            check = CheckVersion(s.webFolder, ctx.Seti.DataVersion, s.timeoutSeconds, p);
        });
    if (ConcludeVersionUp(ctx, check, false, s.webFolder, ThisProgram()) ==
        VersionUpOutcome::Started)
        CloseForUpdate(parent);
}

void AutoVerUpCon(QWidget* mainWindow, AppContext& ctx) {
    const OnlineSettings s = ReadOnlineSettings(ctx);
    const int version = ctx.Seti.DataVersion;
    // Shared, because the worker and the deferred answer outlive this function. The worker gets
    // copies of the settings and the version, never ctx.
    auto check = std::make_shared<VersionCheck>();
    auto abandon = std::make_shared<std::atomic<bool>>(false);
    QThread* thread = QThread::create([check, abandon, s, version] {
        *check = CheckVersion(s.webFolder, version, s.timeoutSeconds,
                              [abandon](qint64, qint64) { return !abandon->load(); });
    });
    // Leaving the program ends the check within a second instead of waiting for its time-out.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, thread, [thread, abandon] {
        *abandon = true;
        // Raising `abandon` makes the check's callback return false. Waiting here ends the thread
        // before the application tears down.
        thread->wait();
    });
    QPointer<QWidget> window = mainWindow;
    AppContext* c = &ctx;
    // A shared callable, so the 500 ms retry can queue the same function again.
    auto conclude = std::make_shared<std::function<void()>>();
    *conclude = [window, c, check, s, conclude] {
        if (!window)
            return;
        // The answer waits until the user has left any modal window.
        if (QApplication::activeModalWidget()) {
            // Retries every 500 ms while any modal window is open. The timer is tied to `window`,
            // so no retry runs once it is deleted.
            QTimer::singleShot(500, window, *conclude);
            return;
        }
        if (ConcludeVersionUp(*c, *check, true, s.webFolder, ThisProgram()) ==
            VersionUpOutcome::Started)
            CloseForUpdate(window);
        *conclude = nullptr; // ends the self-reference
    };
    // The finished signal comes from the worker, so this runs on the main window's thread, and it
    // does not run at all once that window is deleted.
    QObject::connect(thread, &QThread::finished, mainWindow, [conclude] {
        if (*conclude)
            (*conclude)();
    });
    // The thread object deletes itself after it ends, since nothing waits for it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

QString ProgramHelpFolder() {
    const QString found =
        ProgramDataDir(QCoreApplication::applicationDirPath(), QStringLiteral("help"));
    // When ProgramDataDir finds nothing, the "help" folder beside the executable is used.
    return found.isEmpty()
               ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"))
               : found;
}

void HelpVerUpCon(QWidget* parent, AppContext& ctx) {
    const OnlineSettings s = ReadOnlineSettings(ctx);
    const QString folder = ProgramHelpFolder();
    HelpCheck check;
    RunWithProgress(parent, QStringLiteral("ヘルプのバージョンを確認しています…"),
                    [&](const HttpProgress& p) {
                        check = CheckHelp(s.webFolder, folder, s.timeoutSeconds, p);
                    });
    // The download runs only when ConcludeHelpCheck returns true.
    if (!ConcludeHelpCheck(ctx, check))
        return;
    HelpUpdateResult result;
    RunWithProgress(
        parent, QStringLiteral("ヘルプをダウンロードしています…"), [&](const HttpProgress& p) {
            result = UpdateHelp(s.webFolder, ctx.Seti.ProgramName, folder, s.timeoutSeconds, p);
        });
    // The server date comes from the earlier check, not from the download.
    ReportHelpUpdate(ctx, result, check.serverDate);
}

void OpenHomePage(AppContext& ctx) {
    QDesktopServices::openUrl(QUrl(ReadOnlineSettings(ctx).homePage));
}

} // namespace sora
