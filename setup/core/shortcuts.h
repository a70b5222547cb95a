#pragma once
// The user's shortcut folders and shortcuts on a freedesktop.org desktop: a shortcut is a desktop
// entry file (".desktop") in the desktop folder (from xdg-user-dirs) or in the applications menu
// folder ($XDG_DATA_HOME/applications); a folder level below the menu folder is a sub-menu with
// its own ".directory" entry.

#include <QString>

namespace kestrova {

enum class SpecialFolderId { Desktop, StartMenu, Programs };

// Desktop: XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (as `xdg-user-dir DESKTOP` reads
// it), else ~/Desktop. StartMenu and Programs: $XDG_DATA_HOME/applications (default
// ~/.local/share/applications).
QString SpecialFolder(SpecialFolderId id);

// Creates the folder when missing; a folder below the applications menu folder gets a
// ".directory" entry named after it, so the menu shows it as a group.
bool MakeShortcutFolder(const QString& folder);

// The desktop entry for a shortcut: Type=Application, Name = the link's name, Exec = the target
// (opened with xdg-open when it is not a program), Path = the working folder, Terminal=false.
QString DesktopEntryText(const QString& name, const QString& target, const QString& arguments,
                         const QString& workingFolder);

// Writes the shortcut `linkFile` (a name ending in ".lnk" is saved as ".desktop") pointing to
// `target` and marks it executable, as desktops want of a trusted launcher. False, with nothing
// raised, when it cannot be written.
bool CreateShortcut(const QString& linkFile, const QString& target, const QString& arguments,
                    const QString& workingFolder);

} // namespace kestrova
