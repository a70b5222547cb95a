/*
 * A modal dialog shows one settlement page at a time under a tab bar. It has a menu and a tool
 * button for printing the page or the cover, and a date line. The constructor builds the menu,
 * date bar, tabs and an empty client layout, restores the window geometry, clears the unsaved flag
 * and shows page 1. Tab changes pass through tabChanged, which holds the current tab while
 * ctx_.hand.SettlementUnsaved is set and otherwise rebuilds the page in showPage. Printing
 * prepares the hand-over values and then calls preview_. Closing runs through reject and mayClose,
 * and done stores the geometry.
 */
#include "statements/forms/settlement_view.h"

#include "books/forms/help.h"
#include "books/forms/pictures.h"
#include "books/forms/toolbuttons.h"
#include "books/forms/windowstate.h"
#include "books_reports/core/report_common.h"
#include "printing/forms/printpreview.h"
#include "statements/core/documents.h"
#include "statements/core/settlement_print.h"
#include "statements/forms/settlement_pages.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace sora {

namespace {

// One topic number serves the help button, HelpClick and the F1 handler, so all three open the
// same help.
constexpr int kSettlementHelpTopic = 10041;
// This serves both as the object name and as the key under which WindowState restores and saves
// the geometry.
const QString kWindowName = QStringLiteral("TKessan_ViewF");

} // namespace

// preview_ starts as ShowPrintPreview, and setPreviewOpener can replace it with any callable of
// the same signature.
TKessan_ViewF::TKessan_ViewF(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), preview_(ShowPrintPreview) {
    setObjectName(kWindowName);
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // This runs before showPage(1) below creates the first page from ctx.
    EnsureSettlementTable(ctx);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("ファイル(&F)"));
    print1_ = file->addAction(QStringLiteral("印刷(&P)"));
    print2_ = file->addAction(QStringLiteral("表紙印刷"));
    file->addSeparator();
    exit_ = file->addAction(QStringLiteral("終了(&X)"));
    connect(print1_, &QAction::triggered, this, &TKessan_ViewF::PrintClick);
    connect(print2_, &QAction::triggered, this, &TKessan_ViewF::CoverClick);
    // Exit goes to reject, so it asks the same unsaved-edits question as the close box and Esc.
    connect(exit_, &QAction::triggered, this, &QDialog::reject);
    layout->setMenuBar(menu);

    auto* top = new QWidget(this);
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(8, 4, 8, 2);
    auto* dateLabel = new QLabel(QStringLiteral("日付"), top);
    date_ = new QLineEdit(top);
    date_->setObjectName(QStringLiteral("AdvEdit1"));
    date_->setMinimumWidth(360);
    // The date can be edited only while the period's data is editable.
    date_->setReadOnly(!ctx.Seti.DataEditable);
    dateLabel->setBuddy(date_);
    bar->addWidget(dateLabel);
    bar->addWidget(date_);
    bar->addStretch();
    printButton_ = MakeIconButton(
        top, QStringLiteral("印刷"),
        QIcon::fromTheme(QStringLiteral("document-print"),
                         QIcon(DrawPicture(Picture::Aggregation, 22, devicePixelRatioF()))));
    // The button triggers the menu action instead of calling PrintClick, so both go through one
    // connection.
    connect(printButton_, &QToolButton::clicked, this, [this] { print1_->trigger(); });
    bar->addWidget(printButton_);
    bar->addWidget(MakeHelpButton(top, this, kSettlementHelpTopic));
    layout->addWidget(top);

    // Tab index i shows page i + 1, so the order of TabCaptions fixes the page numbers passed to
    // MakeSettlementPage.
    tabs_ = new QTabBar(this);
    tabs_->setExpanding(false);
    for (const QString& caption : TabCaptions())
        tabs_->addTab(caption);
    layout->addWidget(tabs_);
    client_ = new QVBoxLayout;
    client_->setContentsMargins(0, 0, 0, 0);
    // The stretch factor 1 gives the spare height to the current page, which is the only widget
    // client_ holds.
    layout->addLayout(client_, 1);

    resize(1000, 720);
    // The restore runs after the default size is set, so any geometry it applies replaces
    // 1000×720.
    WindowState(ctx.appDir()).restore(this, kWindowName);
    ctx_.hand.SettlementUnsaved = false;
    showPage(1);
    // This is connected last. Adding the first tab already made index 0 current, and showPage(1)
    // matches it, so no signal enters tabChanged during construction.
    connect(tabs_, &QTabBar::currentChanged, this, &TKessan_ViewF::tabChanged);
}

TKessan_ViewF::~TKessan_ViewF() = default;

QStringList TKessan_ViewF::TabCaptions() {
    return {QStringLiteral("貸借対照表"), QStringLiteral("収支計算書"),
            QStringLiteral("財産増減表"), QStringLiteral("財産目録"),
            QStringLiteral("予算書"),     QStringLiteral("確認書"),
            QStringLiteral("事業報告書"), QStringLiteral("事業報告等提出書"),
            QStringLiteral("活動計算書"), QStringLiteral("注記")};
}

// This returns 0 before any page exists and in the gap while showPage swaps pages.
int TKessan_ViewF::pageNo() const {
    return page_ ? page_->pageNo() : 0;
}

// setCurrentIndex emits currentChanged at once, so tabChanged runs before the return. The
// comparison is false when unsaved edits made it put the tab back. It is true with no signal when
// the page is already shown, for example selectPage(1) right after construction.
bool TKessan_ViewF::selectPage(int page) {
    if (page < 1 || page > tabs_->count())
        return false;
    tabs_->setCurrentIndex(page - 1);
    return pageNo() == page;
}

void TKessan_ViewF::tabChanged(int index) {
    // The revert below emits currentChanged again. switching_ stops that second call from
    // prompting again. Comparing with shownTab_ keeps a repeated index from rebuilding the page.
    if (switching_ || index == shownTab_)
        return;
    if (ctx_.hand.SettlementUnsaved) {
        ctx_.prompter().message(QStringLiteral("編集中ですので変更が出ません"),
                                QStringLiteral("確認"));
        switching_ = true;
        tabs_->setCurrentIndex(shownTab_);
        switching_ = false;
        return;
    }
    showPage(index + 1);
}

void TKessan_ViewF::showPage(int page) {
    // shownTab_ is set first because tabChanged compares against it and reverts to it.
    shownTab_ = page - 1;
    ctx_.hand.SettlementYearText = QString();
    const QString caption = tabs_->tabText(page - 1);
    // An example title is the tab caption, a space, then the period range text from PeriodStart to
    // PeriodEnd.
    setWindowTitle(caption + QLatin1Char(' ') +
                   RangeText({ctx_.Seti.PeriodStart, ctx_.Seti.PeriodEnd}));
    print1_->setText(caption + QStringLiteral("印刷(&P)"));
    // The old page is removed and deleted before its replacement is made. page_ is nulled so
    // nothing reaches the deleted page in between.
    if (page_) {
        client_->removeWidget(page_);
        delete page_;
        page_ = nullptr;
    }
    page_ = MakeSettlementPage(ctx_, page, this);
    client_->addWidget(page_);
    // The print action and the tool button both follow the new page's printable flag.
    const bool printable = page_->printable();
    print1_->setEnabled(printable);
    printButton_->setEnabled(printable);
    // The date is reset from the settings for each page, so text typed for one page is replaced on
    // a switch.
    date_->setText(SettlementDateText(ctx_.Seti, page));
}

void TKessan_ViewF::PrintClick() {
    // printing_ stops a second print from starting while the preview is open. The preview opens
    // only if the page accepts the date text in preparePrint.
    if (printing_ || !page_ || !page_->printable())
        return;
    printing_ = true;
    if (page_->preparePrint(date_->text()))
        preview_(this, ctx_);
    printing_ = false;
}

void TKessan_ViewF::CoverClick() {
    // The cover does not depend on the current page, so it needs only the re-entry guard and
    // always ends in the preview.
    if (printing_)
        return;
    printing_ = true;
    PrepareCoverPrint(ctx_, date_->text());
    preview_(this, ctx_);
    printing_ = false;
}

void TKessan_ViewF::HelpClick() {
    ShowHelp(this, kSettlementHelpTopic);
}

void TKessan_ViewF::keyPressEvent(QKeyEvent* event) {
    // F1 is taken here. Every other key, including Esc, goes to QDialog, which routes Esc to
    // reject.
    if (OpenHelpOnF1(this, event, kSettlementHelpTopic))
        return;
    QDialog::keyPressEvent(event);
}

// With no unsaved edits it returns true without asking. The default answer is No, so Enter keeps
// the view open. Yes clears the flag, so the edits are dropped and later checks pass.
bool TKessan_ViewF::mayClose() {
    if (!ctx_.hand.SettlementUnsaved)
        return true;
    if (ctx_.prompter().askWithDefault(QStringLiteral("変更を破棄して終了しますか"),
                                       QStringLiteral("確認"), Buttons::YesNo,
                                       Answer::No) != Answer::Yes)
        return false;
    ctx_.hand.SettlementUnsaved = false;
    return true;
}

// The close box, Esc and "終了(&X)" all come here.
void TKessan_ViewF::reject() {
    if (!mayClose())
        return;
    QDialog::reject();
}

void TKessan_ViewF::done(int result) {
    // saved_ makes the geometry save happen once, even if done runs more than once. It runs before
    // QDialog::done hides the window.
    if (!saved_) {
        WindowState(ctx_).save(this, kWindowName);
        saved_ = true;
    }
    QDialog::done(result);
}

void OpenSettlementView(QWidget* parent, AppContext& ctx) {
    // The view lives on the stack. exec blocks until it closes, and the view is destroyed on
    // return.
    TKessan_ViewF view(ctx, parent);
    view.exec();
}

} // namespace sora
