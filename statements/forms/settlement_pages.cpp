/*
 * Builds the pages of the settlement view from a page number in MakeSettlementPage. StatementPage
 * computes the statement rows of the selected department kind into a ReportGridView and recomputes
 * them on each kind change. InventoryPage adds a note, and BudgetPage adds editable amounts and
 * choices. DocumentSettlementPage wraps a document editor. The pages share state through
 * ctx_.hand: the selected kind, the unsaved flag, and the year and date texts that preparePrint
 * passes on.
 */
#include "statements/forms/settlement_pages.h"

#include "books/core/caches.h"
#include "books/forms/kindtabs.h"
#include "books/forms/reportgrid_view.h"
#include "statements/core/budget.h"
#include "statements/core/settlement_print.h"
#include "statements/forms/business_report_page.h"
#include "statements/forms/confirmation_page.h"
#include "statements/forms/npo2012_pages.h"
#include "statements/forms/submission_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sora {

namespace {

// Screen widths of the statement columns (caption, three amounts, then the hidden columns).
QVector<int> ScreenWidths(bool checkColumn) {
    return {460, 160, 160, 160, 0, 0, 0, checkColumn ? 30 : 0};
}

// These are grid column indices. Column 7 is the check column, which gets a width only when
// checkColumn is set. Column 5 holds the line key at width 0. Column 1 is the first amount column.
constexpr int kCheckColumn = 7;
constexpr int kKeyColumn = 5;
constexpr int kAmountColumn = 1;

} // namespace

SettlementPage::SettlementPage(AppContext& ctx, int page, QWidget* parent)
    : QWidget(parent), ctx_(ctx), page_(page) {}

// ------------------------------------------------------------------ statements

StatementPage::StatementPage(AppContext& ctx, int page, QWidget* parent)
    : SettlementPage(ctx, page, parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(4, 2, 4, 4);
    layout_->setSpacing(2);
    bar_ = new QHBoxLayout;
    bar_->setSpacing(8);
    tabs_ = new KindTabs(this);
    // The activity statement and the balance sheet have an all-departments tab.
    tabs_->setTabSet(DepartmentTabs(ctx, page, page <= 2));
    // The kind starts as the tabs' current kind and is mirrored into ctx_.hand.SelectedDeptKind on
    // every change.
    kind_ = tabs_->currentKind();
    ctx_.hand.SelectedDeptKind = kind_;
    bar_->addWidget(tabs_);
    bar_->addStretch();
    layout_->addLayout(bar_);
    grid_ = new ReportGridView(this);
    grid_->setAmountKeys(
        {QStringLiteral("kingaku1"), QStringLiteral("kingaku2"), QStringLiteral("kingaku3")});
    layout_->addWidget(grid_, 1);
    // The order matters here. kind_ and the context are updated before the kindChanged hook, so
    // InventoryPage loads the note of the new kind, and the rows are computed last.
    connect(tabs_, &KindTabs::kindChanged, this, [this](int kind) {
        kind_ = kind;
        ctx_.hand.SelectedDeptKind = kind;
        kindChanged();
        refresh();
    });
}

bool StatementPage::selectKind(int kind) {
    // Reselecting the kind already shown succeeds without touching the tabs; otherwise the tabs'
    // own answer is returned.
    if (kind == kind_)
        return true;
    return tabs_->setCurrentKind(kind);
}

void StatementPage::refresh() {
    showRows();
}

void StatementPage::showRows() {
    // showAll() both widens the row set and, through ScreenWidths, gives the check column its
    // width.
    const StatementRows rows = SettlementRows(ctx_, page_, kind_, showAll());
    grid_->setGrid(StatementGrid(rows, ScreenWidths(showAll()), 8));
}

bool StatementPage::preparePrint(const QString& dateText) {
    // The year text passed here is the one BudgetPage keeps in ctx_.hand.SettlementYearText.
    PrepareSettlementPrint(ctx_, page_, kind_, dateText, ctx_.hand.SettlementYearText, showAll());
    return true;
}

// ------------------------------------------------------------------ inventory

InventoryPage::InventoryPage(AppContext& ctx, QWidget* parent) : StatementPage(ctx, 4, parent) {
    save_ = new QPushButton(QStringLiteral("保存"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    save_->setToolTip(QStringLiteral("注記の更新"));
    // Save and cancel stay hidden until the note is first edited.
    for (QPushButton* b : {save_, cancel_}) {
        b->setAutoDefault(false);
        b->hide();
        bar_->addWidget(b);
    }
    note_ = new QLineEdit(this);
    note_->setObjectName(QStringLiteral("Memo1"));
    note_->setMaxLength(kInventoryNoteLength);
    note_->setReadOnly(!ctx.Seti.DataEditable);
    note_->setFixedHeight(41);
    note_->setPlaceholderText(
        QStringLiteral("注記（60文字まで。画面だけに表示され、印刷されません）"));
    layout_->addWidget(note_);
    // A user edit shows the buttons and flags the whole view unsaved, unless the note is being
    // filled by loadNote.
    connect(note_, &QLineEdit::textEdited, this, [this] {
        if (loading_)
            return;
        save_->show();
        cancel_->show();
        ctx_.hand.SettlementUnsaved = true;
    });
    connect(save_, &QPushButton::clicked, this, &InventoryPage::saveNote);
    connect(cancel_, &QPushButton::clicked, this, &InventoryPage::cancelNote);
    loadNote();
}

void InventoryPage::kindChanged() {
    loadNote();
}

// Reloading from storage discards any edit, so the buttons are hidden and the unsaved flag is
// cleared.
void InventoryPage::loadNote() {
    loading_ = true;
    note_->setText(ReadInventoryNote(ctx_, kind_));
    loading_ = false;
    save_->hide();
    cancel_->hide();
    ctx_.hand.SettlementUnsaved = false;
}

void InventoryPage::saveNote() {
    WriteInventoryNote(ctx_, kind_, note_->text());
    save_->hide();
    cancel_->hide();
    ctx_.hand.SettlementUnsaved = false;
}

void InventoryPage::cancelNote() {
    // The answer defaults to No, so only an explicit Yes discards the edit.
    if (ctx_.prompter().askWithDefault(QStringLiteral("変更を破棄して元に戻しますか"),
                                       QStringLiteral("確認"), Buttons::YesNo,
                                       Answer::No) == Answer::Yes)
        loadNote();
}

// ------------------------------------------------------------------ budget

BudgetPage::BudgetPage(AppContext& ctx, QWidget* parent) : StatementPage(ctx, 5, parent) {
    hint_ = new QLabel(QStringLiteral("健在のセルは金額変更できます"), this);
    hint_->hide();
    showAll_ = new QCheckBox(QStringLiteral("すべて表示"), this);
    year_ = new QLineEdit(this);
    year_->setObjectName(QStringLiteral("AdvEdit1"));
    year_->setAlignment(Qt::AlignRight);
    year_->setMaxLength(4);
    year_->setFixedWidth(60);
    auto* yearLabel = new QLabel(QStringLiteral("年度"), this);
    yearLabel->setBuddy(year_);
    // Indices 1 to 5 place the controls right after the kind tabs, ahead of the stretch that
    // StatementPage added.
    bar_->insertWidget(1, showAll_);
    bar_->insertWidget(2, yearLabel);
    bar_->insertWidget(3, year_);
    bar_->insertWidget(4, new QLabel(QStringLiteral("年"), this));
    bar_->insertWidget(5, hint_);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // The rows never chosen are dropped before the page reads the budget.
    DropUnchosenBudgetRows(ctx);
    // The year box starts at the fiscal year, and every change is written straight to the context
    // for printing.
    ctx_.hand.SettlementYearText = QString::number(ctx.Seti.FiscalYear);
    year_->setText(ctx_.hand.SettlementYearText);
    connect(year_, &QLineEdit::textChanged, this,
            [this](const QString& t) { ctx_.hand.SettlementYearText = t; });
    connect(showAll_, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(grid_, &QTableWidget::itemChanged, this, &BudgetPage::itemChanged);
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { currentCellChanged(row, column); });
}

bool BudgetPage::showAll() const {
    // The null check covers any call made before the check box exists.
    return showAll_ && showAll_->isChecked();
}

QString BudgetPage::keyOf(int gridRow) const {
    return grid_->grid().cell(gridRow, kKeyColumn);
}

bool BudgetPage::rowEditable(int gridRow) const {
    return ctx_.Seti.DataEditable && BudgetLineEditable(keyOf(gridRow));
}

void BudgetPage::refresh() {
    // filling_ silences itemChanged while the grid is rebuilt and its flags and check states are
    // set.
    filling_ = true;
    const int row = grid_->currentRow();
    const int column = grid_->currentColumn();
    showRows();
    // Grid row r is table row r - 1, the same offset that itemChanged adds back. Each grid row
    // from 1 up is tested on its own.
    for (int r = 1; r < grid_->grid().rowCount(); ++r) {
        if (!rowEditable(r))
            continue;
        if (QTableWidgetItem* amount = grid_->item(r - 1, kAmountColumn))
            amount->setFlags(amount->flags() | Qt::ItemIsEditable);
        if (QTableWidgetItem* check = grid_->item(r - 1, kCheckColumn)) {
            // The check column arrives as text, where a non-empty cell means chosen. The text is
            // replaced by a real check box in the same state.
            const bool chosen = !check->text().isEmpty();
            check->setText(QString());
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            check->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Restores the cell the user was on if that row still exists, turning a column of -1 into 0.
    if (row >= 0 && row < grid_->rowCount())
        grid_->setCurrentCell(row, std::max(0, column));
    filling_ = false;
}

bool BudgetPage::typeAmount(int gridRow, const QString& text) {
    // Refused rows never reach the budget store.
    if (!rowEditable(gridRow))
        return false;
    const bool ok = SetBudgetAmount(ctx_, kind_, keyOf(gridRow), text);
    // The grid is refilled whether or not the amount was accepted, so refused text is replaced by
    // the recomputed row.
    refresh();
    return ok;
}

bool BudgetPage::setChosen(int gridRow, bool chosen) {
    if (!rowEditable(gridRow))
        return false;
    const bool ok = SetBudgetChoice(ctx_, kind_, keyOf(gridRow), chosen);
    refresh();
    return ok;
}

void BudgetPage::itemChanged(QTableWidgetItem* item) {
    if (filling_ || !item)
        return;
    const int gridRow = item->row() + 1;
    // The grid is refilled once the editor has let go of the item.
    if (item->column() == kAmountColumn) {
        const QString text = item->text();
        // For example, typing 5000 into table row 3 schedules typeAmount(4, "5000") to run after
        // the editor lets go. The text and check state are copied because the refill replaces the
        // item.
        QTimer::singleShot(0, this, [this, gridRow, text] { typeAmount(gridRow, text); });
    } else if (item->column() == kCheckColumn) {
        const bool chosen = item->checkState() == Qt::Checked;
        QTimer::singleShot(0, this, [this, gridRow, chosen] { setChosen(gridRow, chosen); });
    }
}

void BudgetPage::currentCellChanged(int row, int column) {
    // The hint shows only on the amount or check cell of an editable row.
    const bool editable =
        (column == kAmountColumn || column == kCheckColumn) && row >= 0 && rowEditable(row + 1);
    hint_->setVisible(editable);
}

// ------------------------------------------------------------------ documents

namespace {

// A page that only names its document until the document's editor is built.
// A document page (confirmation, business report, submission letter) inside the view: its
// unsaved edits are the view's unsaved-edit state, and "印刷" prints what the page shows.
template <class Document> class DocumentSettlementPage : public SettlementPage {
public:
    // The page starts saved, then follows the document's unsavedEditsChanged signal.
    DocumentSettlementPage(AppContext& ctx, int page, QWidget* parent)
        : SettlementPage(ctx, page, parent), document_(new Document(ctx, this)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(document_);
        ctx_.hand.SettlementUnsaved = false;
        connect(document_, &Document::unsavedEditsChanged, this,
                [this](bool unsaved) { ctx_.hand.SettlementUnsaved = unsaved; });
    }
    bool printable() const override { return true; }
    bool preparePrint(const QString& dateText) override {
        // The date text is handed over through the context before the document prepares its print.
        ctx_.hand.HandOverText = dateText;
        document_->preparePrint();
        return true;
    }
    Document* document() const { return document_; }

private:
    Document* document_;
};

} // namespace

SettlementPage* MakeConfirmationPage(AppContext& ctx, QWidget* parent) {
    return new DocumentSettlementPage<ConfirmationPage>(ctx, 6, parent);
}

SettlementPage* MakeBusinessReportPage(AppContext& ctx, QWidget* parent) {
    return new DocumentSettlementPage<BusinessReportPage>(ctx, 7, parent);
}

SettlementPage* MakeSubmissionLetterPage(AppContext& ctx, QWidget* parent) {
    return new DocumentSettlementPage<SubmissionPage>(ctx, 8, parent);
}

SettlementPage* MakeSettlementPage(AppContext& ctx, int page, QWidget* parent) {
    // Pages 1 to 5 are statement pages and get their first refresh here; the others return
    // directly. Any number not listed, including 8, gives the submission letter.
    StatementPage* statement = nullptr;
    switch (page) {
    case 1:
    case 2:
    case 3:
        statement = new StatementPage(ctx, page, parent);
        break;
    case 4:
        statement = new InventoryPage(ctx, parent);
        break;
    case 5:
        statement = new BudgetPage(ctx, parent);
        break;
    case 6:
        return MakeConfirmationPage(ctx, parent);
    case 7:
        return MakeBusinessReportPage(ctx, parent);
    case 9:
        return new Activity2012Page(ctx, parent);
    case 10:
        return new Notes2012Page(ctx, parent);
    default:
        return MakeSubmissionLetterPage(ctx, parent);
    }
    statement->refresh();
    return statement;
}

} // namespace sora
