#pragma once
// Network work off the window's thread, with a progress dialog and "キャンセル", and the online
// actions of the main menu and the start-up.

#include "online/core/http.h"

#include <QString>

#include <functional>

class QWidget;

namespace sora {

class AppContext;

// Runs `work` on a worker thread and waits for it while the window keeps answering: an
// application-modal progress dialog with `label` and "キャンセル" appears when the work takes more
// than a moment, showing the bytes that `work` reports through its progress callback; the cancel
// makes that callback return false.
void RunWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(const HttpProgress& progress)>& work);

// The version check of the button "バージョンアップ" (automatic = false) and of the start-up
// (true). When the updater has been started, the window of `parent` and the main window close, so
// that the program ends and the updater can replace its files.
void VersionUpCon(QWidget* parent, AppContext& ctx);

// The automatic check at start-up: the check runs on a worker thread and returns at once; its
// outcome (a question, or the message of a failure) is shown on the window's thread when no
// other modal window is open. A failure leaves the main window as it is.
void AutoVerUpCon(QWidget* mainWindow, AppContext& ctx);

// The help update ("最新ヘルプに更新").
void HelpVerUpCon(QWidget* parent, AppContext& ctx);

// Opens the maker's home page in the desktop's browser.
void OpenHomePage(AppContext& ctx);

// The folder of the program's help pages that the help update replaces.
QString ProgramHelpFolder();

} // namespace sora
