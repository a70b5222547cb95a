/*
 * Builds the settings items shared by the panel forms. The colour items open a colour dialog that
 * starts from the panel's current colour, and pass the chosen colour's name to setColour. The
 * font-size and cell-count submenus hold checkable actions in an action group owned by the form.
 * Their Check functions tick the action whose position matches the stored value and untick the
 * others.
 */
#include "books/forms/panel_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QMenu>
#include <QStringList>
#include <QWidget>

namespace sora {

QList<QAction*> AddPanelMenuItems(QMenu* settings, QWidget* form, const PanelMenuItems& items) {
    // The lambda holds a copy of `items`, so the callbacks stay usable after the caller's struct
    // is gone.
    auto choose = [form, items](bool top) {
        const QColor chosen = QColorDialog::getColor(items.currentColour(top), form,
                                                     top ? items.topCaption : items.bottomCaption);
        // A cancelled dialog gives an invalid colour, and the stored colour is then left as it
        // was.
        if (chosen.isValid())
            items.setColour(top, chosen.name());
    };
    settings->addAction(items.topCaption, form, [choose] { choose(true); });
    settings->addAction(items.bottomCaption, form, [choose] { choose(false); });
    QMenu* fonts = settings->addMenu(QStringLiteral("部門、科目、摘要のフォントｻｲｽﾞ"));
    auto* fontGroup = new QActionGroup(form);
    const QStringList fontNames{QStringLiteral("標準"), QStringLiteral("拡大1"),
                                QStringLiteral("拡大2")};
    QList<QAction*> actions;
    for (int i = 0; i < fontNames.size(); ++i) {
        QAction* a =
            fonts->addAction(fontNames.at(i), form, [set = items.setFontSize, i] { set(i + 1); });
        a->setCheckable(true);
        fontGroup->addAction(a);
        actions << a;
    }
    return actions;
}

void CheckFontSize(const QList<QAction*>& fontActions, int size) {
    // Position i stands for size i + 1, as in the menu built above.
    for (int i = 0; i < fontActions.size(); ++i)
        fontActions[i]->setChecked(size == i + 1);
}

QList<QAction*> AddCellCountMenu(QMenu* settings, QWidget* form,
                                 const std::function<void(int cells)>& setCells) {
    QMenu* cells = settings->addMenu(QStringLiteral("摘要のセル数"));
    auto* cellGroup = new QActionGroup(form);
    const QStringList cellNames{QStringLiteral("２個"), QStringLiteral("３個"),
                                QStringLiteral("４個")};
    QList<QAction*> actions;
    for (int i = 0; i < cellNames.size(); ++i) {
        // Position i passes i + 2 cells: ２個 is 2 and ４個 is 4.
        QAction* a = cells->addAction(cellNames.at(i), form, [setCells, i] { setCells(i + 2); });
        a->setCheckable(true);
        cellGroup->addAction(a);
        actions << a;
    }
    return actions;
}

void CheckCellCount(const QList<QAction*>& cellActions, int cells) {
    // Position i stands for i + 2 cells, as in the menu built above.
    for (int i = 0; i < cellActions.size(); ++i)
        cellActions[i]->setChecked(cells == i + 2);
}

} // namespace sora
