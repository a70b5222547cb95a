/*
 * Hosts the monthly statements in one modal dialog. A tab bar chooses a page, selectTab deletes
 * the previous page and builds the chosen one, and the page's titleChanged signal drives the
 * window title. Printing from the menu or the button goes through PrintClick, which frames the
 * page's print with the hand-over values. The window geometry is restored on construction and
 * saved once when the dialog closes. A second dialog shows the figures-by-account page alone, with
 * its own print and exit menu.
 */
#include "books_reports/forms/monthly_view_form.h"

#include "books/forms/help.h"
#include "books/forms/reportgrid_view.h"
#include "books/forms/ui_conventions.h"
#include "books/forms/windowstate.h"
#include "books_reports/forms/monthly_pages.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace sora {

namespace {

constexpr int kMonthlyHelpTopic = 10037;
// Key under which the window geometry is restored and saved.
const QString kWindowName = QStringLiteral("TGetuhi_ViewF");

} // namespace

TGetuhi_ViewF::TGetuhi_ViewF(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("月次集計"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("ファイル(&F)"));
    printAction_ = file->addAction(QStringLiteral("印刷(&P)"));
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("終了(&X)"));
    connect(printAction_, &QAction::triggered, this, &TGetuhi_ViewF::PrintClick);
    connect(exit, &QAction::triggered, this, &QDialog::accept);
    layout->setMenuBar(menu);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 4, 6, 0);
    printButton_ = new QPushButton(QStringLiteral("印刷"), this);
    auto* help = new QPushButton(QStringLiteral("ヘルプを開く"), this);
    // Off, so that Enter in the dialog does not press print or help as a default button.
    printButton_->setAutoDefault(false);
    help->setAutoDefault(false);
    // The button triggers the menu action, so both reach PrintClick by the same route.
    connect(printButton_, &QPushButton::clicked, this, [this] { printAction_->trigger(); });
    connect(help, &QPushButton::clicked, this, &TGetuhi_ViewF::HelpClick);
    buttons->addWidget(printButton_);
    buttons->addWidget(help);
    buttons->addStretch();
    layout->addLayout(buttons);

    tabs_ = new QTabBar(this);
    for (const QString& caption : TabCaptions())
        tabs_->addTab(caption);
    layout->addWidget(tabs_);
    client_ = new QVBoxLayout;
    client_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(client_, 1);

    resize(960, 680);
    // A saved geometry replaces the size set just before.
    WindowState(ctx.appDir()).restore(this, kWindowName);
    // Adding the first tab already made index 0 current before this connection existed, so the
    // explicit call below builds the first page, and builds it once.
    connect(tabs_, &QTabBar::currentChanged, this, &TGetuhi_ViewF::selectTab);
    selectTab(0);
}

TGetuhi_ViewF::~TGetuhi_ViewF() = default;

QStringList TGetuhi_ViewF::TabCaptions() {
    return {QStringLiteral(" 貸借対照表 "), QStringLiteral(" 収支計算書 "),
            QStringLiteral(" 科目別集計 "), QStringLiteral(" 残高試算表 ")};
}

void TGetuhi_ViewF::selectTab(int index) {
    if (index < 0 || index >= tabs_->count())
        return;
    if (tabs_->currentIndex() != index) {
        tabs_->setCurrentIndex(index); // comes back here through currentChanged
        return;
    }
    // Deleting the old page also drops its titleChanged connection.
    if (page_) {
        client_->removeWidget(page_);
        delete page_;
        page_ = nullptr;
    }
    const QString caption = tabs_->tabText(index);
    setWindowTitle(caption);
    // For example, " 貸借対照表 " becomes "貸借対照表印刷(&P)". The window title keeps the padded caption
    // until the page gives one.
    printAction_->setText(caption.trimmed() + QStringLiteral("印刷(&P)"));
    switch (index) {
    case 0:
        page_ = new BalanceSheetPage(ctx_, this);
        break;
    case 1:
        page_ = new IncomeStatementPage(ctx_, this);
        break;
    case 2:
        page_ = new FiguresByAccountPage(ctx_, this);
        break;
    default:
        page_ = new TrialBalancePage(ctx_, this);
        break;
    }
    // The page's constructor already recomputed and emitted titleChanged before the connection
    // below existed, so its title is read here.
    if (!page_->title().isEmpty())
        setWindowTitle(page_->title());
    connect(page_, &MonthlyPage::titleChanged, this, [this](const QString& title) {
        setWindowTitle(title);
        ctx_.hand.MonthlyTitleChanged = false;
    });
    // Lowered here as well, because that first setTitle raised the flag while no handler was
    // connected.
    ctx_.hand.MonthlyTitleChanged = false;
    client_->addWidget(page_);
    // Wide enough for the page's columns once it is laid out.
    QTimer::singleShot(0, this, [this] {
        // Skips the fit while the dialog is hidden, as for the constructor's selectTab(0), and
        // once the page has gone.
        if (page_ && isVisible())
            FitColumns(this, page_->gridView());
    });
}

void TGetuhi_ViewF::PrintClick() {
    ctx_.hand.ReportFamily = QStringLiteral("月次");
    // MonthlyPrintRequest is raised only for the duration of the page's print call.
    ctx_.hand.MonthlyPrintRequest = true;
    if (page_)
        page_->printReport();
    ctx_.hand.MonthlyPrintRequest = false;
}

void TGetuhi_ViewF::HelpClick() {
    ShowHelp(this, kMonthlyHelpTopic);
}

void TGetuhi_ViewF::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        HelpClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TGetuhi_ViewF::closeEvent(QCloseEvent* event) {
    // QDialog::closeEvent rejects the dialog, which reaches done as well; saved_ makes the
    // geometry save happen once.
    if (!saved_) {
        WindowState(ctx_).save(this, kWindowName);
        saved_ = true;
    }
    QDialog::closeEvent(event);
}

void TGetuhi_ViewF::done(int result) {
    if (!saved_) {
        WindowState(ctx_).save(this, kWindowName);
        saved_ = true;
    }
    QDialog::done(result);
}

void OpenMonthlyView(QWidget* parent, AppContext& ctx) {
    // On the stack: exec blocks until the dialog closes, and the dialog and its page are destroyed
    // on return.
    TGetuhi_ViewF view(ctx, parent);
    view.exec();
}

// ------------------------------------------------------------------ figures by account alone

FiguresByAccountDialog::FiguresByAccountDialog(AppContext& ctx, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("補助科目"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("ファイル(&F)"));
    QAction* print = file->addAction(QStringLiteral("印刷(&P)"));
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("終了(&X)"));
    layout->setMenuBar(menu);
    page_ = new FiguresByAccountPage(ctx, this);
    layout->addWidget(page_);
    // Sets only the report family; MonthlyPrintRequest is left as it is.
    connect(print, &QAction::triggered, this, [this, &ctx] {
        ctx.hand.ReportFamily = QStringLiteral("月次");
        page_->printReport();
    });
    connect(exit, &QAction::triggered, this, &QDialog::accept);
    resize(900, 640);
    FitColumnsOnFirstShow(this, page_->gridView());
}

void OpenFiguresByAccount(QWidget* parent, AppContext& ctx) {
    FiguresByAccountDialog dialog(ctx, parent);
    dialog.exec();
}

} // namespace sora
