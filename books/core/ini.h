#pragma once
// INI-style settings files (Shift-JIS, CR LF) read and written like the platform's profile calls:
// sections and keys match without regard to case, blanks around keys and values are ignored, a
// write keeps every other line as it stands.

#include <QList>
#include <QPair>
#include <QString>

namespace sora {

// The value of key in [section] of the file, or the default.
QString ReadIni(const QString& file, const QString& section, const QString& key,
                const QString& def = QString());
// Sets key in [section]: replaces the first such key, or adds it right after the last non-empty
// line of the section, or appends the section at the end of the file. Creates the file.
void WriteIni(const QString& file, const QString& section, const QString& key,
              const QString& value);
// Sets several keys of one section as WriteIni does, with one write of the file.
void WriteIniValues(const QString& file, const QString& section,
                    const QList<QPair<QString, QString>>& values);
// A key of a section, for writes that set keys of several sections at once.
struct IniEntry {
    QString section;
    QString key;
    QString value;
};
// Sets every entry as WriteIni does, with one write of the file (nothing is written for none).
void WriteIniEntries(const QString& file, const QList<IniEntry>& entries);

} // namespace sora
