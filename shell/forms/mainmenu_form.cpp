/*
 * The main window's behaviour: eight picture buttons are placed on a three-by-three grid, and the
 * menu bar's items carry the same MenuAction values; each control is enabled only once the
 * start-up is running and an opener for its action is registered. Every activation, whether a
 * change of activation or the first showing, is queued and then handled by MainActive, which runs
 * the start-up the first time and the refresh every time. Buttons and menu items all dispatch
 * through ImageClick, which prepares the hand-over values, calls the opener and then runs
 * MainActive again. Closing runs the close handler only after a start-up that reached Running.
 */
#include "shell/forms/mainmenu_form.h"

#include "books/core/context.h"
#include "books/forms/help.h"
#include "books/forms/pictures.h"
#include "settings/forms/initialsetup_form.h"
#include "shell/core/exitbackup.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>

namespace sora {

namespace {

// One picture button: its grid cell (indices into kColumns and kRows), the action it dispatches,
// its tooltip, its caption and its icon.
struct ButtonPlace {
    int column; // 0..2
    int row;    // 0..2
    MenuAction action;
    const char* hint;
    const char* text;
    Picture picture;
};

// Left edges of the three columns and top edges of the three rows, in client-area pixels; column
// 2, row 1 puts a button at (344, 128), and with width 105 its right edge is 449, inside the
// 531-wide client area.
constexpr int kColumns[] = {40, 192, 344};
constexpr int kRows[] = {24, 128, 240};
constexpr int kButtonWidth = 105;
constexpr int kButtonHeight = 81;
constexpr int kIconSize = 46;

// Picture buttons 1..8 in their order.
const ButtonPlace kPlaces[TForm1::kPictureButtons] = {
    {0, 0, MenuAction::Ledger, "各科目の一覧", "元帳", Picture::Ledger},
    {0, 1, MenuAction::Maintenance, "ﾊﾞｯｸｱｯﾌﾟ・ﾊﾞｰｼﾞｮﾝｱｯﾌﾟ・繰越処理", "メンテナンス",
     Picture::Maintenance},
    {0, 2, MenuAction::Settings, "部門と科目設定など", "環境設定", Picture::Settings},
    {1, 0, MenuAction::TransferSlip, "振替", "振替伝票", Picture::TransferSlip},
    {1, 1, MenuAction::ReceiptSlip, "現金の入金", "入金伝票", Picture::CashIn},
    {1, 2, MenuAction::PaymentSlip, "現金の出金", "出金伝票", Picture::CashOut},
    {2, 0, MenuAction::Aggregation, "各集計", "集計", Picture::Aggregation},
    {2, 1, MenuAction::Aggregation, "各集計", "集計", Picture::Aggregation},
};

// The selectors match only the object names PictureButton and HelpButton set below, so the
// organisation label keeps its own look.
const char* kButtonStyle =
    "QToolButton#PictureButton { border: 1px solid #c9d3df; border-radius: 6px;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #edf1f6);"
    " color: #1d2a3a; padding-top: 4px; }"
    "QToolButton#PictureButton:hover { border-color: #6f95c6;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dde9f7); }"
    "QToolButton#PictureButton:pressed { background: #cddcf0; }"
    "QToolButton#PictureButton:focus { border: 2px solid #4a7cc0; }"
    "QToolButton#PictureButton:disabled { color: #9aa3ad; background: #f4f5f7;"
    " border-color: #dfe3e8; }"
    "QToolButton#HelpButton { border: none; background: transparent; }";

} // namespace

TForm1::TForm1(AppContext& ctx, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName(QStringLiteral("Form1"));
    // The caption: product name, data version with three decimals, release date.
    setWindowTitle(QStringLiteral("%1 Ver%2 2009.8.19 ")
                       .arg(ctx_.Seti.ProductName)
                       .arg(ctx_.Seti.DataVersion / 1000.0, 0, 'f', 3));
    // The books' password, when the user has set one, is asked once at the start.
    startup_.setPasswordAsker([this](const QString& text) -> std::optional<QString> {
        // Override cursors stack: this arrow covers the wait cursor MainActive has set during the
        // start-up, and restoreOverrideCursor brings the wait cursor back.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        bool ok = false;
        const QString given = QInputDialog::getText(this, QStringLiteral("パスワード"), text,
                                                    QLineEdit::Password, QString(), &ok);
        QApplication::restoreOverrideCursor();
        // Cancelling gives nullopt (no password given); an accepted empty text is returned as an
        // empty string.
        return ok ? std::optional<QString>(given) : std::nullopt;
    });

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    client->setFixedSize(kClientWidth, kClientHeight);
    client->setStyleSheet(QString::fromLatin1(kButtonStyle));
    setCentralWidget(client);

    buildPictureButtons(client);

    helpButton_ = new QToolButton(client);
    helpButton_->setObjectName(QStringLiteral("HelpButton"));
    // 531 - 17 - 4 = 510 puts the 17-pixel help button 4 pixels in from the right edge.
    helpButton_->setGeometry(kClientWidth - 17 - 4, 4, 17, 17);
    helpButton_->setIcon(QIcon(DrawPicture(Picture::Help, 17, devicePixelRatioF())));
    helpButton_->setIconSize(QSize(17, 17));
    helpButton_->setToolTip(QStringLiteral("ヘルプを開く"));
    // Without focus the help button stays out of the keyboard path, so focus moves only among the
    // picture buttons; F1 reaches help instead.
    helpButton_->setFocusPolicy(Qt::NoFocus);
    helpButton_->setCursor(Qt::PointingHandCursor);
    connect(helpButton_, &QToolButton::clicked, this, &TForm1::HelpClick);

    orgLabel_ = new QLabel(client);
    orgLabel_->setObjectName(QStringLiteral("OrgLabel"));
    // Below the third row of buttons (240 + 81 = 321) and 10 pixels in from each side.
    orgLabel_->setGeometry(10, 345, kClientWidth - 20, 40);
    orgLabel_->setAlignment(Qt::AlignCenter);
    orgLabel_->setTextFormat(Qt::PlainText);
    QFont f = orgLabel_->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    orgLabel_->setFont(f);
    QPalette pal = orgLabel_->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 40, 200));
    orgLabel_->setPalette(pal);

    buildMenus();
    // The main window's layout is held at the size hint of the menu bar plus the fixed client, and
    // setFixedSize stops the user resizing it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    setFixedSize(sizeHint());

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &TForm1::HelpClick);

    // Defaults for the replaceable pieces, which the setters in the header can swap.
    help_ = [this](int topic) { ShowHelp(this, topic); };
    initialSetup_ = [this] { return runInitialSetup(); };
    closeHandler_ = [](AppContext& c, const QDateTime& now) { return AutoBackupOnExit(c, now); };

    // After a failed start the next activation tries again; the activation that follows the
    // error message itself does not (it would show the same error for ever), but coming back
    // from another program does.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // Losing the active state lifts the block, so coming back to the program retries a failed
        // start-up.
        if (s != Qt::ApplicationActive)
            retryBlocked_ = false;
    });

    // Nothing is running yet, so this disables every button and menu item.
    updateActions();
}

TForm1::~TForm1() = default;

void TForm1::buildPictureButtons(QWidget* client) {
    for (int i = 0; i < kPictureButtons; ++i) {
        const ButtonPlace& place = kPlaces[i];
        auto* b = new QToolButton(client);
        b->setObjectName(QStringLiteral("PictureButton"));
        // The number property is 1-based, the same numbering pictureButton takes.
        b->setProperty("number", i + 1);
        b->setGeometry(kColumns[place.column], kRows[place.row], kButtonWidth, kButtonHeight);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(QIcon(DrawPicture(place.picture, kIconSize, devicePixelRatioF())));
        b->setIconSize(QSize(kIconSize, kIconSize));
        b->setText(QString::fromUtf8(place.text));
        b->setToolTip(QString::fromUtf8(place.hint));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::StrongFocus);
        // The filter turns Enter into a click; see eventFilter.
        b->installEventFilter(this);
        const MenuAction action = place.action;
        connect(b, &QToolButton::clicked, this, [this, action] { ImageClick(action); });
        buttons_[i] = b;
        buttonActions_[i] = action;
    }
    // The eighth button is built, counted by updateActions and returned by pictureButton(8), but
    // stays hidden.
    buttons_[7]->hide();
}

QAction* TForm1::addMenuItem(QMenu* menu, const QString& text, MenuAction action) {
    QAction* a = menu->addAction(text);
    connect(a, &QAction::triggered, this, [this, action] { ImageClick(action); });
    // One action can sit in several menus; items_ keeps all its items, so they are enabled and
    // disabled together.
    items_[action].append(a);
    return a;
}

void TForm1::buildMenus() {
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    exit_ = file->addAction(QStringLiteral("終了(&X)"));
    // Exit goes through close(), so closeEvent and its backup run as for the window's close
    // button.
    connect(exit_, &QAction::triggered, this, &QWidget::close);

    QMenu* ops = bar->addMenu(QStringLiteral("操作(&O)"));
    addMenuItem(ops, QStringLiteral("元帳"), MenuAction::Ledger);
    addMenuItem(ops, QStringLiteral("メンテナンス"), MenuAction::Maintenance);
    addMenuItem(ops, QStringLiteral("環境設定"), MenuAction::Settings);
    addMenuItem(ops, QStringLiteral("振替伝票"), MenuAction::TransferSlip);
    addMenuItem(ops, QStringLiteral("入金伝票"), MenuAction::ReceiptSlip);
    addMenuItem(ops, QStringLiteral("出金伝票"), MenuAction::PaymentSlip);
    QMenu* sums = ops->addMenu(QStringLiteral("集計"));
    addMenuItem(sums, QStringLiteral("仕訳日記帳"), MenuAction::JournalBook);
    addMenuItem(sums, QStringLiteral("集計一覧"), MenuAction::AggregationList);
    addMenuItem(sums, QStringLiteral("科目別"), MenuAction::ByAccount);
    addMenuItem(sums, QStringLiteral("NPO決算"), MenuAction::Settlement);

    QMenu* info = bar->addMenu(QStringLiteral("ｲﾝﾌｫﾒｰｼｮﾝ(&I)"));
    QMenu* online = info->addMenu(QStringLiteral("オンライン"));
    addMenuItem(online, QStringLiteral("ソフトウェア開発部　ホームページを開く(&W)"),
                MenuAction::HomePage);
    addMenuItem(online, QStringLiteral("プログラムバージョンアップ"), MenuAction::VersionUp);
    addMenuItem(online, QStringLiteral("最新ヘルプに更新"), MenuAction::HelpUpdate);
    addMenuItem(online, QStringLiteral("開発元に問い合わせ"), MenuAction::Contact);
    addMenuItem(online, QStringLiteral("ソラマメ会計の注文"), MenuAction::Order);
    addMenuItem(info, QStringLiteral("データ最適化"), MenuAction::Optimise);
    addMenuItem(info, QStringLiteral("データ管理"), MenuAction::DataManagement);
    // Kept apart because its enabling follows the refresh's journalToolsEnabled, not the openers.
    journalTools_ = info->addMenu(QStringLiteral("仕訳データ管理"));
    addMenuItem(journalTools_, QStringLiteral("データ整理"), MenuAction::TidyUp);
    addMenuItem(journalTools_, QStringLiteral("ゴミ箱を空にする"), MenuAction::EmptyTrash);
}

void TForm1::setOpener(MenuAction action, std::function<void()> opener) {
    // An empty function removes the opener, which disables the action's controls again.
    if (opener)
        openers_[action] = std::move(opener);
    else
        openers_.erase(action);
    updateActions();
}

bool TForm1::hasOpener(MenuAction action) const {
    return openers_.count(action) != 0;
}

void TForm1::updateActions() {
    // After a failed start the state is NotStarted, so every control stays disabled until a retry
    // succeeds.
    const bool running = startup_.state() == Startup::State::Running;
    for (int i = 0; i < kPictureButtons; ++i)
        buttons_[i]->setEnabled(running && hasOpener(buttonActions_[i]));
    for (auto& [action, list] : items_) {
        const bool enabled = running && hasOpener(action);
        for (QAction* a : list)
            a->setEnabled(enabled);
    }
    // Starts true and changes only with the refresh flag in MainActive, whatever the start-up
    // state.
    journalTools_->menuAction()->setEnabled(journalToolsEnabled_);
}

QToolButton* TForm1::pictureButton(int number) const {
    // Numbers outside 1..8 give null instead of indexing past the array.
    return number >= 1 && number <= kPictureButtons ? buttons_[number - 1] : nullptr;
}

QList<QAction*> TForm1::menuActions(MenuAction action) const {
    const auto it = items_.find(action);
    return it == items_.end() ? QList<QAction*>() : it->second;
}

void TForm1::showOrgName() {
    orgLabel_->setText(ctx_.Seti.OrgName2);
}

bool TForm1::runInitialSetup() {
    TSyokisetF form(ctx_, this);
    form.exec();
    return form.model().registered();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a picture button presses it, as Space does (the arrow keys move between them).
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The watched object is checked against buttons_, so the filter never clicks any other
        // button.
        auto* button = qobject_cast<QToolButton*>(watched);
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            std::find(buttons_.begin(), buttons_.end(), button) != buttons_.end()) {
            button->click();
            // Returning true consumes the key so it never reaches the button itself.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // ActivationChange comes both when the window gains and when it loses activation; only gaining
    // queues the activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        queueActivation();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // The first showing: centred on the screen, and the start-up begins even where the window
    // system does not activate new windows by itself.
    if (const QScreen* s = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    queueActivation();
}

void TForm1::queueActivation() {
    // Several triggers in one event-loop turn, such as the first showing and its activation,
    // collapse into one MainActive call.
    if (activationQueued_)
        return;
    // Runs after the event has been delivered: the start-up may open modal windows.
    activationQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before MainActive, so an activation during a modal window of the start-up
            // can queue again; that nested call stops at the Starting check below.
            activationQueued_ = false;
            // A window hidden or closed before the queued call runs is skipped.
            if (isVisible())
                MainActive();
        },
        Qt::QueuedConnection);
}

void TForm1::MainActive() {
    if (startup_.state() == Startup::State::NotStarted && !retryBlocked_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The set-up runner lifts the wait cursor while its modal form is open and sets it again
        // for the remaining steps.
        const Startup::Result r = startup_.firstActivation(ctx_, [this] {
            QApplication::restoreOverrideCursor();
            // Without a runner, the set-up counts as not registered.
            const bool registered = initialSetup_ && initialSetup_();
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return registered;
        });
        QApplication::restoreOverrideCursor();
        // Shown also on Close and Failed, so the label shows whatever name the settings hold.
        showOrgName();
        if (r.outcome == Startup::Outcome::Close) {
            // Close leaves the state not Running, so closeEvent makes no backup.
            close();
            return;
        }
        if (r.outcome == Startup::Outcome::Failed) {
            // The message box's own closing activates the window again; without this block the
            // same start-up error would come back in a loop.
            retryBlocked_ = true;
            updateActions();
            ctx_.prompter().message(r.error, QStringLiteral("エラー"));
            return;
        }
    }
    // Reached by a nested activation while the start-up's modal windows are open; the refresh
    // waits until the start-up ends.
    if (startup_.state() == Startup::State::Starting)
        return;
    const Startup::Refresh refresh = startup_.everyActivation(ctx_);
    journalToolsEnabled_ = refresh.journalToolsEnabled;
    showOrgName();
    updateActions();
}

void TForm1::ImageClick(MenuAction action) {
    // inAction_ keeps a second click, arriving while an opener's modal form runs, from dispatching
    // again.
    if (inAction_ || startup_.state() != Startup::State::Running)
        return;
    const auto it = openers_.find(action);
    if (it == openers_.end())
        return;
    // A copy, so an opener that replaces or removes its own entry through setOpener does not
    // destroy the function it is running.
    const std::function<void()> opener = it->second;
    inAction_ = true;
    try {
        PrepareMenuAction(ctx_, action);
        opener();
    } catch (const std::exception& e) {
        ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
    }
    inAction_ = false;
    // The refresh after the form closes shows what the form changed, such as the organisation name
    // or the journal-tools flag.
    MainActive();
}

void TForm1::HelpClick() {
    if (help_)
        help_(helptopics::MainMenu);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The automatic backup belongs to books that were opened: a start that ended early (no
    // period registered, old settings converted) or failed has nothing to back up.
    if (startup_.state() == Startup::State::Running && closeHandler_) {
        bool mayClose = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            // A false result from the handler keeps the window open.
            mayClose = closeHandler_(ctx_, QDateTime::currentDateTime());
        } catch (const std::exception& e) {
            // The wait cursor is lifted while the error message is shown, then set again; after an
            // exception mayClose stays true and the window closes.
            QApplication::restoreOverrideCursor();
            ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        QApplication::restoreOverrideCursor();
        if (!mayClose) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

} // namespace sora
