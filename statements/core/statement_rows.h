#pragma once
// The rows of a settlement statement (activity statement, balance sheet, changes in net
// property, inventory of property, budget): a caption indented with leading half-width blanks,
// three amount cells, each empty or a 64-bit amount of yen, and an underline code naming the
// amount columns ruled below the row ("3", "12", "123" …). The settlement pages show them, the
// printed layouts read them and the command line writes them.

#include "books/core/context.h"
#include "books/core/reportgrid.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

namespace sora {

struct StatementRow {
    QString caption;
    std::array<std::optional<qint64>, 3> amounts{};
    QString underline;
    // The third amount is a decrease, written as "▲" and its size: the amount itself is the
    // signed change (0 or less), so that sums over the rows stay plain arithmetic.
    bool decreaseMark = false;
    // Budget lines: the line's key (empty for a heading) and whether it is chosen for the budget.
    QString key;
    bool chosen = false;

    bool operator==(const StatementRow&) const = default;
};

using StatementRows = QVector<StatementRow>;

// Appends a row and returns it for further cells.
StatementRow& AddRow(StatementRows& rows, const QString& caption);
StatementRow& AddRow(StatementRows& rows, const QString& caption, int column, qint64 amount);
// Sets the underline code of the last row (nothing when there is none).
void SetLastUnderline(StatementRows& rows, const QString& code);
// Sets amount column 1 to 3 of the last row (nothing when there is none).
void SetLastAmount(StatementRows& rows, int column, qint64 amount);

// n half-width blanks: the indentation of a caption.
QString Indent(int n);

// The text of amount column 1 to 3 as the screens and the printed pages show it: thousands
// separators, "-" when negative, "0" for zero, "" for an empty cell, "▲" and the size for a
// decrease.
QString StatementAmountText(const StatementRow& row, int column);

// One CSV line: caption (without its indentation), the three amounts as plain integers (empty
// cells empty) and the underline code.
QString StatementCsvLine(const StatementRow& row);
// One text line: the caption with its indentation, the three amount texts and the underline
// code, separated by tabs; trailing empty cells left off.
QString StatementTextLine(const StatementRow& row);

// The statement as a report grid: row 0 the captions ("科  目・摘  要" and the amount heading
// spanning columns 1 to 3), then one grid row per statement row with column 4 the underline
// code; `columns` columns (at least 6), the given widths. Budget lines carry their key in
// column 5 and "1" in column 7 when chosen.
ReportGrid StatementGrid(const StatementRows& rows, const QVector<int>& widths, int columns = 6);

// Widths of the statement grids: the activity statement, the other statements.
QVector<int> ActivityColumnWidths();
QVector<int> StatementColumnWidths();

} // namespace sora
