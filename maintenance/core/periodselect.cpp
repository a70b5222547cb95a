/*
 * Builds the list texts of the fiscal periods in ctx.Periods and switches the program to one of
 * them. SelectPeriod checks the chosen data set's folder, makes the period current in ctx.Seti,
 * and has openChosenBooks set or clear the closed-period read-only request, end the session and
 * reopen the books. If opening throws, the earlier settings and request are restored and the old
 * books reopened before the error is rethrown. On success the period's dates and flags go into
 * ctx.Seti and the caches are reloaded from the new books.
 */
#include "maintenance/core/periodselect.h"

#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/dates.h"

#include <QDir>
#include <QFileInfo>

namespace sora {

namespace {

// Splits the packed date by division, e.g. 20250430 gives 2025, 4 and 30, shown as "2025年04月30日".
QString longDate(int yyyymmdd) {
    return QStringLiteral("%1年%2月%3日")
        .arg(yyyymmdd / 10000, 4, 10, QLatin1Char('0'))
        .arg(yyyymmdd / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(yyyymmdd % 100, 2, 10, QLatin1Char('0'));
}

// Opens the books of the current data set (read-only when the chosen period is closed) and
// brings them up to date.
void openChosenBooks(AppContext& ctx, bool closed) {
    Books& books = ctx.books;
    // A read-only request of another origin (another program holds the books) stays.
    if (closed)
        books.requestReadOnly(ClosedPeriodReason());
    else if (books.readOnlyRequest() == ClosedPeriodReason())
        books.requestReadOnly(QString());
    // The session is ended so that OpenBooks applies the new read-only request and the data set
    // name just set.
    books.endSession();
    OpenBooks(ctx);
    if (!books.isReadOnly())
        UpgradeJournalAmounts(ctx);
}

} // namespace

QString ClosedPeriodReason() {
    return QStringLiteral("更新が不可の前の会期を選んだ");
}

QString PeriodItemText(const KaikiType& period) {
    return QString::number(period.FiscalYear) + QStringLiteral("年度 ") + QStringLiteral(" (") +
           longDate(period.Start) + QStringLiteral("～") + longDate(period.End) +
           QStringLiteral(") ﾃﾞｰﾀﾊﾟｽ名") + period.DataSetName;
}

QStringList PeriodItems(const AppContext& ctx) {
    QStringList out;
    for (const KaikiType& p : ctx.Periods)
        out << PeriodItemText(p);
    return out;
}

bool SelectPeriod(AppContext& ctx, int index) {
    // An index out of range is refused without any message.
    if (index < 0 || index >= ctx.Periods.size())
        return false;
    const KaikiType period = ctx.Periods.at(index);
    const QString confirm = QStringLiteral("確認");
    const QString folder = QDir(ctx.path(files::DatFolder)).filePath(period.DataSetName);
    if (period.DataSetName.isEmpty() || !IsSafeDataSetName(period.DataSetName) ||
        !QFileInfo(folder).isDir()) {
        ctx.prompter().message(QStringLiteral("%1年度のデータフォルダ %2 がありません")
                                   .arg(period.FiscalYear)
                                   .arg(QDir::toNativeSeparators(folder)),
                               confirm);
        return false;
    }

    // The last entry is the newest period and is never treated as closed, whatever its Updatable
    // flag.
    const bool latest = index == ctx.Periods.size() - 1;
    const bool closed = !latest && !period.Updatable;
    // Snapshots for the rollback below.
    const Seti_r before = ctx.Seti;
    const QString requestBefore = ctx.books.readOnlyRequest();

    // CurrentPeriod is 1-based, so index 0 gives 1.
    ctx.Seti.CurrentPeriod = index + 1;
    ctx.Seti.DataSetName = period.DataSetName;
    try {
        openChosenBooks(ctx, closed);
    } catch (...) {
        // Back to the period chosen before, as it was.
        ctx.Seti = before;
        ctx.books.requestReadOnly(requestBefore);
        ctx.books.endSession();
        // A failure to reopen the old books is swallowed, so the caller gets the original error.
        try {
            OpenBooks(ctx);
        } catch (...) {
        }
        throw;
    }
    Seti_r& s = ctx.Seti;
    s.PeriodStart = period.Start;
    s.PeriodEnd = period.End;
    s.NextPeriodStart = AddDays(period.End, 1);
    s.FiscalYear = period.FiscalYear;
    s.LatestPeriod = latest;
    // Even the newest period is not editable when the books opened read-only for another reason.
    s.DataEditable = (latest || period.Updatable) && !ctx.books.isReadOnly();
    LoadDepartmentKinds(ctx);
    LoadDepartments(ctx);
    LoadAccounts(ctx);

    if (!latest)
        ctx.prompter().message(period.Updatable
                                   ? QStringLiteral("前の年度ですが編集は可能になっています")
                                   : QStringLiteral("前の会期に選択しましたのでデータの変更は出"
                                                    "来なくなります"),
                               confirm);
    else
        ctx.prompter().message(QStringLiteral("現在の会期を選択しました"), confirm);
    return true;
}

} // namespace sora
