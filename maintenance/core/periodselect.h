#pragma once
// The choice of the fiscal period the program works on (the maintenance form's page
// "データ選択"). Choosing a period opens the books of its data set with the period's dates for
// the rest of the run; "KankyoSet.ini" is not written, so the next start opens the period named
// there. A period that is closed (its 更新 is not "可") and is not the newest is opened read-only
// down to the store: nothing can write its books, whatever path tries.

#include <QString>
#include <QStringList>

namespace sora {

class AppContext;
struct KaikiType;

// The reason the books of a closed period are opened read-only (see Books::readOnlyNotice).
QString ClosedPeriodReason();

// The text of one period in the list: "<年度>年度  (yyyy年MM月dd日～yyyy年MM月dd日)
// ﾃﾞｰﾀﾊﾟｽ名<データ>".
QString PeriodItemText(const KaikiType& period);
// One text per fiscal period of ctx.Periods, in order.
QStringList PeriodItems(const AppContext& ctx);

// Switches the program to period `index` (0-based in ctx.Periods): its data set's books are
// opened (read-only for a closed older period) and brought up to date, the period's dates, year
// and data set name become current, DataEditable follows its 更新 flag (always true for the
// newest period, false whenever the books opened read-only), LatestPeriod tells whether it is
// the newest, the caches are reloaded, and the user is told which kind of period was chosen.
// A period whose data set folder is missing is refused with a message. When the books cannot be
// opened, the period chosen before is opened again and the error reaches the caller. Returns
// true when the period was switched.
bool SelectPeriod(AppContext& ctx, int index);

} // namespace sora
