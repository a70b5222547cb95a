#pragma once
// A read-only table showing a ReportGrid: row 0 of the grid becomes the column header (merged
// where the grid spans it), the other rows the body with their spans, amounts right-aligned and
// negative amounts in red, each row's underline code drawn as a rule under the named amount
// columns, and the optional row colours. Column widths can be remembered in "GridSize.dat".

#include "books/core/prompter.h"
#include "books/core/reportgrid.h"

#include <QTableWidget>

namespace sora {

class ReportGridView : public QTableWidget {
    Q_OBJECT

public:
    explicit ReportGridView(QWidget* parent = nullptr);

    // Shows the grid. Columns whose width in the grid is 0 are hidden; a column without a width
    // in the grid keeps its current width; remembered widths (setGridKey) come last.
    void setGrid(const ReportGrid& grid);
    const ReportGrid& grid() const { return grid_; }

    // Remembers the column widths under `key` in "GridSize.dat" of `appDir`: loads them now and
    // after every setGrid, and saves them whenever the user finishes resizing a column. Columns
    // are named by the grid's column keys ("col" + number where a key is missing). A file that
    // cannot be written is told through `prompter` (once per view), when one is given.
    void setGridKey(const QString& appDir, const QString& key, Prompter* prompter = nullptr);
    // Writes the current widths now (also done after a resize by the user).
    void saveColumnWidths();

    // Column keys whose cells are amounts (right-aligned even when not a number text). By
    // default "kari", "kasi", "zan", "kingaku" and "kurikosi".
    void setAmountKeys(const QStringList& keys);
    // A column holding each row's underline code, for grids that keep it in a cell (-1 = none,
    // the default). A code set with ReportGrid::setUnderline comes first.
    void setUnderlineColumn(int column);

    // The grid row (1 = first body row) of the current row; 0 when there is none.
    int currentGridRow() const;
    // Makes a grid row current and scrolls to it; rows outside the body are ignored.
    void selectGridRow(int gridRow);

    // Whether a text is an amount as the reports write it ("1,234", "-56", "△7,000").
    static bool IsMoneyText(const QString& text);
    static bool IsNegativeMoneyText(const QString& text);
    // Whether the cell at grid row, column carries an underline (for tests and printing helpers).
    bool isUnderlined(int gridRow, int column) const;

Q_SIGNALS:
    // The user double-clicked a body row or pressed Enter on it.
    void rowActivated(int gridRow);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString columnKeys() const;
    void applyStoredWidths();
    QString underlineCode(int gridRow) const;

    ReportGrid grid_;
    QStringList amountKeys_;
    int underlineColumn_ = -1;
    QString appDir_;
    QString gridKey_;
    Prompter* prompter_ = nullptr;
    bool writeErrorShown_ = false;
    bool applying_ = false;
    bool widthsChanged_ = false;
};

} // namespace sora
