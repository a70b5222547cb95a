/*
 * Keeps a tab bar in step with a department tab set and maps tab positions to kind numbers.
 * setTabSet rebuilds the tabs while rebuilding_ is set, so the currentChanged signals of the
 * rebuild never reach kindChanged. After that, a selection by the user or by setCurrentKind emits
 * kindChanged with the kind of the tab.
 */
#include "books/forms/kindtabs.h"

namespace sora {

namespace {

const QString kAllTab = QStringLiteral("全部門");
constexpr int kAllKinds = 99;

} // namespace

KindTabs::KindTabs(QWidget* parent) : QTabBar(parent) {
    setExpanding(false);
    setDrawBase(true);
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        // The index is -1 once the last tab is removed, and that is not passed on.
        if (!rebuilding_ && index >= 0)
            Q_EMIT kindChanged(kindAt(index));
    });
    setVisible(false);
}

void KindTabs::setTabSet(const DepartmentTabSet& set) {
    set_ = set;
    // Only a visible set whose first tab is exactly "全部門" has the all tab.
    hasAll_ = set.visible && !set.tabs.isEmpty() && set.tabs.first() == kAllTab;
    rebuilding_ = true;
    while (count() > 0)
        removeTab(count() - 1);
    if (set.visible)
        for (const QString& t : set.tabs)
            addTab(t);
    if (count() > 0)
        setCurrentIndex(0);
    rebuilding_ = false;
    setVisible(set.visible && count() > 0);
}

int KindTabs::kindAt(int index) const {
    // With the all tab, index 0 is 99 and tab 2 is kind 2; without it, tab 2 is kind 3.
    if (hasAll_)
        return index == 0 ? kAllKinds : index;
    return index + 1;
}

int KindTabs::currentKind() const {
    if (!set_.visible || count() == 0 || currentIndex() < 0)
        return set_.firstKind;
    return kindAt(currentIndex());
}

bool KindTabs::setCurrentKind(int kind) {
    for (int i = 0; i < count(); ++i) {
        if (kindAt(i) == kind) {
            setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

} // namespace sora
