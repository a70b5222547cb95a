#pragma once
// The output of the commands: tables of columns to read, and CSV for other programs. A table's
// columns are separated by two blanks and padded to the screen width of their widest text (a
// full-width character takes two columns); trailing blanks are left off.

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>

namespace sora {

// Widens each column to its text in `row` where that is wider.
void WidenColumns(QVector<int>& widths, const QStringList& row);
// Writes one row of a table with the given widths; `right` marks right-aligned columns.
void WriteTableRow(QTextStream& out, const QStringList& row, const QVector<int>& widths,
                   const QVector<bool>& right);
// Writes rows as a table whose columns fit all of them; `right` marks right-aligned columns.
void WriteTable(QTextStream& out, const QVector<QStringList>& rows, const QVector<bool>& right);

// Writes one CSV line (fields quoted when needed).
void WriteCsvRow(QTextStream& out, const QStringList& row);
void WriteCsvRows(QTextStream& out, const QVector<QStringList>& rows);

} // namespace sora
