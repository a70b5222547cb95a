#pragma once
// A product on the installation medium: a folder beside the installer that holds "Shortcut.ini"
// (the install folder's name, the options, the shortcut sections and the licence text) and a
// "Program" folder with the files to install.

#include <QString>
#include <QStringList>

#include <array>

namespace kestrova {

inline constexpr auto kShortcutIni = "Shortcut.ini";
inline constexpr auto kProgramFolder = "Program";

// The sub-folders of the medium folder that hold a "Shortcut.ini", sorted by name (byte order of
// the name, so the menu is the same on every machine).
QStringList ListProducts(const QString& mediumDir);

// What the line scan of Shortcut.ini gives.
struct ProductInfo {
    QString target;     // [AppPh] key "0"; empty when absent
    QString folderName; // every [AppPh] value, joined with "/"
    bool customAllowed = false;
    std::array<bool, 3> shown{false, false, false}; // check boxes of the three shortcut sections
    QString licence;                                // the lines of [lisence], "\n" between them
};

// Reads the product description: [カスタム] SET through the INI rules, the rest by the line
// scan, which stops before the first line "[END]".
ProductInfo ReadProductInfo(const QString& shortcutIni);

// The three shortcut sections, in the order of the installer's check boxes.
enum class ShortcutSection { Desktop = 0, StartMenu = 1, Programs = 2 };
QString SectionHeader(ShortcutSection section);

// One step of a shortcut section: a folder level below the folder reached so far, or a shortcut
// (link name, target file relative to the install folder).
struct ShortcutStep {
    bool isFolder = false;
    QString folder;   // isFolder
    QString linkName; // !isFolder
    QString targetFile;
};

// The steps of a section: from its header line (a match on the very first line does not count)
// to the first empty line or the end of the file; later headers do not stop the run. Empty when
// the section is missing.
QList<ShortcutStep> SectionSteps(const QStringList& lines, ShortcutSection section);

} // namespace kestrova
