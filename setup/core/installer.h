#pragma once
// Installing one product from the medium: the choice of the install folder (standard or custom),
// the copy of the product's Program folder with the copy-if-newer and dictionary rules and the
// exclusion list, and the shortcuts of the ticked sections. Window-free: questions and messages go
// through the prompter, the folder dialog is a callable.

#include "setup/core/product.h"

#include <QString>

#include <array>
#include <functional>

namespace sora {
class Prompter;
}

namespace kestrova {

inline constexpr auto kCaption = "確認";

// The last-write day of the file in local time as yyyymmdd; -1 when it does not exist.
int FileDay(const QString& path);

// Copies `source` to `target` unless the target's last-write day is the same or later (days,
// not times, are compared). A missing target counts as older than any file.
void CopyIfNewer(const QString& source, const QString& target);

class Installer {
public:
    // The folder dialog: title and starting folder in, the chosen folder out (empty: cancelled).
    using FolderDialog = std::function<QString(const QString& title, const QString& start)>;

    // `homeRoot` stands where the standard install folder begins (the user's home by default).
    Installer(QString mediumDir, QString product, sora::Prompter& prompter,
              QString homeRoot = QString());

    const QString& product() const { return product_; }
    const ProductInfo& info() const { return info_; }
    QString sourceFolder() const; // medium/product/Program
    QString shortcutIni() const;

    const QString& target() const { return target_; }
    void setTarget(const QString& target) { target_ = target; }
    // Check boxes 1..3 as the user left them (all ticked at first; a hidden one stays ticked).
    std::array<bool, 3> ticked{true, true, true};

    // The whole action of the "標準インストール" button: asks, installs, says it is done. True
    // when the product was installed (the window closes then).
    bool StandardInstall();
    // The whole action of "カスタムインストール", with the folder dialog.
    bool CustomInstall(const FolderDialog& chooseFolder);

    // The steps after the question: creates the target, copies, makes the settings files
    // writable, creates the shortcuts. False (after the error's message) when the setup
    // definition file cannot be read; nothing has been copied then.
    bool InstallFiles();
    void CreateShortcuts();

private:
    bool AskAndInstall(const QString& question);
    void CopyProgram(const QString& exclusions);

    QString medium_;
    QString product_;
    sora::Prompter& prompter_;
    QString homeRoot_;
    ProductInfo info_;
    QString target_;
};

// Installs a product without a window: the standard install into `target` (or the standard
// folder when empty), with every shortcut section ticked. The prompter answers the question.
bool InstallHeadless(const QString& mediumDir, const QString& product, const QString& target,
                     sora::Prompter& prompter);

} // namespace kestrova

namespace kestrova {

// "同意する" in the agreement window: true when the product installs from its Program folder.
// A product without one installs itself: the first "*.exe" of its folder (name order, case
// ignored) goes to `openDocument`, and the answer is false.
bool AcceptLicence(const QString& mediumDir, const QString& product,
                   const std::function<void(const QString&)>& openDocument);

} // namespace kestrova
