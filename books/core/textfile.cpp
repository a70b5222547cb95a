#include "books/core/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace sora {

FileError::FileError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

namespace {

QString findOne(const QString& folder, const QString& part) {
    const QString exact = QDir(folder).filePath(part);
    if (QFileInfo::exists(exact))
        return exact;
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(part, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return exact;
}

} // namespace

QString FindPath(const QString& folder, const QString& name) {
    QString current = folder;
    const QStringList parts = QString(name)
                                  .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        current = findOne(current, part);
    return current;
}

bool PathExists(const QString& folder, const QString& name) {
    return QFileInfo::exists(FindPath(folder, name));
}

QString DecodeCp932(const QByteArray& bytes, const QString& fileName) {
    QStringDecoder dec("Shift_JIS");
    if (!dec.isValid())
        throw FileError(QStringLiteral("Shift-JIS の変換が使えません: %1").arg(fileName));
    QString text = dec.decode(bytes);
    if (dec.hasError())
        throw FileError(QStringLiteral("%1 は Shift-JIS のテキストとして読めません").arg(fileName));
    return text;
}

QByteArray EncodeCp932(const QString& text, const QString& fileName) {
    QStringEncoder enc("Shift_JIS");
    if (!enc.isValid())
        throw FileError(QStringLiteral("Shift-JIS の変換が使えません: %1").arg(fileName));
    QByteArray bytes = enc.encode(text);
    if (enc.hasError())
        throw FileError(QStringLiteral("%1 に Shift-JIS で書けない文字があります").arg(fileName));
    return bytes;
}

int Cp932Length(const QString& text) {
    int n = 0;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (c.isLowSurrogate())
            continue;
        if (u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F))
            n += 1; // ASCII and half-width katakana take one byte
        else
            n += 2;
    }
    return n;
}

QString ReadText(const QString& path, bool* exists) {
    QFile f(path);
    if (!f.exists()) {
        if (exists)
            *exists = false;
        return QString();
    }
    if (exists)
        *exists = true;
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1 を開けません: %2").arg(path, f.errorString()));
    return DecodeCp932(f.readAll(), QFileInfo(path).fileName());
}

QStringList ReadTextLines(const QString& path, bool* exists) {
    QString text = ReadText(path, exists);
    if (text.isEmpty())
        return {};
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void WriteTextLines(const QString& path, const QStringList& lines) {
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    const QByteArray bytes = EncodeCp932(text, QFileInfo(path).fileName());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw FileError(QStringLiteral("%1 に書き込めません: %2").arg(path, f.errorString()));
}

} // namespace sora
