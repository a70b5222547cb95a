/*
 * Menu dialog with four picture buttons in a two-by-two grid. The journal and settlement buttons
 * depend on the registered report links and are disabled when those links are empty. The
 * aggregation and monthly buttons open their forms directly. OpenAggregationMenu runs
 * PrepareAggregationMenu first and shows the menu only if that step succeeds.
 */
#include "books_reports/forms/aggregation_menu_form.h"

#include "books/forms/help.h"
#include "books/forms/pictures.h"
#include "books_reports/core/aggregation.h"
#include "books_reports/forms/aggregation_form.h"
#include "books_reports/forms/monthly_view_form.h"
#include "books_reports/forms/report_links.h"
#include "books_reports/forms/report_widgets.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace sora {

namespace {

constexpr int kMenuHelpTopic = 10010;

} // namespace

TSyukeiMenuF::TSyukeiMenuF(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("集計メニュー"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(12);
    struct Entry {
        Picture picture;
        const char* text;
        const char* hint;
    };
    // The entry order fixes the buttons_ indices that the enabling and connections below rely on.
    const Entry entries[4] = {
        {Picture::TransferSlip, "仕訳日記帳", "仕訳のチェックと振替チェック"},
        {Picture::Aggregation, "売上･仕入･経費集計", "売上・仕入れ・経費の集計"},
        {Picture::Ledger, "月次集計", "科目別の一覧表と集計"},
        {Picture::Settings, "NPO法人の決算", "NPO法人の決算"},
    };
    // Icons are drawn at the screen's device pixel ratio so they stay sharp at 64 by 64.
    const qreal ratio = devicePixelRatioF();
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(QIcon(DrawPicture(entries[i].picture, 64, ratio)));
        b->setIconSize(QSize(64, 64));
        b->setText(QString::fromUtf8(entries[i].text));
        b->setToolTip(QString::fromUtf8(entries[i].hint));
        b->setMinimumWidth(150);
        buttons_[i] = b;
        // Index i goes to row i / 2 and column i % 2; for example, the settlement button (3) lands
        // at row 1, column 1.
        grid->addWidget(b, i / 2, i % 2);
    }
    const ReportLinks& links = CurrentReportLinks();
    buttons_[0]->setEnabled(bool(links.journalBook));
    buttons_[3]->setEnabled(bool(links.settlement));
    connect(buttons_[0], &QToolButton::clicked, this, &TSyukeiMenuF::JournalClick);
    connect(buttons_[1], &QToolButton::clicked, this, &TSyukeiMenuF::AggregationClick);
    connect(buttons_[2], &QToolButton::clicked, this, &TSyukeiMenuF::MonthlyClick);
    connect(buttons_[3], &QToolButton::clicked, this, &TSyukeiMenuF::SettlementClick);
}

void TSyukeiMenuF::JournalClick() {
    // The link is checked again at click time, and nothing happens when it is empty.
    if (const auto& open = CurrentReportLinks().journalBook)
        open(this, ctx_);
}

void TSyukeiMenuF::AggregationClick() {
    OpenAggregationList(this, ctx_);
}

void TSyukeiMenuF::MonthlyClick() {
    OpenMonthlyView(this, ctx_);
}

void TSyukeiMenuF::SettlementClick() {
    if (const auto& open = CurrentReportLinks().settlement)
        open(this, ctx_);
}

void TSyukeiMenuF::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this, kMenuHelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

void OpenAggregationMenu(QWidget* parent, AppContext& ctx) {
    // If the preparation does not succeed, the menu is not opened.
    if (!RunShowingErrors(parent, [&] { PrepareAggregationMenu(ctx); }))
        return;
    TSyukeiMenuF menu(ctx, parent);
    menu.exec();
}

} // namespace sora
