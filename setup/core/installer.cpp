/*
 * Carries out one product install from the medium. The Installer reads ProductInfo from the
 * shortcut ini when it is made. Each public install action settles target_, asks through the
 * prompter, and then runs InstallFiles and CreateShortcuts in that order. InstallFiles reads the
 * exclusion list from the definition file at the medium's top before CopyProgram walks the Program
 * folder, applying the dictionary date rule, copy-if-newer and the exclusions.
 */
#include "setup/core/installer.h"

#include "books/core/csv.h"
#include "books/core/fileops.h"
#include "books/core/ini.h"
#include "books/core/prompter.h"
#include "books/core/textfile.h"
#include "setup/core/definition.h"
#include "setup/core/shortcuts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrova {

namespace {

QString Caption() {
    return QString::fromUtf8(kCaption);
}

// A separator is added only when it is missing, so joining "a" or "a/" with "b" both give "a/b".
QString Join(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Position in the comma list, letters compared without regard to case; 0 when absent.
int IndexIgnoringCase(const QString& word, const QString& list) {
    // CSV items are numbered from 1, which is why the loop starts there and 0 can mean not found.
    const int n = sora::CsvCount(list);
    for (int i = 1; i <= n; ++i)
        if (sora::CsvItem(list, i).compare(word, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// The names of the files and folders directly in the folder, in name order.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Reads hizuke from the ver.ini section and converts it to a number. `def` is passed to ReadIni as
// its default value.
qint64 DicDate(const QString& verIni, const QString& def) {
    return sora::NumberFromText(
        sora::ReadIni(verIni, QStringLiteral("郵便番号"), QStringLiteral("hizuke"), def));
}

} // namespace

int FileDay(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists())
        return -1;
    const QDate d = fi.lastModified().toLocalTime().date();
    // Month and day each fill two digits, so these integers compare in calendar order.
    return d.year() * 10000 + d.month() * 100 + d.day();
}

void CopyIfNewer(const QString& source, const QString& target) {
    // A missing file gives -1, which is below the day of any existing file. When both files are
    // missing, -1 >= -1 skips the copy.
    if (FileDay(target) >= FileDay(source))
        return;
    // The old target is removed first, and the source is copied into the target's folder, so the
    // copy keeps the source's file name.
    if (QFileInfo::exists(target))
        sora::DeleteFiles(target);
    sora::CopyFiles(source, QFileInfo(target).path());
}

Installer::Installer(QString mediumDir, QString product, sora::Prompter& prompter, QString homeRoot)
    : medium_(std::move(mediumDir)), product_(std::move(product)), prompter_(prompter),
      homeRoot_(homeRoot.isEmpty() ? QDir::homePath() : std::move(homeRoot)) {
    // A target in the product info becomes the starting target_.
    info_ = ReadProductInfo(shortcutIni());
    target_ = info_.target;
}

QString Installer::sourceFolder() const {
    return Join(Join(medium_, product_), QString::fromLatin1(kProgramFolder));
}

QString Installer::shortcutIni() const {
    return Join(Join(medium_, product_), QString::fromLatin1(kShortcutIni));
}

bool Installer::StandardInstall() {
    // Only an empty target_ is replaced by the standard folder under homeRoot_. A target from the
    // product info or from setTarget is kept.
    if (target_.isEmpty())
        target_ = Join(homeRoot_, info_.folderName);
    return AskAndInstall(QStringLiteral("標準インストール先") + target_ +
                         QStringLiteral("にインストールしますか"));
}

bool Installer::CustomInstall(const FolderDialog& chooseFolder) {
    // A starting folder that is not an existing folder is dropped, so the dialog opens with an
    // empty start.
    if (!QFileInfo(target_).isDir())
        target_.clear();
    const QString chosen =
        chooseFolder(QStringLiteral("インストールするドライブやフォルダの選択"), target_);
    if (chosen.isEmpty())
        return false;
    // An absolute choice gets the product's folder name appended after a question. A relative
    // choice is used as it stands.
    if (QDir::isAbsolutePath(chosen)) {
        const QString path = QDir::cleanPath(chosen);
        if (prompter_.ask(path + QStringLiteral("に") + info_.folderName +
                              QStringLiteral("を作成し、その中にインストールしますか"),
                          Caption(), sora::Buttons::YesNo) != sora::Answer::Yes)
            return false;
        // the folder itself is made by the install, so a No to the next question leaves the
        // disk as it was
        target_ = Join(path, info_.folderName);
    } else {
        target_ = chosen;
    }
    return AskAndInstall(QStringLiteral("インストール先を") + target_ +
                         QStringLiteral("に決定しますか"));
}

bool Installer::AskAndInstall(const QString& question) {
    if (prompter_.ask(question, Caption(), sora::Buttons::YesNo) != sora::Answer::Yes)
        return false;
    // Shortcuts and the completion message follow only a successful copy.
    if (!InstallFiles())
        return false;
    CreateShortcuts();
    prompter_.message(QStringLiteral("インストールが完了しました"), Caption());
    return true;
}

bool Installer::InstallFiles() {
    QString exclusions;
    try {
        // ForceFolder runs before the definition file is read, so the target folder can already
        // exist when a read error ends the install.
        sora::ForceFolder(target_);
        exclusions = ReadDefinitionFile(Join(medium_, QString::fromLatin1(kDefinitionFile)));
        CopyProgram(exclusions);
    } catch (const sora::FileError& e) {
        prompter_.message(e.message(), Caption());
        return false;
    } catch (const sora::ConversionError& e) {
        prompter_.message(e.message(), Caption());
        return false;
    }
    // no copied settings file stays read-only
    for (const QString& name : Entries(target_)) {
        const QString path = Join(target_, name);
        const QString suffix = QFileInfo(name).suffix().toLower();
        if (QFileInfo(path).isFile() &&
            (suffix == QLatin1String("ini") || suffix == QLatin1String("dat") ||
             suffix == QLatin1String("txt")))
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner |
                                            QFileDevice::WriteUser);
    }
    return true;
}

void Installer::CopyProgram(const QString& exclusions) {
    const QString source = sourceFolder();
    // Exclusions apply only to plain files directly in Program. An empty list excludes nothing,
    // and matching ignores case.
    for (const QString& name : Entries(source)) {
        const QString from = Join(source, name);
        const QString to = Join(target_, name);
        // dic is copied whole only when the medium's date is later. An installed ver.ini without
        // the key counts as 0 and the old dic is deleted first. With no installed ver.ini the date
        // is -1, and the copy goes over whatever is there without deleting.
        if (name == QLatin1String("dic")) {
            const QString verIni = QStringLiteral("dic/ver.ini");
            const qint64 mediumDate = DicDate(Join(source, verIni), QString());
            const qint64 installedDate = QFileInfo::exists(Join(target_, verIni))
                                             ? DicDate(Join(target_, verIni), QStringLiteral("0"))
                                             : -1;
            if (installedDate < mediumDate) {
                if (installedDate >= 0)
                    sora::DeleteFiles(to);
                sora::CopyFiles(from, target_);
            }
        } else if (QFileInfo(from).isDir()) {
            // For an existing folder only its direct files are compared by day. Nested folders are
            // copied whole with no comparison.
            if (QFileInfo::exists(to)) {
                for (const QString& inner : Entries(from)) {
                    const QString innerFrom = Join(from, inner);
                    if (QFileInfo(innerFrom).isDir())
                        sora::CopyFiles(innerFrom, to); // a nested folder is copied whole
                    else
                        CopyIfNewer(innerFrom, Join(to, inner));
                }
            } else {
                sora::CopyFiles(from, target_);
            }
        } else if (exclusions.isEmpty() || IndexIgnoringCase(name, exclusions) == 0) {
            // a file, with or without an extension (programs here have none)
            CopyIfNewer(from, to);
        }
    }
}

void Installer::CreateShortcuts() {
    // Without the shortcut ini no shortcuts are made and no message is shown.
    if (!QFileInfo::exists(shortcutIni()))
        return;
    const QStringList lines = sora::ReadTextLines(shortcutIni());
    const SpecialFolderId bases[3] = {SpecialFolderId::Desktop, SpecialFolderId::StartMenu,
                                      SpecialFolderId::Programs};
    for (int n = 0; n < 3; ++n) {
        // Index n ties ticked[n] to bases[n] and to section n: desktop, start menu and programs.
        if (!ticked[n])
            continue;
        QString folder = SpecialFolder(bases[n]);
        for (const ShortcutStep& step : SectionSteps(lines, static_cast<ShortcutSection>(n))) {
            // A folder step nests the folder for the shortcut steps that follow. The folder
            // restarts from the base in each section.
            if (step.isFolder) {
                folder = Join(folder, step.folder);
                continue;
            }
            // The folder is made just before each shortcut, so a section with only folder steps
            // creates nothing.
            MakeShortcutFolder(folder);
            CreateShortcut(Join(folder, step.linkName + QStringLiteral(".lnk")),
                           Join(target_, step.targetFile), QString(), target_);
        }
    }
}

bool InstallHeadless(const QString& mediumDir, const QString& product, const QString& target,
                     sora::Prompter& prompter) {
    Installer installer(mediumDir, product, prompter);
    // An empty target keeps the one from the product info, and StandardInstall falls back to the
    // standard folder only if that is empty too.
    if (!target.isEmpty())
        installer.setTarget(target);
    return installer.StandardInstall();
}

} // namespace kestrova

namespace kestrova {

bool AcceptLicence(const QString& mediumDir, const QString& product,
                   const std::function<void(const QString&)>& openDocument) {
    const QString productDir = Join(mediumDir, product);
    // An existing Program folder alone decides the answer, and no document is opened in that case.
    if (QFileInfo(Join(productDir, QString::fromLatin1(kProgramFolder))).isDir())
        return true;
    const QStringList setups =
        QDir(productDir)
            .entryList({QStringLiteral("*.exe")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The first exe is handed over only when a callable was given. Either way the answer is false.
    if (!setups.isEmpty() && openDocument)
        openDocument(Join(productDir, setups.first()));
    return false;
}

} // namespace kestrova
