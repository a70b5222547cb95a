#pragma once
// The "設定" items shared by the forms with a coloured top and bottom panel over the department,
// account and description pickers: the two background colours and the pickers' font size.

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace sora {

struct PanelMenuItems {
    QString topCaption;    // also the title of the colour dialog
    QString bottomCaption; // likewise
    // The colour the dialog starts from for the top (true) or bottom panel.
    std::function<QColor(bool top)> currentColour;
    // Stores a chosen colour ("#rrggbb") and shows it; the form reports a failed write.
    std::function<void(bool top, const QString& name)> setColour;
    // Stores the chosen font size (1 標準, 2 拡大1, 3 拡大2) and shows it.
    std::function<void(int size)> setFontSize;
};

// Adds the two colour items and the font-size submenu to `settings`; `form` owns the actions and
// parents the colour dialog. Returns the three font-size actions (checkable, one group).
QList<QAction*> AddPanelMenuItems(QMenu* settings, QWidget* form, const PanelMenuItems& items);

// Checks the font-size action of `size` (1 to 3).
void CheckFontSize(const QList<QAction*>& fontActions, int size);

// Adds the "摘要のセル数" submenu to `settings` (２個, ３個, ４個; checkable, one group) calling
// `setCells` with 2 to 4; `form` owns the actions. Returns the three actions.
QList<QAction*> AddCellCountMenu(QMenu* settings, QWidget* form,
                                 const std::function<void(int cells)>& setCells);

// Checks the cell-count action of `cells` (2 to 4).
void CheckCellCount(const QList<QAction*>& cellActions, int cells);

} // namespace sora
