/*
 * Works on whole files: ReadTextLines gives the lines, the helpers find a section header and a key
 * in them, and every write call changes the list in memory and saves it once with WriteTextLines.
 * A section runs from its header to the next header line, and lookups stop at the first matching
 * section and the first matching key. WriteIni is WriteIniValues with a single pair, and
 * WriteIniEntries applies the same setKey to entries of any section.
 */
#include "books/core/ini.h"

#include "books/core/textfile.h"

#include <QStringList>

namespace sora {

namespace {

bool isHeader(const QString& line, QString* name) {
    // Any trimmed line in brackets counts as a header, and the name is trimmed too, so "[ Form ]"
    // is section "Form".
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        if (name)
            *name = t.mid(1, t.size() - 2).trimmed();
        return true;
    }
    return false;
}

// Index of the header line of the section, or -1.
int findSection(const QStringList& lines, const QString& section) {
    // With a section listed twice only the first is read or written.
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isHeader(lines.at(i), &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool splitKey(const QString& line, QString* key, QString* value) {
    // The split is at the first "=", so "a=b=c" gives key "a" and value "b=c"; lines without "="
    // are skipped.
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

QString ReadIni(const QString& file, const QString& section, const QString& key,
                const QString& def) {
    const QStringList lines = ReadTextLines(file);
    const int head = findSection(lines, section);
    if (head < 0)
        return def;
    for (int i = head + 1; i < lines.size(); ++i) {
        if (isHeader(lines.at(i), nullptr))
            break;
        QString k, v;
        if (splitKey(lines.at(i), &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return def;
}

namespace {

// Sets key in [section] of the lines, as WriteIni describes.
void setKey(QStringList& lines, const QString& section, const QString& key, const QString& value) {
    const QString entry = key + QLatin1Char('=') + value;
    const int head = findSection(lines, section);
    if (head < 0) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        return;
    }
    // Starting at the header puts a key for an empty section right after it; blank lines at the
    // end of the section stay below the new key, so "[A] / x=1 / (blank) / [B]" becomes "[A] / x=1
    // / y=2 / (blank) / [B]".
    int lastContent = head;
    for (int i = head + 1; i < lines.size(); ++i) {
        if (isHeader(lines.at(i), nullptr))
            break;
        QString k, v;
        if (splitKey(lines.at(i), &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            return;
        }
        if (!lines.at(i).trimmed().isEmpty())
            lastContent = i;
    }
    lines.insert(lastContent + 1, entry);
}

} // namespace

void WriteIni(const QString& file, const QString& section, const QString& key,
              const QString& value) {
    // Goes through WriteIniValues, so the file is always read and written whole, even for one key.
    WriteIniValues(file, section, {{key, value}});
}

void WriteIniValues(const QString& file, const QString& section,
                    const QList<QPair<QString, QString>>& values) {
    QStringList lines = ReadTextLines(file);
    for (const auto& kv : values)
        setKey(lines, section, kv.first, kv.second);
    WriteTextLines(file, lines);
}

void WriteIniEntries(const QString& file, const QList<IniEntry>& entries) {
    // With no entries the file is neither read nor written, so a missing file is not created.
    if (entries.isEmpty())
        return;
    QStringList lines = ReadTextLines(file);
    // Each setKey sees the changes made before it, so a new section is appended once and later
    // keys go into it.
    for (const IniEntry& e : entries)
        setKey(lines, e.section, e.key, e.value);
    WriteTextLines(file, lines);
}

} // namespace sora
