/*
 * Keeps cell texts and one underline code per row in two parallel vectors of equal length, with
 * every row exactly columns_ cells wide. resize enforces both rules, and the setters grow the grid
 * through it.
 */
#include "books/core/reportgrid.h"

#include <algorithm>

namespace sora {

void ReportGrid::resize(int rows, int columns) {
    // Negative sizes count as zero.
    rows = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    rows_.resize(rows);
    underlines_.resize(rows);
    for (QStringList& r : rows_) {
        while (r.size() > columns_)
            r.removeLast();
        while (r.size() < columns_)
            r.append(QString());
    }
}

QString ReportGrid::cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns_)
        return QString();
    return rows_[row][column];
}

void ReportGrid::setCell(int row, int column, const QString& text) {
    if (row < 0 || column < 0)
        return;
    // Growth keeps the larger value in each dimension, so setting cell (5, 0) on a 3×4 grid gives
    // a 6×4 grid.
    if (row >= rowCount() || column >= columns_)
        resize(std::max(row + 1, rowCount()), std::max(column + 1, columns_));
    rows_[row][column] = text;
}

void ReportGrid::appendRow(const QStringList& cells) {
    // Widening touches every row; appending a row that fits touches only the new one.
    if (cells.size() > columns_)
        resize(rowCount(), int(cells.size()));
    QStringList row = cells;
    // A shorter row is padded with empty cells to the grid's width.
    while (row.size() < columns_)
        row.append(QString());
    rows_.append(row);
    underlines_.append(QString());
}

QStringList ReportGrid::row(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    return rows_[row];
}

QString ReportGrid::underline(int row) const {
    if (row < 0 || row >= rowCount())
        return QString();
    return underlines_[row];
}

void ReportGrid::setUnderline(int row, const QString& code) {
    if (row < 0)
        return;
    if (row >= rowCount())
        resize(row + 1, columns_);
    underlines_[row] = code;
}

} // namespace sora
