/*
 * Formats command results either as aligned text tables or as CSV lines through CsvField. Widths
 * are measured in CP932 bytes so that full-width text lines up. WriteTable makes two passes: the
 * first widens every column to its widest cell, the second writes each row with those widths.
 */
#include "cli/cli_output.h"

#include "books/core/csv.h"
#include "books/core/textfile.h"

#include <algorithm>

namespace sora {

namespace {

// Screen width of a text: CP932 bytes (a full-width character takes two columns).
int displayWidth(const QString& text) {
    return Cp932Length(text);
}

// Pads with blanks up to the width, on the left for right alignment, and adds nothing to text
// already that wide or wider. For example, a two-character full-width text (width 4) in a 6-wide
// column gets two blanks.
QString pad(const QString& text, int width, bool right) {
    const QString fill(std::max(0, width - displayWidth(text)), QLatin1Char(' '));
    return right ? fill + text : text + fill;
}

} // namespace

void WidenColumns(QVector<int>& widths, const QStringList& row) {
    for (int c = 0; c < row.size() && c < widths.size(); ++c)
        widths[c] = std::max(widths[c], displayWidth(row.at(c)));
}

void WriteTableRow(QTextStream& out, const QStringList& r, const QVector<int>& widths,
                   const QVector<bool>& right) {
    QString line;
    for (int c = 0; c < widths.size(); ++c) {
        if (c > 0)
            line += QStringLiteral("  ");
        line += pad(r.value(c), widths[c], right[c]);
    }
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    out << line << "\n";
}

void WriteTable(QTextStream& out, const QVector<QStringList>& rows, const QVector<bool>& right) {
    QVector<int> widths(right.size(), 0);
    for (const QStringList& r : rows)
        WidenColumns(widths, r);
    for (const QStringList& r : rows)
        WriteTableRow(out, r, widths, right);
}

void WriteCsvRow(QTextStream& out, const QStringList& r) {
    QStringList fields;
    for (const QString& f : r)
        fields << CsvField(f);
    out << fields.join(QLatin1Char(',')) << "\n";
}

void WriteCsvRows(QTextStream& out, const QVector<QStringList>& rows) {
    for (const QStringList& r : rows)
        WriteCsvRow(out, r);
}

} // namespace sora
