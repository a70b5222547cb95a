#pragma once
// Small pieces the aggregation and monthly forms share: the department selector and the scope it
// stands for, a guard against a second print request while the preview is open, and the error
// box of a failed computation.

#include "books_reports/core/report_common.h"

#include <QString>
#include <QTableWidget>

#include <exception>
#include <functional>

class QWidget;

namespace sora {

class AppContext;
class ReportGridView;
class TreeCombo;

// A department selector over FillDepartmentTree mode 1, showing allText at first.
TreeCombo* MakeDepartmentCombo(const AppContext& ctx, const QString& allText, QWidget* parent);
// The scope of the selector's node (all departments when nothing is chosen).
ReportScope ScopeOfCombo(const TreeCombo* combo);

// Runs a computation; an error of the books is shown in a message box and gives false.
bool RunShowingErrors(QWidget* parent, const std::function<void()>& work);

// Opens the print preview of the hand-over values through the registered link, ignoring a second
// request while one is open.
class PrintGuard {
public:
    void print(QWidget* parent, AppContext& ctx, const std::function<bool()>& prepare);
    bool busy() const { return busy_; }

private:
    bool busy_ = false;
};

// Keeps the last row of a grid view (its totals) in sight: the row is hidden in the view and
// shown, bold, in a one-row table right below it that follows the view's column widths and
// horizontal scrolling. Place it under the view in the same layout.
class FrozenLastRow : public QTableWidget {
    Q_OBJECT
public:
    FrozenLastRow(ReportGridView* view, QWidget* parent);
    // Takes the view's last row again (after every setGrid); with `on` false the view shows all
    // its rows and this table hides.
    void refresh(bool on = true);

private:
    void syncWidths();
    ReportGridView* view_;
};

} // namespace sora
