#pragma once
// The main window: nine places for picture buttons, the menu bar, the organisation's name, and
// the start-up on the first activation. Every action opens its form through an opener that the
// subsystems register; an action without an opener is shown disabled.

#include "shell/core/menuactions.h"
#include "shell/core/startup.h"

#include <QDateTime>
#include <QMainWindow>

#include <array>
#include <functional>
#include <map>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace sora {

class AppContext;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Size of the window's client area below the menu bar.
    static constexpr int kClientWidth = 531;
    static constexpr int kClientHeight = 439;
    static constexpr int kPictureButtons = 8;

    explicit TForm1(AppContext& ctx, QWidget* parent = nullptr);
    ~TForm1() override;

    // Registers the function that opens the form of an action (modally) and enables the
    // action's buttons and menu items.
    void setOpener(MenuAction action, std::function<void()> opener);
    bool hasOpener(MenuAction action) const;

    // Replaceable pieces (tests): how a help topic is shown, how the initial set-up is run (true
    // when a period was registered), and what closing does (true when the window may close).
    void setHelpHandler(std::function<void(int topic)> handler) { help_ = std::move(handler); }
    void setInitialSetupRunner(std::function<bool()> runner) { initialSetup_ = std::move(runner); }
    void setCloseHandler(std::function<bool(AppContext&, const QDateTime&)> handler) {
        closeHandler_ = std::move(handler);
    }

    Startup& startup() { return startup_; }

    // The activation of the window: the start-up the first time, the refresh every time.
    void MainActive();
    // Dispatches an action: hand-over values, then the action's opener.
    void ImageClick(MenuAction action);
    void HelpClick();

    // Controls, for tests and for later subsystems.
    QToolButton* pictureButton(int number) const; // 1..8
    QToolButton* helpButton() const { return helpButton_; }
    QLabel* orgLabel() const { return orgLabel_; }
    QMenu* journalToolsMenu() const { return journalTools_; }
    QList<QAction*> menuActions(MenuAction action) const;
    QAction* exitAction() const { return exit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPictureButtons(QWidget* client);
    void buildMenus();
    QAction* addMenuItem(QMenu* menu, const QString& text, MenuAction action);
    void updateActions();
    void showOrgName();
    void queueActivation();
    bool runInitialSetup();

    AppContext& ctx_;
    Startup startup_;
    std::array<QToolButton*, kPictureButtons> buttons_{};
    std::array<MenuAction, kPictureButtons> buttonActions_{};
    QToolButton* helpButton_ = nullptr;
    QLabel* orgLabel_ = nullptr;
    QMenu* journalTools_ = nullptr;
    QAction* exit_ = nullptr;
    std::map<MenuAction, QList<QAction*>> items_;
    std::map<MenuAction, std::function<void()>> openers_;
    std::function<void(int)> help_;
    std::function<bool()> initialSetup_;
    std::function<bool(AppContext&, const QDateTime&)> closeHandler_;
    bool journalToolsEnabled_ = true;
    bool activationQueued_ = false;
    bool shownOnce_ = false;
    bool retryBlocked_ = false;
    bool inAction_ = false;
};

} // namespace sora
