#include "books/forms/panel_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QMenu>
#include <QStringList>
#include <QWidget>

namespace sora {

QList<QAction*> AddPanelMenuItems(QMenu* settings, QWidget* form, const PanelMenuItems& items) {
    auto choose = [form, items](bool top) {
        const QColor chosen = QColorDialog::getColor(items.currentColour(top), form,
                                                     top ? items.topCaption : items.bottomCaption);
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
    for (int i = 0; i < fontActions.size(); ++i)
        fontActions[i]->setChecked(size == i + 1);
}

} // namespace sora
