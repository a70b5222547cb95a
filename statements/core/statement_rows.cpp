/*
 * Builds the rows of a statement and turns them into tab text lines, CSV lines and print grids.
 * Rows are appended with AddRow and then adjusted through the last-row setters. Amount columns are
 * numbered 1 to 3, so every column argument is shifted down by one to index amounts.
 * StatementAmountText is shared by the text line and the grid, so the money format and the ▲ mark
 * come out the same in both.
 */
#include "statements/core/statement_rows.h"

#include "books/core/csv.h"
#include "books/core/textutil.h"

#include <algorithm>
#include <limits>

namespace sora {

StatementRow& AddRow(StatementRows& rows, const QString& caption) {
    StatementRow r;
    r.caption = caption;
    rows.push_back(r);
    // The reference points into rows and stays valid only until rows next changes size.
    return rows.last();
}

StatementRow& AddRow(StatementRows& rows, const QString& caption, int column, qint64 amount) {
    StatementRow& r = AddRow(rows, caption);
    // column is 1-based: column 1 goes to amounts[0], column 3 to amounts[2].
    r.amounts[size_t(column - 1)] = amount;
    return r;
}

void SetLastUnderline(StatementRows& rows, const QString& code) {
    // On empty rows both last-row setters do nothing.
    if (!rows.isEmpty())
        rows.last().underline = code;
}

void SetLastAmount(StatementRows& rows, int column, qint64 amount) {
    if (!rows.isEmpty())
        rows.last().amounts[size_t(column - 1)] = amount;
}

QString Indent(int n) {
    return QString(n, QLatin1Char(' '));
}

QString StatementAmountText(const StatementRow& row, int column) {
    const std::optional<qint64>& a = row.amounts[size_t(column - 1)];
    if (!a)
        return QString();
    // Only column 3 of a row with decreaseMark shows ▲ with the negated amount: -1500 prints as ▲
    // followed by the text of 1500.
    if (column == 3 && row.decreaseMark) {
        // the size of a decrease; a 64-bit minimum has no positive counterpart
        if (*a == std::numeric_limits<qint64>::min())
            return QStringLiteral("▲") + MoneyText(true, *a).mid(1);
        return QStringLiteral("▲") + MoneyText(true, -*a);
    }
    return MoneyText(true, *a);
}

QString StatementCsvLine(const StatementRow& row) {
    // The CSV keeps the raw numbers, with no money format and no ▲, and leaves unset amounts as
    // empty fields.
    QStringList fields{CsvField(row.caption.trimmed())};
    for (const std::optional<qint64>& a : row.amounts)
        fields << (a ? QString::number(*a) : QString());
    fields << CsvField(row.underline);
    return fields.join(QLatin1Char(','));
}

QString StatementTextLine(const StatementRow& row) {
    QStringList cells{row.caption};
    for (int c = 1; c <= 3; ++c)
        cells << StatementAmountText(row, c);
    cells << row.underline;
    // Trailing empty cells are dropped, so a caption-only row becomes just its caption with no
    // tabs.
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells.join(QLatin1Char('\t'));
}

ReportGrid StatementGrid(const StatementRows& rows, const QVector<int>& widths, int columns) {
    // At least six columns are kept because keyed rows write cells[5].
    columns = std::max(columns, 6);
    ReportGrid g;
    g.columnKeys = {QStringLiteral("kamokutekiyo"), QStringLiteral("kingaku1"),
                    QStringLiteral("kingaku2"), QStringLiteral("kingaku3"), QStringLiteral("code")};
    // Five keys are given, so padding continues with "etc5", "etc6" and so on.
    while (g.columnKeys.size() < columns)
        g.columnKeys << QStringLiteral("etc%1").arg(g.columnKeys.size());
    g.columnCaptions = {QStringLiteral("科  目・摘  要"), QStringLiteral("金 　　　  　　   額")};
    while (g.columnCaptions.size() < columns)
        g.columnCaptions << QString();
    g.columnWidths = widths;
    while (g.columnWidths.size() < columns)
        g.columnWidths << 0;
    // The captions become grid row 0, so statement rows start at grid row 1.
    g.appendRow(g.columnCaptions);
    g.spans.push_back({0, 1, 1, 3});
    for (const StatementRow& r : rows) {
        QStringList cells{r.caption};
        for (int c = 1; c <= 3; ++c)
            cells << StatementAmountText(r, c);
        cells << r.underline;
        while (cells.size() < columns)
            cells << QString();
        // Cells 0 to 4 hold the caption, three amounts and the underline, so the key lands in the
        // first padded cell; with more than seven columns, cell 7 holds "1" for a chosen row.
        if (!r.key.isEmpty()) {
            cells[5] = r.key;
            if (columns > 7)
                cells[7] = r.chosen ? QStringLiteral("1") : QString();
        }
        g.appendRow(cells);
        // The underline code is given both as a cell and as the underline of the row just
        // appended.
        g.setUnderline(g.rowCount() - 1, r.underline);
    }
    return g;
}

QVector<int> ActivityColumnWidths() {
    // Only the caption and the three amount columns get a width; the remaining four are 0.
    return {300, 130, 130, 130, 0, 0, 0, 0};
}

QVector<int> StatementColumnWidths() {
    return {300, 110, 110, 110, 0, 0, 0, 0};
}

} // namespace sora
