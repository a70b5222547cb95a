/*
 * Helpers shared by the report pages. They cover a department combo and the scope read from it,
 * and a wrapper that turns known exceptions into message boxes. A guard keeps print requests from
 * overlapping. A one-row table pins a copy of a grid view's last row beneath it, keeping its
 * column widths and sideways scroll in step with the view.
 */
#include "books_reports/forms/report_widgets.h"

#include "books/core/caches.h"
#include "books/core/csv.h"
#include "books/core/textfile.h"
#include "books/forms/messagebox_prompter.h"
#include "books/forms/reportgrid_view.h"
#include "books/forms/treecombo.h"
#include "books/forms/treepicker.h"
#include "books_reports/forms/report_links.h"

#include <QHeaderView>
#include <QScrollBar>

namespace sora {

TreeCombo* MakeDepartmentCombo(const AppContext& ctx, const QString& allText, QWidget* parent) {
    auto* combo = new TreeCombo(parent);
    combo->setNodes(FillDepartmentTree(ctx, 1));
    combo->setText(allText);
    combo->setMinimumWidth(200);
    return combo;
}

ReportScope ScopeOfCombo(const TreeCombo* combo) {
    const int image = combo->currentImage();
    // The kind image comes from the root of the picker's current item, but only when that item
    // matches the combo's current image; otherwise it stays 0.
    int kindImage = 0;
    if (const QTreeWidgetItem* item = combo->picker()->currentItem();
        item && TreePicker::ImageOf(item) == image) {
        while (item->parent())
            item = item->parent();
        kindImage = TreePicker::ImageOf(item);
    }
    return ReportScope::FromTreeNode(image, kindImage);
}

bool RunShowingErrors(QWidget* parent, const std::function<void()>& work) {
    // Returns false after a shown error; exception types not caught here pass on to the caller.
    try {
        work();
        return true;
    } catch (const DbError& e) {
        ShowError(parent, e.message());
    } catch (const FileError& e) {
        ShowError(parent, e.message());
    } catch (const ConversionError& e) {
        ShowError(parent, e.message());
    } catch (const std::exception& e) {
        ShowError(parent, e);
    }
    return false;
}

void PrintGuard::print(QWidget* parent, AppContext& ctx, const std::function<bool()>& prepare) {
    // A request made while a previous one is still running returns at once.
    if (busy_)
        return;
    busy_ = true;
    bool ready = false;
    RunShowingErrors(parent, [&] { ready = prepare(); });
    // The preview opens only when prepare returned true without throwing.
    if (ready)
        CurrentReportLinks().preview(parent, ctx);
    busy_ = false;
}

FrozenLastRow::FrozenLastRow(ReportGridView* view, QWidget* parent)
    : QTableWidget(parent), view_(view) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // From here on, column widths and the sideways scroll follow the view.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { setColumnWidth(column, size); });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(),
            &QScrollBar::setValue);
    // Hidden until refresh switches it on.
    hide();
}

void FrozenLastRow::syncWidths() {
    for (int c = 0; c < columnCount(); ++c) {
        setColumnHidden(c, view_->isColumnHidden(c));
        setColumnWidth(c, view_->columnWidth(c));
    }
}

void FrozenLastRow::refresh(bool on) {
    const int last = view_->rowCount() - 1;
    // All view rows are unhidden first, so a last row hidden by an earlier call does not stay
    // hidden after the grid changed or the pin was switched off.
    for (int r = 0; r < view_->rowCount(); ++r)
        view_->setRowHidden(r, false);
    clear();
    // When switched off, or when the view is empty (last is -1), nothing is pinned.
    if (!on || last < 0) {
        hide();
        return;
    }
    setColumnCount(view_->columnCount());
    setRowCount(1);
    const int height = view_->verticalHeader()->defaultSectionSize();
    setRowHeight(0, height);
    for (int c = 0; c < view_->columnCount(); ++c) {
        if (const QTableWidgetItem* it = view_->item(last, c)) {
            // Clones, so the view keeps its own items; the copies are shown bold.
            auto* copy = it->clone();
            QFont f = copy->font();
            f.setBold(true);
            copy->setFont(f);
            setItem(0, c, copy);
        }
    }
    syncWidths();
    // Hidden in the view so the total appears once, in the pinned row.
    view_->setRowHidden(last, true);
    // The view keeps its vertical scroll bar; the same width stays empty here so that the
    // columns line up when scrolled sideways.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setViewportMargins(0, 0, view_->verticalScrollBar()->sizeHint().width(), 0);
    // The height of one row plus the top and bottom frame.
    setFixedHeight(height + 2 * frameWidth());
    // Range and position are copied now, since the valueChanged connection only carries later
    // scrolls.
    horizontalScrollBar()->setRange(view_->horizontalScrollBar()->minimum(),
                                    view_->horizontalScrollBar()->maximum());
    horizontalScrollBar()->setValue(view_->horizontalScrollBar()->value());
    show();
}

} // namespace sora
