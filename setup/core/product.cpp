/*
 * Lists the products on an installation medium and reads a product's Shortcut.ini. ListProducts
 * keeps the medium's sub-folders that hold the file. ReadProductInfo scans the file line by line,
 * tracking the current section through HeaderNumber, and collects the [AppPh] folder parts, the
 * check-box flags of the three shortcut sections and the licence text. SectionSteps turns one
 * shortcut section into folder and shortcut steps. HeaderNumber and SectionHeader both index
 * KnownHeaders, so the Section and ShortcutSection values must keep matching its order.
 */
#include "setup/core/product.h"

#include "books/core/csv.h"
#include "books/core/ini.h"
#include "books/core/textfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kestrova {

namespace {

// The section headers the scan knows, numbered from 1 in this order.
const QStringList& KnownHeaders() {
    // HeaderNumber returns index + 1 and SectionHeader indexes this list directly, so reordering
    // it changes both. The last three headers are known only so that they end the section before
    // them; no data is read under them.
    static const QStringList headers{
        QStringLiteral("[デスクトップ]"), QStringLiteral("[スタートメニュー]"),
        QStringLiteral("[プログラム]"),   QStringLiteral("[AppPh]"),
        QStringLiteral("[lisence]"),      QStringLiteral("[カスタム]"),
        QStringLiteral("[kihonname]"),    QStringLiteral("[kihon上書き]"),
    };
    return headers;
}

// Each value equals HeaderNumber's result for its header. Numbers 6 to 8 have no name here, so
// lines under those headers reach none of ReadProductInfo's branches.
enum Section { None = 0, Desktop = 1, StartMenu = 2, Programs = 3, AppPh = 4, Licence = 5 };

// The whole line must match a header, ignoring case. Any other bracketed line, such as "[Foo]",
// gives 0.
int HeaderNumber(const QString& line) {
    const QStringList& headers = KnownHeaders();
    for (int i = 0; i < headers.size(); ++i)
        if (line.compare(headers.at(i), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// A line without "=" gives itself as both key and value, so "Soramame" yields key "Soramame" and
// value "Soramame".
void SplitKeyLine(const QString& line, QString* key, QString* value) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
        *key = line;
        *value = line;
    } else {
        *key = line.left(eq);
        *value = line.mid(eq + 1);
    }
}

} // namespace

QStringList ListProducts(const QString& mediumDir) {
    QStringList products;
    const QStringList folders =
        QDir(mediumDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : folders)
        if (QFileInfo(QDir(mediumDir).filePath(name)).isDir() &&
            sora::PathExists(QDir(mediumDir).filePath(name), QString::fromLatin1(kShortcutIni)))
            products << name;
    // Sorting on the UTF-8 bytes makes the order independent of the locale and of the order
    // entryList returns.
    std::sort(products.begin(), products.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return products;
}

ProductInfo ReadProductInfo(const QString& shortcutIni) {
    ProductInfo info;
    // This goes through the INI reader rather than the line scan, so it does not depend on where
    // "[END]" stands. Only the exact value "1" allows custom install.
    info.customAllowed = sora::ReadIni(shortcutIni, QStringLiteral("カスタム"),
                                       QStringLiteral("SET")) == QLatin1String("1");

    const QStringList lines = sora::ReadTextLines(shortcutIni);
    int section = None;
    QStringList licence;
    for (const QString& line : lines) {
        if (line == QLatin1String("[END]"))
            break;
        // Every bracketed line is consumed here. An unknown header keeps the previous section, so
        // its lines are read as if they belonged to that section. This also applies to bracketed
        // lines inside the licence.
        if (line.startsWith(QLatin1Char('['))) {
            if (const int n = HeaderNumber(line))
                section = n;
            continue;
        }
        // This check comes before the empty-line skip so that the licence keeps its blank lines.
        if (section == Licence) {
            licence << line; // the licence keeps its paragraphs and blank lines
            continue;
        }
        if (line.isEmpty())
            continue;
        QString key, value;
        SplitKeyLine(line, &key, &value);
        // The lines "0=Soramame" and "1=Data" give folderName "Soramame/Data" and target
        // "Soramame".
        if (section == AppPh) {
            if (!info.folderName.isEmpty())
                info.folderName += QLatin1Char('/');
            info.folderName += value;
            if (key == QLatin1String("0"))
                info.target = value;
        } else if (section >= Desktop && section <= Programs) {
            // "ChkBox" may appear anywhere in the line. section - 1 maps Desktop..Programs to
            // indexes 0..2, and a later ChkBox line in the same section overwrites an earlier one.
            if (line.contains(QLatin1String("ChkBox")))
                info.shown[section - 1] = value == QLatin1String("1");
        }
    }
    // Only trailing blank or whitespace-only lines are dropped; blank lines at the start of the
    // licence stay.
    while (!licence.isEmpty() && licence.last().trimmed().isEmpty())
        licence.removeLast();
    info.licence = licence.join(QLatin1Char('\n'));
    return info;
}

QString SectionHeader(ShortcutSection section) {
    return KnownHeaders().at(static_cast<int>(section));
}

QList<ShortcutStep> SectionSteps(const QStringList& lines, ShortcutSection section) {
    const QString header = SectionHeader(section);
    int start = -1;
    for (int i = 1; i < lines.size(); ++i) {
        if (lines.at(i).compare(header, Qt::CaseInsensitive) == 0) {
            start = i;
            break;
        }
    }
    QList<ShortcutStep> steps;
    if (start < 0)
        return steps;
    static const QString levelDigits = QStringLiteral("123456789");
    // The run starts at the header line itself, which begins with "[" and so matches neither
    // branch. The loop condition keeps each line non-empty, so at(0) exists.
    for (int i = start; i < lines.size() && !lines.at(i).isEmpty(); ++i) {
        const QString& line = lines.at(i);
        // A leading digit from 1 to 9 marks a folder level. mid(2) drops the digit and the
        // character after it, so "1=会計" gives the folder "会計".
        if (levelDigits.contains(line.at(0))) {
            ShortcutStep step;
            step.isFolder = true;
            step.folder = line.mid(2);
            steps << step;
        } else if (line.contains(QLatin1String("ShortCut"))) {
            QString key, value;
            SplitKeyLine(line, &key, &value);
            ShortcutStep step;
            // Both fields come from the comma-separated value after "=", split by sora::CsvItem.
            step.linkName = sora::CsvItem(value, 1);
            step.targetFile = sora::CsvItem(value, 2);
            steps << step;
        }
    }
    return steps;
}

} // namespace kestrova
