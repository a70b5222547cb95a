/*
 * Builds the environment-settings dialog: a top row with the all-departments title, the password
 * button and help, over tabs for the fiscal set, opening balances, accounts, departments and
 * categories. Pages are filled once, on the first show through activate(). After that, each
 * chartChanged from the accounts or departments page and each periodChanged from the fiscal page
 * rebuilds the opening balances. The title row shows only on the departments tab, and the title is
 * written when Enter is pressed on a changed text. done() saves the organisation names and the
 * window geometry before closing.
 */
#include "settings/forms/envsettings_form.h"

#include "books/core/context.h"
#include "books/forms/help.h"
#include "books/forms/toolbuttons.h"
#include "books/forms/windowstate.h"
#include "settings/core/fiscal.h"
#include "settings/forms/accounts_page.h"
#include "settings/forms/departments_page.h"
#include "settings/forms/fiscal_pages.h"
#include "settings/forms/password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace sora {

namespace {

const QString kWindowName = QStringLiteral("Kankyo1F");

} // namespace

TKankyo1F::TKankyo1F(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Kankyo1F"));
    setWindowTitle(QStringLiteral("環境設定"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    titleRow_ = new QWidget(this);
    auto* titleLabel = new QLabel(QStringLiteral("全部門時タイトル(&T)"), titleRow_);
    title_ = new QLineEdit(titleRow_);
    title_->setObjectName(QStringLiteral("AllDepartmentsTitle"));
    title_->setMinimumWidth(260);
    title_->setToolTip(QStringLiteral("全ての部門で決算書を印刷するときの見出しです。"
                                      "入力して Enter キーで保存します"));
    titleLabel->setBuddy(title_);
    auto* titleLayout = new QHBoxLayout(titleRow_);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(titleLabel);
    titleLayout->addWidget(title_);
    titleLayout->addStretch();

    helpButton_ = MakeHelpButton(this, this, kHelpTopic);
    // Beside its text, so that the pages keep the height for their grids.
    helpButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    helpButton_->setIconSize(QSize(20, 20));
    // The help handler decides how help opens (tests watch it).
    disconnect(helpButton_, &QToolButton::clicked, this, nullptr);
    connect(helpButton_, &QToolButton::clicked, this, &TKankyo1F::HelpClick);
    help_ = [this](int topic) { ShowHelp(this, topic); };
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &TKankyo1F::HelpClick);

    passwordButton_ = new QPushButton(QStringLiteral("パスワード設定(&P)…"), this);
    passwordButton_->setObjectName(QStringLiteral("PasswordButton"));
    passwordButton_->setAutoDefault(false);
    connect(passwordButton_, &QPushButton::clicked, this, [this] {
        PasswordDialog dialog(ctx_, this);
        dialog.exec();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(titleRow_);
    top->addStretch();
    top->addWidget(passwordButton_);
    top->addWidget(helpButton_);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl"));
    fiscal_ = new FiscalSetPage(ctx_, tabs_);
    opening_ = new OpeningBalancePage(ctx_, tabs_);
    tabs_->addTab(fiscal_, QStringLiteral("会期設定"));
    tabs_->addTab(opening_, QStringLiteral("期首金額"));
    createChartPages();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(tabs_, 1);
    resize(900, 640);
    // The saved geometry, when restored, overrides the 900 by 640 default set just before.
    WindowState(ctx_).restore(this, kWindowName);

    connect(tabs_, &QTabWidget::currentChanged, this, &TKankyo1F::pageChanged);
    connect(title_, &QLineEdit::returnPressed, this, &TKankyo1F::titleEntered);
    connect(fiscal_, &FiscalSetPage::periodChanged, this, &TKankyo1F::chartChanged);
    // currentChanged does not fire for the starting tab, so the title row's visibility is set once
    // by hand.
    pageChanged(tabs_->currentIndex());
}

void TKankyo1F::createChartPages() {
    // The pages of the chart of accounts, the departments and the categories are created here;
    // each says chartChanged() after every change of the chart, and the opening balances follow.
    auto* accounts = new AccountsPage(ctx_, tabs_);
    auto* departments = new DepartmentsPage(ctx_, tabs_);
    auto* categories = new CategoriesPage(ctx_, tabs_);
    tabs_->addTab(accounts, QStringLiteral("科目設定"));
    tabs_->addTab(departments, QStringLiteral("部門設定"));
    tabs_->addTab(categories, QStringLiteral("科目分類"));
    connect(accounts, &AccountsPage::chartChanged, this, &TKankyo1F::chartChanged);
    // The categories page is not connected: it never emits chartChanged.
    connect(departments, &DepartmentsPage::chartChanged, this, &TKankyo1F::chartChanged);
}

void TKankyo1F::activate() {
    // Runs once per dialog; later shows keep what was entered.
    if (activated_)
        return;
    activated_ = true;
    fiscal_->fill();
    opening_->rebuild();
    title_->setText(ReadAllDepartmentsTitle(ctx_));
    title_->setModified(false);
}

void TKankyo1F::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activate();
}

void TKankyo1F::chartChanged() {
    // Before activate() the opening page has not been filled, and activate() will fill it.
    if (activated_)
        opening_->rebuild();
}

void TKankyo1F::pageChanged(int index) {
    // The title row shows only when the index equals DepartmentsPageIndex, so that constant must
    // match the order in which the tabs are added.
    titleRow_->setVisible(index == DepartmentsPageIndex);
}

void TKankyo1F::titleEntered() {
    // Enter on an unchanged title writes nothing.
    if (!title_->isModified())
        return;
    try {
        WriteAllDepartmentsTitle(ctx_, title_->text());
        title_->setModified(false);
    } catch (const std::exception& e) {
        ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
    }
}

void TKankyo1F::HelpClick() {
    if (help_)
        help_(kHelpTopic);
}

void TKankyo1F::done(int result) {
    // Organisation names typed but not yet left are kept too.
    if (activated_)
        fiscal_->saveOrgNames();
    WindowState(ctx_).save(this, kWindowName);
    QDialog::done(result);
}

void OpenEnvironmentSettings(QWidget* parent, AppContext& ctx) {
    // Modal; the dialog lives on the stack until exec returns.
    TKankyo1F form(ctx, parent);
    form.exec();
}

} // namespace sora
