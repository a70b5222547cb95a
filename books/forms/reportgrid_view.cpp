/*
 * Shows a ReportGrid in a read-only table where one whole row is selected at a time. Grid row 0
 * becomes the horizontal header and grid row n becomes table row n - 1, so every row number given
 * to or from callers is a grid row. setGrid rebuilds the table from the stored grid: header
 * labels, header runs painted merged by SpanHeader, body spans, the alignment and colours of
 * amounts, and the underline flags that UnderlineDelegate draws. It sets column widths from the
 * grid and then overlays the widths stored under the grid key. A user resize sets widthsChanged_,
 * and the widths are saved when the mouse is released on the header or when the view hides.
 * applying_ keeps the view's own width changes from counting as user changes.
 */
#include "books/forms/reportgrid_view.h"

#include "books/core/csv.h"
#include "books/core/gridsize.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>

#include <algorithm>
#include <exception>

namespace sora {

namespace {

// An item data role that setGrid sets and both the delegate and isUnderlined read.
constexpr int kUnderlineRole = Qt::UserRole + 1;
constexpr int kMaxColumnWidth = 3000;
const QColor kNegative(0xd0, 0x00, 0x00);

// A horizontal header that draws a run of columns as one section where row 0 of the grid is
// merged ("金額" over three amount columns).
class SpanHeader : public QHeaderView {
public:
    // The columns first to first + count - 1, which the header paints as one section.
    struct Run {
        int first = 0;
        int count = 1;
    };

    explicit SpanHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    QVector<Run> runs;

protected:
    // A section inside a run paints the whole run: the merged box is the union of the run's
    // visible sections, and it carries the caption of the run's first column, clipped to that box.
    // So whichever section gets repainted redraws the full caption. Three 80-wide columns at x
    // 200, 280 and 360 merge into x 200 to 439, 240 wide. Hidden and zero-width columns add
    // nothing to the box.
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        for (const Run& run : runs) {
            if (logical < run.first || logical >= run.first + run.count)
                continue;
            int left = rect.left();
            int right = rect.right();
            for (int c = run.first; c < run.first + run.count; ++c) {
                if (isSectionHidden(c) || sectionSize(c) <= 0)
                    continue;
                const int x = sectionViewportPosition(c);
                left = std::min(left, x);
                right = std::max(right, x + sectionSize(c) - 1);
            }
            const QRect merged(left, rect.top(), right - left + 1, rect.height());
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = merged;
            opt.section = run.first;
            opt.position = QStyleOptionHeader::Middle;
            opt.textAlignment = defaultAlignment();
            opt.text =
                model() ? model()->headerData(run.first, orientation()).toString() : QString();
            painter->save();
            painter->setClipRect(merged);
            style()->drawControl(QStyle::CE_Header, &opt, painter, this);
            painter->restore();
            return;
        }
        QHeaderView::paintSection(painter, rect, logical);
    }
};

// Draws a cell's underline as a rule along its bottom edge.
class UnderlineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base paint comes first, so the rule lies over the background and the text. The rule
        // uses the text colour and is inset 2 pixels at each end.
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(kUnderlineRole).toBool())
            return;
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Text), 1));
        const QRect r = option.rect;
        painter->drawLine(r.left() + 2, r.bottom(), r.right() - 2, r.bottom());
        painter->restore();
    }
};

const QRegularExpression& MoneyPattern() {
    // An optional leading sign (-, −, △ or ▲), then either digits grouped in threes with commas,
    // such as "1,234,567", or plain digits. "12,34", decimals and trailing text do not match.
    static const QRegularExpression re(QStringLiteral("^[-−△▲]?(\\d{1,3}(,\\d{3})+|\\d+)$"));
    return re;
}

// An empty, blank or out-of-range entry gives an invalid colour, which callers treat as no colour.
// A name that QColor::fromString cannot parse also gives an invalid colour.
QColor ColourOf(const QVector<QString>& colours, int row) {
    if (row < 0 || row >= colours.size() || colours.at(row).trimmed().isEmpty())
        return QColor();
    return QColor::fromString(colours.at(row).trimmed());
}

} // namespace

ReportGridView::ReportGridView(QWidget* parent)
    : QTableWidget(parent), amountKeys_{QStringLiteral("kari"), QStringLiteral("kasi"),
                                        QStringLiteral("zan"), QStringLiteral("kingaku"),
                                        QStringLiteral("kurikosi")} {
    auto* header = new SpanHeader(this);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    setHorizontalHeader(header);
    verticalHeader()->hide();
    // Rows have a fixed height, the font height plus 8, and the user cannot resize them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setItemDelegate(new UnderlineDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);

    // Table row plus one gives the grid row, which is the same numbering that keyPressEvent uses.
    connect(this, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { Q_EMIT rowActivated(row + 1); });
    // setColumnWidth calls made inside setGrid and applyStoredWidths also fire sectionResized;
    // applying_ keeps those from marking the widths as changed by the user.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!applying_)
            widthsChanged_ = true;
    });
    // Watching the header viewport lets eventFilter save the widths once a resize drag ends,
    // rather than on every step of it.
    header->viewport()->installEventFilter(this);
}

bool ReportGridView::IsMoneyText(const QString& text) {
    return MoneyPattern().match(text.trimmed()).hasMatch();
}

bool ReportGridView::IsNegativeMoneyText(const QString& text) {
    const QString t = text.trimmed();
    if (!IsMoneyText(t))
        return false;
    // "-0" is no loss: only a sign in front of a figure other than zero counts.
    const bool signed_ =
        t.startsWith(u'-') || t.startsWith(u'−') || t.startsWith(u'△') || t.startsWith(u'▲');
    // The sign is dropped and the rest must contain a digit from 1 to 9. So "-1,000" counts, while
    // "-0" and "△0" do not.
    return signed_ && t.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
}

void ReportGridView::setAmountKeys(const QStringList& keys) {
    amountKeys_ = keys;
    // The grid is rebuilt from a copy, so that setGrid's argument is not the member it overwrites.
    // A grid with no rows is left alone.
    if (grid_.rowCount() > 0)
        setGrid(ReportGrid(grid_));
}

void ReportGridView::setUnderlineColumn(int column) {
    underlineColumn_ = column;
    if (grid_.rowCount() > 0)
        setGrid(ReportGrid(grid_));
}

// The grid's own underline text wins. When that is blank, the text of the cell in underlineColumn_
// of the same row is used, if that column is set (0 or more).
QString ReportGridView::underlineCode(int gridRow) const {
    QString code = grid_.underline(gridRow).trimmed();
    if (code.isEmpty() && underlineColumn_ >= 0)
        code = grid_.cell(gridRow, underlineColumn_).trimmed();
    return code;
}

void ReportGridView::setGrid(const ReportGrid& grid) {
    grid_ = grid;
    applying_ = true;
    clearSpans();
    clearContents();
    const int columns = grid_.columnCount();
    // Row 0 is the header, so an empty grid and a grid with only a header both give zero table
    // rows.
    const int rows = std::max(0, grid_.rowCount() - 1);
    setColumnCount(columns);
    setRowCount(rows);

    // The header is row 0; the column captions stand in for a cell of it left empty.
    QStringList labels;
    for (int c = 0; c < columns; ++c) {
        const QString text = grid_.cell(0, c);
        labels << (text.isEmpty() ? grid_.columnCaptions.value(c) : text);
    }
    setHorizontalHeaderLabels(labels);

    auto* header = static_cast<SpanHeader*>(horizontalHeader());
    header->runs.clear();
    // Spans outside the grid are skipped, and a column span is cut at the right edge. Spans on row
    // 0 become header runs; the others move up one row. A span at grid row 3 of height 5, with 4
    // table rows, is cut to 4 - 2 = 2 and set at table row 2. A 1 x 1 span, or one starting below
    // the last row, sets nothing.
    for (const ReportGrid::Span& s : grid_.spans) {
        if (s.row < 0 || s.column < 0 || s.column >= columns)
            continue;
        const int columnSpan = std::min(s.columnSpan, columns - s.column);
        if (s.row == 0) {
            if (columnSpan > 1)
                header->runs.push_back({s.column, columnSpan});
            continue;
        }
        const int rowSpan = std::min(s.rowSpan, rows - (s.row - 1));
        if (rowSpan >= 1 && columnSpan >= 1 && (rowSpan > 1 || columnSpan > 1))
            setSpan(s.row - 1, s.column, rowSpan, columnSpan);
    }

    for (int r = 1; r <= rows; ++r) {
        const QString code = underlineCode(r);
        const QColor background = ColourOf(grid_.rowBackgrounds, r);
        const QColor foreground = ColourOf(grid_.rowForegrounds, r);
        for (int c = 0; c < columns; ++c) {
            const QString text = grid_.cell(r, c);
            auto* item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // A cell counts as an amount either by its column key or by its text looking like
            // money. Amounts are right-aligned, and a negative amount is red even when the row has
            // its own text colour.
            const bool amount =
                amountKeys_.contains(grid_.columnKeys.value(c)) || IsMoneyText(text);
            item->setTextAlignment(Qt::AlignVCenter | (amount ? Qt::AlignRight : Qt::AlignLeft));
            if (background.isValid())
                item->setBackground(background);
            if (amount && IsNegativeMoneyText(text))
                item->setForeground(kNegative);
            else if (foreground.isValid())
                item->setForeground(foreground);
            // The underline code lists column numbers as digits: "35" underlines columns 3 and 5.
            // Column 0 and columns past 9 can never be underlined.
            if (c >= 1 && c <= 9 && code.contains(QChar(u'0' + c)))
                item->setData(kUnderlineRole, true);
            setItem(r - 1, c, item);
        }
    }

    // Columns past the end of the grid's width list stay shown at their current width. A width of
    // zero or less hides the column.
    for (int c = 0; c < columns; ++c) {
        if (c >= grid_.columnWidths.size()) {
            setColumnHidden(c, false);
            continue;
        }
        const int w = grid_.columnWidths.at(c);
        setColumnHidden(c, w <= 0);
        if (w > 0)
            setColumnWidth(c, w);
    }
    // applying_ is cleared here because applyStoredWidths sets and clears it itself. Stored widths
    // then override the grid's widths, and the header is repainted so the merged runs pick up the
    // new geometry.
    applying_ = false;
    applyStoredWidths();
    header->viewport()->update();
}

// Commas are removed from each key because the keys are joined with commas, so each column yields
// exactly one key. A blank key becomes col plus its number counted from 1, giving for example
// "kari,kasi,col3".
QString ReportGridView::columnKeys() const {
    QStringList keys;
    for (int c = 0; c < columnCount(); ++c) {
        QString key = grid_.columnKeys.value(c).trimmed();
        key.remove(QLatin1Char(','));
        key.remove(QLatin1Char('='));
        keys << (key.isEmpty() ? QStringLiteral("col%1").arg(c + 1) : key);
    }
    return keys.join(QLatin1Char(','));
}

void ReportGridView::setGridKey(const QString& appDir, const QString& key, Prompter* prompter) {
    appDir_ = appDir;
    gridKey_ = key;
    prompter_ = prompter;
    applyStoredWidths();
}

// The stored text is a comma list read by 1-based position. Hidden columns, zero values and
// unreadable entries keep their current width. Other values are held between the header's minimum
// section size and kMaxColumnWidth, so a stored 5000 becomes 3000.
void ReportGridView::applyStoredWidths() {
    if (gridKey_.isEmpty() || columnCount() == 0)
        return;
    QString widths;
    try {
        widths = LoadGridSizes(appDir_, gridKey_, columnKeys());
    } catch (const std::exception&) {
        return; // an unreadable file: the grid keeps its own widths
    }
    if (widths.isEmpty())
        return;
    applying_ = true;
    const int minimum = horizontalHeader()->minimumSectionSize();
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c))
            continue; // hidden by the form's design, not by the user
        qint64 w = 0;
        try {
            w = NumberFromText(CsvItem(widths, c + 1));
        } catch (const std::exception&) {
            continue;
        }
        if (w > 0)
            setColumnWidth(c, static_cast<int>(std::clamp<qint64>(w, minimum, kMaxColumnWidth)));
    }
    applying_ = false;
    // The widths now match what is stored, so nothing is pending to save.
    widthsChanged_ = false;
}

void ReportGridView::saveColumnWidths() {
    // The flag is cleared first, so a failed write is not retried on every later mouse release.
    widthsChanged_ = false;
    if (gridKey_.isEmpty() || columnCount() == 0)
        return;
    QStringList widths;
    for (int c = 0; c < columnCount(); ++c)
        widths << QString::number(isColumnHidden(c) ? 0 : columnWidth(c));
    try {
        SaveGridSizes(appDir_, gridKey_, columnKeys(), widths.join(QLatin1Char(',')));
    } catch (const std::exception& e) {
        // Column widths are a convenience: a file that cannot be written keeps its old widths,
        // and the failure is told once.
        if (prompter_ && !writeErrorShown_)
            prompter_->message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
        // writeErrorShown_ is never cleared here, so later failures of this view stay silent.
        writeErrorShown_ = true;
    }
}

bool ReportGridView::eventFilter(QObject* watched, QEvent* event) {
    // Only a mouse release on the header after a user resize saves, which is the end of a drag.
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease &&
        widthsChanged_)
        saveColumnWidths();
    return QTableWidget::eventFilter(watched, event);
}

void ReportGridView::hideEvent(QHideEvent* event) {
    if (widthsChanged_)
        saveColumnWidths();
    QTableWidget::hideEvent(event);
}

void ReportGridView::keyPressEvent(QKeyEvent* event) {
    // Keypad Enter carries KeypadModifier, so that modifier is masked off. Any other modifier lets
    // the key through to the table.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (currentRow() >= 0)
            Q_EMIT rowActivated(currentRow() + 1);
        // The key is accepted even with no current row, so it does not reach the parent widget.
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

int ReportGridView::currentGridRow() const {
    // Zero means no row is current.
    return currentRow() >= 0 ? currentRow() + 1 : 0;
}

void ReportGridView::selectGridRow(int gridRow) {
    // Grid rows run from 1 to rowCount(). The current column is kept, or column 0 is used when
    // there is none (-1).
    if (gridRow < 1 || gridRow > rowCount())
        return;
    setCurrentCell(gridRow - 1, std::max(0, currentColumn()));
    scrollToItem(item(gridRow - 1, 0));
}

bool ReportGridView::isUnderlined(int gridRow, int column) const {
    // A grid row or column with no item gives false.
    const QTableWidgetItem* it = item(gridRow - 1, column);
    return it && it->data(kUnderlineRole).toBool();
}

} // namespace sora
