/*
 * Two settings pages built over their models: FiscalSetPage shows FiscalSetModel in date, year,
 * name, style and organisation-name controls, and OpeningBalancePage shows OpeningBalanceModel in
 * kind tabs over an amount grid. Each page writes the model into its widgets with `showing_` set,
 * so the change signals those writes raise do not feed back into the model. FiscalSetPage ignores
 * most input until fill() has set `filled_`. In the grid, OpeningCellDelegate hands each edit to
 * commitCell on a zero timer. A refused text is left in `retryText_` and the cell is reopened, and
 * setEditorData takes that text in place of the cell's value.
 */
#include "settings/forms/fiscal_pages.h"

#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/textfile.h"
#include "books/forms/kindtabs.h"
#include "settings/core/initialsetup.h"
#include "settings/forms/entry_widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace sora {

namespace {

// Row and cell backgrounds in showRows: total rows get the first colour, and an account's own
// amount column gets the debit or credit colour. Every other cell is white.
const QColor kTotalColour(192, 220, 192);
const QColor kDebitColour(166, 202, 240);
const QColor kCreditColour(Qt::magenta);

QLabel* RightLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The header of the opening-balance grid: "期首金額" spans the two amount columns.
class SpanningHeader : public QHeaderView {
public:
    explicit SpanningHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(false);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
    }

protected:
    // Debit and credit sections are each drawn as one section as wide as both together, always
    // with DebitCol's label, and clipped to the section being painted. For example, with the name
    // column 150 wide and both amount columns 100 wide, the joint rect runs from 150 to 350.
    // Painting CreditCol clips it to 250–350, so the two halves join into one "期首金額" header.
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        using Col = OpeningBalancePage::Column;
        if (logical != Col::DebitCol && logical != Col::CreditCol) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        // Each of the two sections draws the joint section, clipped to its own part.
        const int left = sectionViewportPosition(Col::DebitCol);
        const int width = sectionSize(Col::DebitCol) + sectionSize(Col::CreditCol);
        const QRect joint(left, rect.top(), width, rect.height());
        painter->save();
        painter->setClipRect(rect);
        QHeaderView::paintSection(painter, joint, Col::DebitCol);
        painter->restore();
    }
};

} // namespace

// The cell editor of the amount cells: right-aligned, no input method, Enter stores and Esc
// cancels (the item view's own keys).
class OpeningCellDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the page, which owns it. It reaches the page's `retryText_` and
    // commitCell through the friend declaration.
    explicit OpeningCellDelegate(OpeningBalancePage* page)
        : QStyledItemDelegate(page), page_(page) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("AmountEditor"));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // With the input method off, digits typed into the editor go straight into the text.
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->setFrame(false);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* e = static_cast<QLineEdit*>(editor);
        // A null `retryText_` means no refused text is waiting. It is used once and then cleared,
        // so the next editor shows the cell's own text again.
        if (!page_->retryText_.isNull()) {
            e->setText(page_->retryText_);
            page_->retryText_ = QString();
        } else {
            e->setText(index.data().toString());
        }
        // Selecting all lets the first keystroke replace the old amount.
        e->selectAll();
    }
    // Nothing is written into the item here; commitCell stores the amount through the model and
    // showAmounts redraws the cell. Running it on a zero timer lets the editor close first, so
    // commitCell can open a new editor on a refusal and a message box does not appear over a live
    // editor. With `page_` as the context object, a call still pending when the page is destroyed
    // is dropped.
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        const int row = index.row();
        const int column = index.column();
        // The model answers after the editor has gone (a refusal shows a message box).
        QTimer::singleShot(0, page_,
                           [p = page_, row, column, text] { p->commitCell(row, column, text); });
    }

private:
    OpeningBalancePage* page_;
};

// ---------------------------------------------------------------------------- FiscalSetPage

FiscalSetPage::FiscalSetPage(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), model_(ctx) {
    setObjectName(QStringLiteral("FiscalSetPage"));

    start_ = MakeDateEdit(this, QStringLiteral("StartDate"));
    end_ = MakeDateEdit(this, QStringLiteral("EndDate"));
    year_ = new QSpinBox(this);
    year_->setObjectName(QStringLiteral("FiscalYear"));
    year_->setRange(1, 300);
    year_->setSuffix(QStringLiteral(" 年"));
    year_->setMinimumWidth(110);
    dataName_ = new QLineEdit(this);
    dataName_->setObjectName(QStringLiteral("DataName"));
    dataName_->setMinimumWidth(150);
    period_ = new QLineEdit(this);
    period_->setObjectName(QStringLiteral("Period"));
    // The period is read-only and skipped by Tab. Its window-coloured background below marks it as
    // display only.
    period_->setReadOnly(true);
    period_->setFocusPolicy(Qt::ClickFocus);
    period_->setMaximumWidth(60);
    {
        QPalette pal = period_->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        period_->setPalette(pal);
    }
    register_ = new QPushButton(QStringLiteral("会期登録(&R)"), this);
    register_->setObjectName(QStringLiteral("KaikiTouroku"));
    // Without auto-default, the button cannot become the default when it has focus, so Enter in a
    // field does not register a period.
    register_->setAutoDefault(false);
    register_->setMinimumWidth(110);

    auto* periodBox = new QGroupBox(QStringLiteral("会期"), this);
    auto* grid = new QGridLayout(periodBox);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(RightLabel(QStringLiteral("開始年月日"), periodBox), 0, 0);
    grid->addWidget(start_, 0, 1);
    grid->addWidget(RightLabel(QStringLiteral("会期"), periodBox), 0, 2);
    grid->addWidget(period_, 0, 3, Qt::AlignLeft);
    grid->addWidget(RightLabel(QStringLiteral("終了年月日"), periodBox), 1, 0);
    grid->addWidget(end_, 1, 1);
    grid->addWidget(RightLabel(QStringLiteral("データ名"), periodBox), 1, 2);
    grid->addWidget(dataName_, 1, 3);
    grid->addWidget(RightLabel(QStringLiteral("会計年度"), periodBox), 2, 0);
    grid->addWidget(year_, 2, 1, Qt::AlignLeft);
    grid->addWidget(register_, 2, 3, Qt::AlignRight);
    grid->setColumnStretch(4, 1);

    auto* style = new QGroupBox(QStringLiteral("入力方式"), this);
    transferOnly_ = new QRadioButton(QStringLiteral("振替伝票のみ"), style);
    transferOnly_->setToolTip(QStringLiteral("仕訳は伝票（振替・入金・出金）で入力します"));
    simpleInput_ = new QRadioButton(QStringLiteral("簡易入力"), style);
    simpleInput_->setToolTip(QStringLiteral("伝票のほかに、元帳から仕訳を直接入力できます"));
    auto* styleGroup = new QButtonGroup(this);
    styleGroup->addButton(transferOnly_);
    styleGroup->addButton(simpleInput_);
    auto* styleLayout = new QHBoxLayout(style);
    styleLayout->addWidget(transferOnly_);
    styleLayout->addSpacing(16);
    styleLayout->addWidget(simpleInput_);
    styleLayout->addStretch();

    unify_ = new QCheckBox(QStringLiteral("貸借を統一する"), this);
    unify_->setObjectName(QStringLiteral("CheckBox1"));
    unify_->setToolTip(QStringLiteral("貸借対照表を部門別にせず、期首金額を部門１にまとめます"));

    auto* orgBox = new QGroupBox(QStringLiteral("団体名（帳票の見出しに印刷されます）"), this);
    org1_ = new QLineEdit(orgBox);
    org1_->setObjectName(QStringLiteral("OrgName1"));
    // Each name line is limited to kOrgNameBytes, counted in CP932 bytes rather than characters.
    org1_->setValidator(new Cp932LengthValidator(InitialSetupModel::kOrgNameBytes, org1_));
    org2_ = new QLineEdit(orgBox);
    org2_->setObjectName(QStringLiteral("OrgName2"));
    org2_->setValidator(new Cp932LengthValidator(InitialSetupModel::kOrgNameBytes, org2_));
    auto* orgGrid = new QGridLayout(orgBox);
    orgGrid->setHorizontalSpacing(10);
    orgGrid->addWidget(RightLabel(QStringLiteral("団体名1"), orgBox), 0, 0);
    orgGrid->addWidget(org1_, 0, 1);
    orgGrid->addWidget(RightLabel(QStringLiteral("団体名2"), orgBox), 1, 0);
    orgGrid->addWidget(org2_, 1, 1);
    orgGrid->setColumnStretch(1, 1);

    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(periodBox);
    column->addWidget(style);
    column->addWidget(unify_);
    column->addWidget(orgBox);
    column->addStretch();
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->addLayout(column);
    outer->addStretch();
    periodBox->setMinimumWidth(560);

    setTabOrder(start_, end_);
    setTabOrder(end_, year_);
    setTabOrder(year_, dataName_);
    setTabOrder(dataName_, register_);
    setTabOrder(register_, transferOnly_);
    setTabOrder(transferOnly_, simpleInput_);
    setTabOrder(simpleInput_, unify_);
    setTabOrder(unify_, org1_);
    setTabOrder(org1_, org2_);

    // The date and year handlers act only after fill() and never while showModel writes the
    // controls. A start date also updates the era prefix. After each change the register button
    // follows the model's registerEnabled.
    connect(start_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (filled_ && !showing_) {
            model_.setStart(d);
            showEra();
            register_->setEnabled(model_.registerEnabled());
        }
    });
    connect(end_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (filled_ && !showing_) {
            model_.setEnd(d);
            register_->setEnabled(model_.registerEnabled());
        }
    });
    connect(year_, &QSpinBox::valueChanged, this, [this](int v) {
        if (filled_ && !showing_) {
            model_.setFiscalYear(v);
            register_->setEnabled(model_.registerEnabled());
        }
    });
    // textEdited fires only for typing, never for the setText in showModel, so no `showing_` check
    // is needed here.
    connect(dataName_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (filled_) {
            model_.setDataName(t);
            register_->setEnabled(model_.registerEnabled());
        }
    });
    connect(register_, &QPushButton::clicked, this, &FiscalSetPage::KaikiTourokuClick);
    connect(transferOnly_, &QRadioButton::clicked, this, [this] { inputStyleClicked(false); });
    connect(simpleInput_, &QRadioButton::clicked, this, [this] { inputStyleClicked(true); });
    connect(unify_, &QCheckBox::clicked, this, &FiscalSetPage::CheckBox1Click);
    // The model takes each keystroke of the name lines. editingFinished writes them only once the
    // page is filled and the model reports a change.
    connect(org1_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.setOrgName1(t); });
    connect(org2_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.setOrgName2(t); });
    for (QLineEdit* e : {org1_, org2_})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (filled_ && model_.orgNamesChanged())
                saveOrgNames();
        });
}

// The model is read before `filled_` is set, and the controls are filled last with `showing_` on.
// As a result, none of the control signals raised here reach the model.
void FiscalSetPage::fill() {
    model_.fill();
    filled_ = true;
    showModel();
}

void FiscalSetPage::showModel() {
    showing_ = true;
    start_->setDate(model_.start());
    end_->setDate(model_.end());
    year_->setValue(model_.fiscalYear());
    showEra();
    dataName_->setText(model_.dataName());
    period_->setText(QString::number(model_.period()));
    const bool simple = model_.inputStyle() == FiscalSetModel::InputStyle::SimpleInput;
    simpleInput_->setChecked(simple);
    transferOnly_->setChecked(!simple);
    unify_->setChecked(model_.unified());
    org1_->setText(model_.orgName1());
    org2_->setText(model_.orgName2());

    // datesEnabled gates only the start, end and year fields. editable gates the data name, the
    // input style and the organisation names.
    const bool dates = model_.datesEnabled();
    const bool editable = model_.editable();
    start_->setEnabled(dates);
    end_->setEnabled(dates);
    year_->setEnabled(dates);
    dataName_->setReadOnly(!editable);
    transferOnly_->setEnabled(editable);
    simpleInput_->setEnabled(editable);
    org1_->setReadOnly(!editable);
    org2_->setReadOnly(!editable);
    unify_->setVisible(model_.unifyVisible());
    register_->setEnabled(model_.registerEnabled());
    showing_ = false;
}

void FiscalSetPage::showEra() {
    // The fiscal year is usually counted in the era of the start date.
    const QString era = EraName(IntFromDate(model_.start()));
    // An empty era name leaves no prefix, not a lone space.
    year_->setPrefix(era.isEmpty() ? QString() : era + QLatin1Char(' '));
}

void FiscalSetPage::showError(const std::exception& e) {
    ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
}

// DataNameTaken puts the caret on the data name with its text selected, ready to be typed over.
// Only Registered re-reads the whole model and emits periodChanged. When registerPeriod throws,
// the message is shown and no control changes.
void FiscalSetPage::KaikiTourokuClick() {
    if (!filled_)
        return;
    try {
        const FiscalSetModel::RegisterResult r = model_.registerPeriod();
        if (r == FiscalSetModel::RegisterResult::DataNameTaken) {
            dataName_->setFocus();
            dataName_->selectAll();
        }
        register_->setEnabled(model_.registerEnabled());
        if (r == FiscalSetModel::RegisterResult::Registered) {
            showModel();
            Q_EMIT periodChanged();
        }
    } catch (const std::exception& e) {
        showError(e);
    }
}

void FiscalSetPage::inputStyleClicked(bool simple) {
    if (!filled_)
        return;
    try {
        model_.setInputStyle(simple ? FiscalSetModel::InputStyle::SimpleInput
                                    : FiscalSetModel::InputStyle::TransferOnly);
    } catch (const std::exception& e) {
        showError(e);
    }
    // The radios are set back from the model whether or not the change succeeded, so a refused or
    // failed click leaves the previous style checked.
    const bool now = model_.inputStyle() == FiscalSetModel::InputStyle::SimpleInput;
    simpleInput_->setChecked(now);
    transferOnly_->setChecked(!now);
}

void FiscalSetPage::CheckBox1Click(bool checked) {
    if (!filled_)
        return;
    // `shown` starts as the current value, so an exception leaves the box as it was. Otherwise
    // setUnified returns the state to show.
    bool shown = model_.unified();
    try {
        shown = model_.setUnified(checked);
    } catch (const std::exception& e) {
        showError(e);
    }
    // The blocker keeps the re-check from raising the box's own signals. periodChanged is emitted
    // after every click once the page is filled, whatever the model decided.
    const QSignalBlocker block(unify_);
    unify_->setChecked(shown);
    Q_EMIT periodChanged();
}

// Before fill() there is nothing to write, so this returns true. An exception is shown and returns
// false.
bool FiscalSetPage::saveOrgNames() {
    if (!filled_)
        return true;
    try {
        return model_.saveOrgNames();
    } catch (const std::exception& e) {
        showError(e);
        return false;
    }
}

// ------------------------------------------------------------------------ OpeningBalancePage

OpeningBalancePage::OpeningBalancePage(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), model_(ctx) {
    setObjectName(QStringLiteral("OpeningBalancePage"));
    tabs_ = new KindTabs(this);
    tabs_->setObjectName(QStringLiteral("KisyuTab"));
    // There are six columns. The three after CreditCol are hidden and hold the row's category,
    // account id and debit flag.
    grid_ = new QTableWidget(0, ColumnCount, this);
    grid_->setObjectName(QStringLiteral("KisyuGrid"));
    grid_->setHorizontalHeader(new SpanningHeader(grid_));
    // Both amount columns carry the same label. SpanningHeader paints only DebitCol's label across
    // the two.
    grid_->setHorizontalHeaderLabels({QStringLiteral("科目名"), QStringLiteral("期首金額"),
                                      QStringLiteral("期首金額"), QString(), QString(), QString()});
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing a digit on an editable cell open the editor with that key.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grid_->setItemDelegate(new OpeningCellDelegate(this));
    // Amounts are typed with the input method off.
    grid_->setAttribute(Qt::WA_InputMethodEnabled, false);
    grid_->setAlternatingRowColors(false);
    grid_->setWordWrap(false);
    const int widths[] = {150, 100, 100};
    for (int c = 0; c < 3; ++c)
        grid_->setColumnWidth(c, widths[c]);
    // Only the name and the two amount columns are shown.
    for (int c = CategoryCol; c < ColumnCount; ++c)
        grid_->setColumnHidden(c, true);
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width fits the three visible columns (150 + 100 + 100 = 350), both frame edges and a
    // vertical scroll bar, so horizontal scrolling is never needed.
    grid_->setFixedWidth(150 + 100 + 100 + grid_->frameWidth() * 2 +
                         grid_->verticalScrollBar()->sizeHint().width());
    grid_->installEventFilter(this);

    auto* hint = new QLabel(QStringLiteral("金額のセルで数字を入力するか Enter キーを押すと、"
                                           "期首金額を入力できます。Enter キーで確定、Esc キーで"
                                           "取り消します。\n\n借方の科目は水色の列、貸方の科目は"
                                           "赤紫色の列に入力します。"),
                            this);
    hint->setObjectName(QStringLiteral("Hint"));
    hint->setWordWrap(true);

    hint->setMaximumWidth(320);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(tabs_, 0, Qt::AlignLeft);
    left->addWidget(grid_, 1, Qt::AlignLeft);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(16);
    layout->addLayout(left);
    layout->addWidget(hint, 0, Qt::AlignTop);
    layout->addStretch();

    // The amounts are shown again only when selectKind reports that the kind was taken.
    connect(tabs_, &KindTabs::kindChanged, this, [this](int kind) {
        if (model_.selectKind(kind))
            showAmounts();
    });
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { cellChanged(row, column); });
}

// A model failure is reported, but the tabs and rows are still rebuilt from whatever the model
// holds.
void OpeningBalancePage::rebuild() {
    try {
        model_.rebuild();
    } catch (const std::exception& e) {
        ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
    }
    DepartmentTabSet set;
    set.visible = model_.tabsVisible();
    set.tabs = model_.tabNames();
    set.firstKind = 1;
    const int kind = model_.kind();
    {
        // Blocking the tabs keeps setTabSet and setCurrentKind from emitting kindChanged, which
        // would call selectKind again.
        const QSignalBlocker block(tabs_);
        tabs_->setTabSet(set);
        tabs_->setCurrentKind(kind);
    }
    showRows();
}

void OpeningBalancePage::showRows() {
    // `showing_` keeps cellChanged from reacting while setRowCount and setItem move the current
    // cell.
    showing_ = true;
    const int currentRow = grid_->currentRow();
    const QVector<OpeningBalanceModel::Row>& rows = model_.rows();
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const OpeningBalanceModel::Row& row = rows.at(r);
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem;
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // The model decides which cells can be edited; the Enter handling in eventFilter
            // relies on this flag.
            if (model_.cellEditable(r, c))
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            if (c == DebitCol || c == CreditCol)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QColor background = Qt::white;
            if (row.kind == OpeningBalanceModel::RowKind::Total)
                background = kTotalColour;
            else if (row.kind == OpeningBalanceModel::RowKind::Account && row.debit &&
                     c == DebitCol)
                background = kDebitColour;
            else if (row.kind == OpeningBalanceModel::RowKind::Account && !row.debit &&
                     c == CreditCol)
                background = kCreditColour;
            item->setBackground(background);
            item->setForeground(Qt::black);
            grid_->setItem(r, c, item);
        }
        grid_->item(r, NameCol)->setText(row.name);
        grid_->item(r, CategoryCol)->setText(QString::number(row.category));
        grid_->item(r, IdCol)->setText(QString::number(row.accountId));
        // The hidden debit flag is "1" for a debit account and empty otherwise.
        grid_->item(r, DebitFlagCol)->setText(row.debit ? QStringLiteral("1") : QString());
    }
    showing_ = false;
    showAmounts();
    if (!rows.isEmpty()) {
        // The previous current row is clamped into the new row range. For example, row 7 with 5
        // rows becomes row 4, and no current row (-1) becomes row 0.
        const int r = qBound(0, currentRow, static_cast<int>(rows.size()) - 1);
        grid_->setCurrentCell(r, model_.naturalColumn(r));
    }
}

void OpeningBalancePage::showAmounts() {
    // Only rows present in both the grid and the model are written.
    for (int r = 0; r < grid_->rowCount() && r < model_.rows().size(); ++r) {
        grid_->item(r, DebitCol)->setText(model_.cellText(r, DebitCol));
        grid_->item(r, CreditCol)->setText(model_.cellText(r, CreditCol));
    }
}

// Account and total rows always move the selection to their natural column. The setCurrentCell
// call re-enters here with that column and then stops. Other row kinds keep the clicked column.
void OpeningBalancePage::cellChanged(int row, int column) {
    if (showing_ || row < 0 || row >= model_.rows().size())
        return;
    // A row is entered on its amount column.
    const OpeningBalanceModel::RowKind kind = model_.rows().at(row).kind;
    if (kind == OpeningBalanceModel::RowKind::Account ||
        kind == OpeningBalanceModel::RowKind::Total) {
        const int natural = model_.naturalColumn(row);
        if (column != natural)
            grid_->setCurrentCell(row, natural);
    }
}

void OpeningBalancePage::commitCell(int row, int column, const QString& text) {
    // Starting from NotEditable means an exception neither moves on nor reopens the editor.
    OpeningBalanceModel::SetResult result = OpeningBalanceModel::SetResult::NotEditable;
    try {
        result = model_.setAmount(row, column, text);
    } catch (const std::exception& e) {
        ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
    }
    // The amounts are redrawn after every attempt, so totals follow a stored value.
    showAmounts();
    // Moving down happens only if the selection is still on this row. The user may have moved it
    // while the timer was pending.
    if (result == OpeningBalanceModel::SetResult::Stored && row + 1 < grid_->rowCount() &&
        grid_->currentRow() == row) {
        // On to the next row, for typing one balance after another.
        grid_->setCurrentCell(row + 1, model_.naturalColumn(row + 1));
    }
    if (result == OpeningBalanceModel::SetResult::Refused) {
        // The typed text comes back into the cell, to be put right.
        retryText_ = text;
        grid_->setCurrentCell(row, column);
        grid_->edit(grid_->model()->index(row, column));
    }
}

// Cell editors are children of the viewport, so a focus widget inside the viewport means an editor
// is open.
bool OpeningBalancePage::eventFilter(QObject* watched, QEvent* event) {
    // Enter in an open cell editor also reaches the grid (the editor does not take it): it is
    // the editor's.
    const QWidget* focus = QApplication::focusWidget();
    const bool editing = focus && grid_->viewport()->isAncestorOf(focus);
    if (watched == grid_ && event->type() == QEvent::KeyPress && !editing) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter opens the editor of an editable cell, and moves down from any other.
            const QModelIndex index = grid_->currentIndex();
            if (index.isValid() && (index.flags() & Qt::ItemIsEditable)) {
                grid_->edit(index);
            } else if (index.isValid() && index.row() + 1 < grid_->rowCount()) {
                const int next = index.row() + 1;
                grid_->setCurrentCell(next, model_.naturalColumn(next));
            }
            // Enter is consumed in both cases, including on the last row, where nothing moves.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sora
