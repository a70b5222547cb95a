/*
 * Handles plain comma lists, quotes one CSV field, and reads integers out of formatted text.
 * ConversionError carries the message both as a QString and through std::runtime_error.
 */
#include "books/core/csv.h"

namespace sora {

ConversionError::ConversionError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString CsvItem(const QString& list, int n) {
    if (n <= 0)
        return QString();
    int start = 0;
    // Skips n − 1 commas. Quotes are not honoured, so every comma splits. Example:
    // CsvItem("a,b,c", 2) starts after index 1 and ends at index 3, giving "b".
    for (int i = 1; i < n; ++i) {
        const int comma = list.indexOf(QLatin1Char(','), start);
        if (comma < 0)
            return QString();
        start = comma + 1;
    }
    const int end = list.indexOf(QLatin1Char(','), start);
    return end < 0 ? list.mid(start) : list.mid(start, end - start);
}

int CsvCount(const QString& list) {
    return static_cast<int>(list.count(QLatin1Char(','))) + 1;
}

int CsvIndexOf(const QString& word, const QString& list) {
    const int n = CsvCount(list);
    for (int i = 1; i <= n; ++i)
        if (CsvItem(list, i) == word)
            return i;
    return 0;
}

QString CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString q = text;
    // Quotes inside the field are doubled before it is wrapped, so a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

qint64 NumberFromText(const QString& text) {
    QString kept;
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Keeps only digits and '-'. "-1,234円" becomes "-1234" → −1234, while "12-3" fails
        // toLongLong and raises ConversionError.
        if ((u >= '0' && u <= '9') || u == '-')
            kept += c;
    }
    if (kept.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = kept.toLongLong(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' は有効な整数ではありません").arg(kept));
    return v;
}

} // namespace sora
