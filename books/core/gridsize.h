#pragma once
// Column widths of grids, kept in "GridSize.dat" of the data folder: one block per grid, made of
// the grid key alone on a line, one "column=width" line per column and a closing "[END]". Blocks
// added behind an existing file are preceded by an empty line.

#include <QString>
#include <QStringList>
#include <QVector>

namespace sora {

inline constexpr int kDefaultColumnWidth = 64;

// The widths of the columns (a comma list of column keys) as a comma list in the same order;
// "64" for a column without a line. The empty text when the file or the grid's block is missing,
// so that the caller keeps its own widths.
QString LoadGridSizes(const QString& appDir, const QString& gridKey, const QString& columnKeys);
// Stores the widths (a comma list in the order of the column keys) in the grid's block: replaces
// each column's line, inserts a missing one before "[END]", appends a missing block.
void SaveGridSizes(const QString& appDir, const QString& gridKey, const QString& columnKeys,
                   const QString& widths);
// The stored widths as numbers, in the order of the column keys. A width that is not a positive
// number becomes missingWidth; with gridWidth > 0, a width wider than the grid less 20 pixels is
// narrowed by 20. Empty when nothing is stored, so that the caller keeps its own widths.
QVector<int> LoadGridWidths(const QString& appDir, const QString& gridKey,
                            const QStringList& columnKeys, int gridWidth,
                            int missingWidth = kDefaultColumnWidth);
// Stores the widths of the columns, in the order of the column keys.
void SaveGridWidths(const QString& appDir, const QString& gridKey, const QStringList& columnKeys,
                    const QVector<int>& widths);
// The caption of a column key; "" for an unknown key.
QString ColumnCaption(const QString& columnKey);

} // namespace sora
