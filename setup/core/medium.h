#pragma once
// Making an installation medium from a build: the product folder of Soramame ("Shortcut.ini" and
// "Program/" with the programs, the seed files, the dictionary folder and the help pages) and the
// setup definition file with the exclusion list, enciphered as the installer reads it.

#include <QString>
#include <QStringList>

namespace kestrova {

inline constexpr auto kSoramameProduct = "ソラマメ会計";
// The user's own settings files: a reinstall never replaces them.
inline constexpr auto kSoramameExclusions =
    "KankyoSet.ini,CkSet.ini,Haset.ini,form.ini,GridSize.dat";

struct MediumInput {
    QString buildDir;       // holds soramame and soramame-cli
    QString sourceDir;      // holds seed/ and help/
    int dictionaryDate = 0; // yyyymmdd for dic/ver.ini; 0: today
};

// The lines of the product's Shortcut.ini.
QStringList SoramameShortcutLines();

// Lays out mediumDir/<product>/ and mediumDir/setupteigi.dat. Returns the problems (a missing
// program or folder), each as one Japanese sentence; empty when the medium is complete.
QStringList MakeSoramameMedium(const QString& mediumDir, const MediumInput& input);

} // namespace kestrova
