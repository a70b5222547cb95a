/*
 * Builds and fills the business-report page, with one tab per project table, each tab a splitter
 * holding a rich-text edit above a project table. Every edit is attached to one shared tool bar.
 * reload loads the stored report and calls build only when the number of tables or any table's row
 * count differs, then fill writes texts and cells while loading_ keeps those writes from counting
 * as edits. report() reads the widgets back into a copy of the loaded report, and save stores that
 * copy while preparePrint turns it into print grids. A column resized in one table is copied to
 * the others and written to the grid-size store.
 */
#include "statements/forms/business_report_page.h"

#include "books/core/context.h"
#include "books/core/gridsize.h"
#include "books/core/prompter.h"
#include "statements/core/document_print.h"
#include "statements/forms/richtext_document.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace sora {

namespace {

const QString kGridKey = QStringLiteral("jigyohokoku");
// The width keys of columns 1 to 7 and of the key column, in that order.
const QStringList kWidthKeys = {"no",    "jigyomei", "naiyo",  "nitiji",
                                "basyo", "ninzu1",   "ninzu2", "kingaku"};
// Used whenever the stored list does not hold exactly one width per key; entry i is the width of
// column i+1, and the last entry, for the hidden key column, is 0.
const QVector<int> kDefaultWidths = {120, 150, 80, 120, 60, 70, 80, 0};
// The number column always gets this width; it is neither loaded from nor saved to the store.
constexpr int kNoWidth = 30;
constexpr int kHeaderHeight = 40;

// Comma-separated text of the values, e.g. {30, 45} gives "30,45"; an empty vector gives an empty
// string.
QString Joined(const QVector<int>& values) {
    QStringList items;
    for (int v : values)
        items << QString::number(v);
    return items.join(QLatin1Char(','));
}

// Column 3 is centred, columns 5 to 7 are right-aligned and every other column is left-aligned.
Qt::Alignment CellAlignment(int column) {
    if (column == 3)
        return Qt::AlignCenter;
    if (column >= 5 && column <= 7)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

BusinessReportPage::BusinessReportPage(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx),
      toolBar_(new RichTextToolBar(QStringLiteral("事業報告書の更新"), this)),
      tabs_(new QTabWidget(this)) {
    setWindowTitle(kBusinessReportName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolBar_);
    layout->addWidget(tabs_, 1);
    tabs_->setDocumentMode(true);
    connect(toolBar_, &RichTextToolBar::changedChanged, this,
            &BusinessReportPage::unsavedEditsChanged);
    connect(toolBar_, &RichTextToolBar::saveRequested, this, [this] { save(); });
    connect(toolBar_, &RichTextToolBar::cancelRequested, this, [this] { cancel(); });
    // The range check matters because the first addTab in build emits this signal before that
    // tab's view is appended to kinds_, and because the index is -1 when no tab is left.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && i < kinds_.size())
            toolBar_->setTarget(kinds_.at(i).edit);
    });
    // Runs after the connections so that the tool bar's clearChanged at the end of fill reaches
    // listeners in a known state.
    reload();
}

// Table edits count as well, because they set the same flag through markChanged.
bool BusinessReportPage::hasUnsavedEdits() const {
    return toolBar_->isChanged();
}

void BusinessReportPage::build() {
    // removeTab does not delete the page, so each splitter is deleted here, and its edit and table
    // go with it as its children.
    while (tabs_->count() > 0) {
        QWidget* w = tabs_->widget(0);
        tabs_->removeTab(0);
        delete w;
    }
    kinds_.clear();
    const QStringList headers = ProjectGridHeaders();
    for (int i = 0; i < report_.tables.size(); ++i) {
        auto* splitter = new QSplitter(Qt::Vertical);
        KindView view;
        view.edit = new QTextEdit(splitter);
        view.edit->setAcceptRichText(false);
        view.edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.edit->setMinimumHeight(80);
        view.table = new QTableWidget(0, int(headers.size()), splitter);
        QTableWidget* t = view.table;
        t->setHorizontalHeaderLabels(headers);
        t->horizontalHeader()->setFixedHeight(kHeaderHeight);
        t->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        t->verticalHeader()->setVisible(false);
        t->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        // The key column is kept in the table but never shown; report() records its width as 0.
        t->setColumnHidden(KeyColumn, true);
        t->setWordWrap(true);
        QFont f = t->font();
        f.setPointSize(10);
        t->setFont(f);
        QFont hf = t->horizontalHeader()->font();
        hf.setPointSize(9);
        t->horizontalHeader()->setFont(hf);
        splitter->addWidget(view.edit);
        splitter->addWidget(t);
        // The first tab's text gets 300 px of height and the others get 150, with 250 px for the
        // table below.
        splitter->setSizes({i == 0 ? 300 : 150, 250});
        splitter->setChildrenCollapsible(false);
        const ProjectTable& table = report_.tables.at(i);
        tabs_->addTab(splitter, table.kindName.isEmpty()
                                    ? QStringLiteral("部門種別%1").arg(table.kind)
                                    : table.kindName);
        toolBar_->attach(view.edit);
        // Item changes made while filling, or on data that is not editable, never mark the page as
        // changed.
        connect(t, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
            if (!loading_ && ctx_.Seti.DataEditable)
                toolBar_->markChanged();
        });
        connect(t->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this, t](int column, int, int) { columnResized(t, column); });
        // A row resized by the user sets sizesChanged_, so that save also stores the row heights.
        connect(t->verticalHeader(), &QHeaderView::sectionResized, this, [this] {
            if (!loading_)
                sizesChanged_ = true;
        });
        kinds_ << view;
    }
    if (!kinds_.isEmpty())
        toolBar_->setTarget(kinds_.first().edit);
}

void BusinessReportPage::fill() {
    loading_ = true;
    toolBar_->setLoading(true);
    const bool editable = ctx_.Seti.DataEditable;
    // A stored list of any length other than eight falls back to kDefaultWidths.
    QVector<int> widths = LoadGridWidths(ctx_.appDir(), kGridKey, kWidthKeys, 0);
    if (widths.size() != kWidthKeys.size())
        widths = kDefaultWidths;
    for (int i = 0; i < kinds_.size(); ++i) {
        const KindView& view = kinds_.at(i);
        // value(i) gives an empty rich text when there are fewer texts than tables.
        SetRichText(*view.edit->document(), report_.texts.value(i));
        view.edit->moveCursor(QTextCursor::Start);
        QTableWidget* t = view.table;
        const ReportGrid grid = ProjectGrid(report_.tables.at(i));
        t->clearContents();
        // Grid row 0 holds the captions, which the table shows as its header, so grid row r
        // becomes table row r-1.
        t->setRowCount(grid.rowCount() - 1);
        for (int r = 1; r < grid.rowCount(); ++r) {
            for (int c = 0; c < grid.columnCount(); ++c) {
                auto* item = new QTableWidgetItem(grid.cell(r, c));
                item->setTextAlignment(CellAlignment(c));
                Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
                // Only columns 2 to 6 can be edited, and only when the data is editable.
                if (editable && c >= FirstCell && c <= LastCell)
                    flags |= Qt::ItemIsEditable;
                item->setFlags(flags);
                t->setItem(r - 1, c, item);
            }
        }
        t->setEditTriggers(editable ? QAbstractItemView::DoubleClicked |
                                          QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
        // Setting these widths emits sectionResized, but columnResized ignores it because loading_
        // is set. Column c takes widths[c-1], e.g. column 7 takes widths[6].
        t->setColumnWidth(NoColumn, kNoWidth);
        for (int c = NameColumn; c <= AmountColumn; ++c)
            t->setColumnWidth(c, widths.at(c - 1));
        t->resizeRowsToContents();
    }
    toolBar_->setDocumentFont(report_.font);
    toolBar_->setEditable(editable);
    toolBar_->setLoading(false);
    loading_ = false;
    // Resizes made by fill itself, including resizeRowsToContents, must not count as user resizes.
    sizesChanged_ = false;
    toolBar_->clearChanged();
}

void BusinessReportPage::reload() {
    report_ = LoadBusinessReport(ctx_);
    // The existing widgets, their splitter sizes and the current tab are reused when every table
    // still has the same number of lines; otherwise the tabs are rebuilt.
    bool same = kinds_.size() == report_.tables.size();
    for (int i = 0; same && i < kinds_.size(); ++i)
        same = kinds_.at(i).table->rowCount() == report_.tables.at(i).lines.size();
    if (!same)
        build();
    fill();
}

// Widths of columns 1 to 7 of the first table, plus 0 for the key column, in the order of
// kWidthKeys; kDefaultWidths when there is no table.
QVector<int> BusinessReportPage::columnWidths() const {
    QVector<int> widths;
    if (kinds_.isEmpty())
        return kDefaultWidths;
    for (int c = NameColumn; c <= AmountColumn; ++c)
        widths << kinds_.first().table->columnWidth(c);
    widths << 0;
    return widths;
}

void BusinessReportPage::columnResized(QTableWidget* table, int column) {
    // Resizes of the number column and the key column are neither shared nor stored.
    if (loading_ || column < NameColumn || column > AmountColumn)
        return;
    sizesChanged_ = true;
    // The tables share their widths.
    loading_ = true;
    const int w = table->columnWidth(column);
    for (const KindView& view : kinds_)
        if (view.table != table)
            view.table->setColumnWidth(column, w);
    loading_ = false;
    QVector<int> widths;
    for (int c = NameColumn; c <= AmountColumn; ++c)
        widths << table->columnWidth(c);
    widths << 0;
    // If the store cannot be written, the user is told and the new widths stay on screen.
    try {
        SaveGridWidths(ctx_.appDir(), kGridKey, kWidthKeys, widths);
    } catch (const std::exception& e) {
        ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
    }
}

BusinessReport BusinessReportPage::report() const {
    // Starting from the loaded report keeps every field the page does not show at its stored
    // value.
    BusinessReport out = report_;
    out.font = toolBar_->documentFont();
    for (int i = 0; i < kinds_.size() && i < out.tables.size(); ++i) {
        const KindView& view = kinds_.at(i);
        if (i < out.texts.size())
            out.texts[i] = RichTextOf(*view.edit->document());
        ProjectTable& table = out.tables[i];
        for (int r = 0; r < table.lines.size() && r < view.table->rowCount(); ++r) {
            QStringList cells;
            // Each line gets exactly five cells, taken from columns 2 to 6; a missing item gives
            // an empty string.
            for (int c = FirstCell; c <= LastCell; ++c) {
                const QTableWidgetItem* item = view.table->item(r, c);
                cells << (item ? item->text() : QString());
            }
            table.lines[r].cells = cells;
        }
        QVector<int> heights;
        for (int r = 0; r < view.table->rowCount(); ++r)
            heights << view.table->rowHeight(r);
        QVector<int> widths;
        for (int c = 0; c < view.table->columnCount(); ++c)
            widths << (view.table->isColumnHidden(c) ? 0 : view.table->columnWidth(c));
        table.rowHeights = Joined(heights);
        table.columnWidths = Joined(widths);
    }
    return out;
}

bool BusinessReportPage::save() {
    // When the data is not editable, nothing is asked or stored.
    if (!ctx_.Seti.DataEditable)
        return false;
    if (ctx_.prompter().ask(QStringLiteral("事業報告書を更新しますか"), QStringLiteral("確認"),
                            Buttons::YesNo) != Answer::Yes)
        return false;
    const BusinessReport shown = report();
    // The row heights and column widths are stored only when they were resized.
    SaveBusinessReport(ctx_, shown, sizesChanged_);
    // A later report() then starts from what was just stored.
    report_ = shown;
    sizesChanged_ = false;
    toolBar_->clearChanged();
    return true;
}

bool BusinessReportPage::cancel() {
    if (ctx_.prompter().askWithDefault(QStringLiteral("変更を破棄して元に戻しますか"),
                                       QStringLiteral("確認"), Buttons::YesNo,
                                       Answer::No) != Answer::Yes)
        return false;
    reload();
    return true;
}

// Prints the page as shown, including edits that are not saved yet.
void BusinessReportPage::preparePrint() {
    const BusinessReport shown = report();
    QVector<ReportGrid> grids;
    for (const ProjectTable& t : shown.tables)
        grids << ProjectGrid(t);
    SetDocumentPrint(ctx_.hand, kBusinessReportPage, shown.texts, grids);
}

} // namespace sora
