#pragma once
// A report grid: the plain data behind every tabular report. Rows of cell texts (row 0 is the
// header), column keys, captions and widths, a per-row underline code and optional cell spans.
// The report screens show it and the printed layouts read it; it holds no widget.

#include <QString>
#include <QStringList>
#include <QVector>

namespace sora {

class ReportGrid {
public:
    struct Span {
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
    };

    ReportGrid() = default;
    ReportGrid(int rows, int columns) { resize(rows, columns); }

    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return columns_; }
    // Sets the size; new cells are empty, cells outside the new size are dropped.
    void resize(int rows, int columns);

    // The text of a cell; "" outside the grid.
    QString cell(int row, int column) const;
    // Sets a cell, growing the grid when the cell lies outside it.
    void setCell(int row, int column, const QString& text);
    // Appends a row (a longer row widens the grid).
    void appendRow(const QStringList& cells);
    QStringList row(int row) const;

    // Underline code of a row ("" = none; "1", "12", "123" … name the amount columns underlined).
    QString underline(int row) const;
    void setUnderline(int row, const QString& code);

    QStringList columnKeys;
    QStringList columnCaptions;
    QVector<int> columnWidths;
    QVector<Span> spans;
    // Optional colours per row, by colour name ("#ffffe0", "red" …); "" or a missing entry keeps
    // the default. The screens use them; printing ignores them.
    QVector<QString> rowBackgrounds;
    QVector<QString> rowForegrounds;

private:
    QVector<QStringList> rows_;
    QVector<QString> underlines_;
    int columns_ = 0;
};

} // namespace sora
