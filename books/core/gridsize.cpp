/*
 * Reads and rewrites "GridSize.dat" as a whole list of lines, using ReadTextLines and
 * WriteTextLines on the path that FindPath gives. A grid's block starts at the first line equal to
 * its key, ignoring case, and runs to the next "[END]" or to the end of the file. Column keys and
 * widths travel as comma lists read with CsvCount and CsvItem; LoadGridWidths and SaveGridWidths
 * join and split those lists around LoadGridSizes and SaveGridSizes.
 */
#include "books/core/gridsize.h"

#include "books/core/context.h"
#include "books/core/csv.h"
#include "books/core/textfile.h"

#include <QStringList>

namespace sora {

namespace {

const QString kEnd = QStringLiteral("[END]");

// The column key of a "column=width" line; a line without "=" has none.
QString lineKey(const QString& line) {
    const int eq = line.indexOf(QLatin1Char('='));
    // The key is the trimmed text before the first "=": "kari = 80" gives "kari".
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

int findHeader(const QStringList& lines, const QString& gridKey) {
    // The whole line is compared, so a header with blanks around it is not found.
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).compare(gridKey, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString columnLine(const QString& key, const QString& width) {
    return key + QLatin1Char('=') + width;
}

} // namespace

QString LoadGridSizes(const QString& appDir, const QString& gridKey, const QString& columnKeys) {
    bool exists = false;
    const QStringList lines = ReadTextLines(FindPath(appDir, files::GridSize), &exists);
    if (!exists)
        return QString();
    const int head = findHeader(lines, gridKey);
    if (head < 0)
        return QString();
    QStringList block;
    // Empty lines inside the block are dropped; the search stops at "[END]", or at the end of the
    // file for a block that is never closed.
    for (int i = head + 1; i < lines.size() && lines.at(i) != kEnd; ++i)
        if (!lines.at(i).isEmpty())
            block << lines.at(i);

    QStringList widths;
    const int n = CsvCount(columnKeys);
    for (int c = 1; c <= n; ++c) {
        const QString key = CsvItem(columnKeys, c);
        QString width = QString::number(kDefaultColumnWidth);
        // The first line with the key wins, and its trimmed text is used as it stands, unchecked.
        // Example: keys "id,den" with only "den=40" in the block give "64,40".
        for (const QString& line : block) {
            if (lineKey(line) == key && line.contains(QLatin1Char('='))) {
                width = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
                break;
            }
        }
        widths << width;
    }
    return widths.join(QLatin1Char(','));
}

void SaveGridSizes(const QString& appDir, const QString& gridKey, const QString& columnKeys,
                   const QString& widths) {
    const QString path = FindPath(appDir, files::GridSize);
    bool exists = false;
    QStringList lines = ReadTextLines(path, &exists);
    const int n = CsvCount(columnKeys);

    // A missing file is handled like a missing block: a new one is written.
    const int head = exists ? findHeader(lines, gridKey) : -1;
    if (head < 0) {
        // The empty separator line is only added behind existing content.
        if (exists)
            lines << QString();
        lines << gridKey;
        for (int c = 1; c <= n; ++c)
            lines << columnLine(CsvItem(columnKeys, c), CsvItem(widths, c));
        lines << kEnd;
        WriteTextLines(path, lines);
        return;
    }

    for (int c = 1; c <= n; ++c) {
        const QString key = CsvItem(columnKeys, c);
        const QString entry = columnLine(key, CsvItem(widths, c));
        int i = head + 1;
        // The search stays inside the grid's own block, so a column of the same name in another
        // grid is never touched.
        for (; i < lines.size() && lines.at(i) != kEnd; ++i)
            if (lines.at(i).contains(QLatin1Char('=')) && lineKey(lines.at(i)) == key)
                break;
        // At this point i is either the matching line, the "[END]" line or the end of the list.
        // Example: saving "id,den" into a block holding only "id=30" replaces that line and puts
        // "den=…" just before "[END]".
        if (i < lines.size() && lines.at(i) != kEnd)
            lines[i] = entry;
        else
            lines.insert(i, entry); // before "[END]", or at the end of a block left unclosed
    }
    WriteTextLines(path, lines);
}

QString ColumnCaption(const QString& columnKey) {
    static const QList<QPair<QString, QString>> captions{
        {QStringLiteral("id"), QStringLiteral("IdNo")},
        {QStringLiteral("den"), QStringLiteral("伝No")},
        {QStringLiteral("hizuke"), QStringLiteral("日付")},
        {QStringLiteral("bumon1"), QStringLiteral("借方部門")},
        {QStringLiteral("karikata"), QStringLiteral("借方科目")},
        {QStringLiteral("tekiyo"), QStringLiteral("摘   要")},
        {QStringLiteral("bumon2"), QStringLiteral("貸方部門")},
        {QStringLiteral("kasikata"), QStringLiteral("貸方科目")},
        {QStringLiteral("kingaku"), QStringLiteral("金   額")},
        {QStringLiteral("bumon"), QStringLiteral("部門")},
        {QStringLiteral("aite"), QStringLiteral("相手科目")},
        {QStringLiteral("kari"), QStringLiteral("借方金額")},
        {QStringLiteral("kasi"), QStringLiteral("貸方金額")},
        {QStringLiteral("zan"), QStringLiteral("残高金額")},
        {QStringLiteral("no"), QStringLiteral("No")},
        {QStringLiteral("kurikosi"), QStringLiteral("繰越金額")},
        {QStringLiteral("kamoku"), QStringLiteral("科    目")},
        {QStringLiteral("kamokutekiyo"), QStringLiteral("科  目・摘  要")},
    };
    // A linear lookup with exact case: "Id" finds nothing.
    for (const auto& c : captions)
        if (c.first == columnKey)
            return c.second;
    return QString();
}

QVector<int> LoadGridWidths(const QString& appDir, const QString& gridKey,
                            const QStringList& columnKeys, int gridWidth, int missingWidth) {
    const QString widths = LoadGridSizes(appDir, gridKey, columnKeys.join(QLatin1Char(',')));
    QVector<int> out;
    if (widths.isEmpty())
        return out;
    for (const QString& w : widths.split(QLatin1Char(','))) {
        bool ok = false;
        const int v = w.trimmed().toInt(&ok);
        // A width that is not a positive number, such as "abc" or "0", becomes missingWidth.
        int width = ok && v > 0 ? v : missingWidth;
        // The width is narrowed only once: with a grid 500 wide, 490 exceeds 480 and becomes 470,
        // while 700 becomes 680 and stays wider than the grid.
        if (gridWidth > 0 && width > gridWidth - 20)
            width -= 20;
        out << width;
    }
    return out;
}

void SaveGridWidths(const QString& appDir, const QString& gridKey, const QStringList& columnKeys,
                    const QVector<int>& widths) {
    QStringList texts;
    for (int w : widths)
        texts << QString::number(w);
    SaveGridSizes(appDir, gridKey, columnKeys.join(QLatin1Char(',')), texts.join(QLatin1Char(',')));
}

} // namespace sora
