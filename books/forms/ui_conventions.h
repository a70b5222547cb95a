#pragma once
// What every window of the program shares beyond its own code: Qt's own texts (standard dialogs,
// the context menus of text fields) in Japanese, F10 for the menu bar as on Windows, and no
// "What's This?" help (the program's help is F1).

class QApplication;
class QTableView;
class QWidget;

namespace sora {

class PeriodBarWidget;

// Loads Qt's Japanese translations (Debian: qt6-translations-l10n) from Qt's translations
// folder and makes Japanese the default locale of the widgets. False when the translations are
// not installed; the texts then stay English.
bool InstallJapaneseTranslations(QApplication& app);

// Installs the application-wide conventions: F10 opens the menu bar of the window that has one,
// Enter presses a focused tool button (as Space does), Ctrl+Tab and Ctrl+Shift+Tab leave a grid
// whose Tab moves between cells, and no window offers "What's This?".
void InstallWindowConventions(QApplication& app);

// Ctrl+PageUp and Ctrl+PageDown in `window` choose the month before and after the chosen one on
// the period bar, as a click on its button would (nothing in 年間 or past the last month shown).
void AddMonthKeys(QWidget* window, PeriodBarWidget* bar);

// Widens `window` so that `view` shows all its columns beside its vertical scroll bar, as far as
// the screen allows, moving it left when it would leave the screen. Never narrows it.
void FitColumns(QWidget* window, QTableView* view);
// The same, once, when the window is first shown (for windows that fill their grid before).
void FitColumnsOnFirstShow(QWidget* window, QTableView* view);

} // namespace sora
