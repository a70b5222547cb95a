#pragma once
// The department-kind tabs of a statement: an optional "全部門" tab, then one tab per department
// kind in kind order. Hidden when the books have a single kind (or the page shows all kinds
// together); currentKind() then gives the tab set's first kind.

#include "books/core/caches.h"

#include <QTabBar>

namespace sora {

class KindTabs : public QTabBar {
    Q_OBJECT

public:
    explicit KindTabs(QWidget* parent = nullptr);

    // Rebuilds the tabs and selects the first one, without emitting kindChanged.
    void setTabSet(const DepartmentTabSet& set);
    // 99 for the "全部門" tab, else the kind number of the selected tab; the tab set's first kind
    // while the tabs are hidden.
    int currentKind() const;
    // Selects the tab of a kind (99 = "全部門"); false when there is no such tab. Emits
    // kindChanged when the selection changes.
    bool setCurrentKind(int kind);
    bool hasAllTab() const { return hasAll_; }

Q_SIGNALS:
    void kindChanged(int kind);

private:
    int kindAt(int index) const;

    DepartmentTabSet set_;
    bool hasAll_ = false;
    bool rebuilding_ = false;
};

} // namespace sora
