/*
 * Assembles the maintenance window from four pages on one tab control and wires them together. The
 * version-up page comes from a maker the shell may register before the form is built; without one,
 * a disabled placeholder sits in a disabled tab. The pages are filled once, on a timer queued when
 * the window is first shown. A period chosen on the data selection page refreshes the backups and
 * passes its editability to the backup and renewal pages. A renewal or its cancel closes the form,
 * and every close saves the window's place and size.
 */
#include "maintenance/forms/maintenance_form.h"

#include "maintenance/forms/renewal_page.h"

#include "books/core/context.h"
#include "books/forms/toolbuttons.h"
#include "books/forms/windowstate.h"
#include "maintenance/forms/backup_page.h"
#include "maintenance/forms/dataselect_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace sora {

namespace {

const QString kWindowName = QStringLiteral("TMente1F");
constexpr int kHelpTopic = 10021;

// A page whose content comes later: its caption and a short note, nothing to operate.
QWidget* placeholderPage(const QString& note, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* box = new QVBoxLayout(page);
    auto* label = new QLabel(note, page);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    box->addWidget(label);
    page->setEnabled(false);
    return page;
}

// A function-local static, created on first use. This lets the maker be set before the first form
// without depending on the order of global initialization.
VersionUpPageMaker& VersionUpMaker() {
    static VersionUpPageMaker maker;
    return maker;
}

} // namespace

void SetVersionUpPageMaker(VersionUpPageMaker maker) {
    // Only forms built after this call see the new maker.
    VersionUpMaker() = std::move(maker);
}

// The page "年次更新".
RenewalPage* CreateRenewalPage(AppContext& ctx, QWidget* parent) {
    return new RenewalPage(ctx, parent);
}

TMente1F::TMente1F(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("メンテナンス"));
    resize(900, 600);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    QMenu* file = menuBar_->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(QStringLiteral("終了(&X)"), this, &QDialog::close);
    root->setMenuBar(menuBar_);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 4, 8, 0);
    top->addStretch(1);
    help_ = MakeHelpButton(this, this, kHelpTopic);
    top->addWidget(help_);
    root->addLayout(top);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    backup_ = new BackupPage(ctx_, pages_);
    versionUp_ = VersionUpMaker()
                     ? VersionUpMaker()(ctx_, pages_)
                     : placeholderPage(QStringLiteral("プログラムのバージョンアップは、"
                                                      "このページで行えるようになる予定です。"),
                                       pages_);
    renewal_ = CreateRenewalPage(ctx_, pages_);
    // After a renewal or its cancel the books of another period are open: the form's pages
    // describe the old one, so the form closes and the main menu shows the new period.
    connect(renewal_, &RenewalPage::renewed, this, &QDialog::accept);
    connect(renewal_, &RenewalPage::renewalCancelled, this, &QDialog::accept);
    dataSelect_ = new DataSelectPage(ctx_, pages_);
    // The order of the addTab calls must match the Page enum, because the enum values are used as
    // tab indices.
    pages_->addTab(backup_, QStringLiteral("バックアップ"));
    pages_->addTab(versionUp_, QStringLiteral("バージョンアップ"));
    pages_->addTab(renewal_, QStringLiteral("年次更新"));
    pages_->addTab(dataSelect_, QStringLiteral("データ選択"));
    pages_->setTabEnabled(VersionUpPageIndex, bool(VersionUpMaker()));
    pages_->setCurrentIndex(DataSelectPageIndex);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 8);
    body->addWidget(pages_);
    root->addLayout(body, 1);

    connect(dataSelect_, &DataSelectPage::periodChosen, this, [this](bool editable) {
        backup_->refresh(); // the backups of the chosen period's data set
        setEditable(editable);
    });
    WindowState(ctx_.appDir()).restore(this, kWindowName);
}

void TMente1F::activateOnce() {
    if (activated_)
        return;
    activated_ = true;
    // The backup page is activated before the period list, and editability comes last, from the
    // current settings.
    backup_->activate();
    dataSelect_->activate();
    setEditable(ctx_.Seti.DataEditable);
}

void TMente1F::setEditable(bool editable) {
    backup_->setEditable(editable);
    renewal_->setEditable(editable);
}

void TMente1F::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The zero-delay timer runs activateOnce after the show has been processed, so the window
    // appears before its pages are filled. Extra shows before the timer fires are absorbed by the
    // activated_ guard.
    if (!activated_)
        QTimer::singleShot(0, this, &TMente1F::activateOnce);
}

void TMente1F::keyPressEvent(QKeyEvent* event) {
    // F1 opens help topic 10021. Every other key, such as Esc closing the dialog, keeps the
    // default handling.
    if (!OpenHelpOnF1(this, event, kHelpTopic))
        QDialog::keyPressEvent(event);
}

void TMente1F::done(int result) {
    // accept, reject and close all pass through done, so the window state is saved on every way
    // out.
    WindowState(ctx_).save(this, kWindowName);
    QDialog::done(result);
}

void OpenMaintenanceForm(QWidget* parent, AppContext& ctx, int page) {
    TMente1F form(ctx, parent);
    // A negative page, or one whose tab is disabled (such as the version-up page without a maker),
    // leaves the form on データ選択.
    if (page >= 0 && form.pages()->isTabEnabled(page))
        form.pages()->setCurrentIndex(page);
    form.exec();
}

} // namespace sora
