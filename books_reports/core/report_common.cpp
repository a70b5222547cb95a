/*
 * Implements the shared report pieces: a department-tree node becomes a ReportScope, the scope
 * becomes a DeptFilter of department ids, and AppendDeptCondition turns that filter into numbered
 * bound conditions, which SideSums uses to read grouped side totals from the daily sums or from
 * the journal. Queries that sum money go through QueryMoney, and their sums through sumValue, so
 * any overflow reaches the caller as MoneyOverflow. The remaining functions format dates and
 * amounts and turn grid rows into CSV or tab-separated lines.
 */
#include "books_reports/core/report_common.h"

#include "books/core/caches.h"
#include "books/core/csv.h"
#include "books/core/dates.h"
#include "books/core/journalsum.h"
#include "books/core/money.h"
#include "books/core/textutil.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sora {

// The image code is tested from the largest range down, so 1012 is department 12 before the 100
// test could see it. 105 is subgroup 5, and 99 or anything up to 0 is all departments. With
// kindImage 2, image 13 is group 3 of kind 2; images 1 to 10 are a kind.
ReportScope ReportScope::FromTreeNode(int image, int kindImage) {
    if (image >= 1000)
        return {Level::Department, 0, 0, 0, image - 1000};
    if (image >= 100)
        return {Level::SubGroup, 0, 0, image - 100, 0};
    if (image == 99 || image <= 0)
        return All();
    if (image > 10)
        return {Level::Group, kindImage, image - 10, 0, 0};
    return OfKind(image);
}

// SubGroup and Department fall to the default and carry no opening amount.
int ReportScope::carriedKind() const {
    switch (level) {
    case Level::All:
        return 99;
    case Level::Kind:
    case Level::Group:
        return kind;
    default:
        return 0;
    }
}

// For a subgroup or department, the first cached department with the matching number supplies the
// name; with no match the text is empty.
QString ReportScopeText(const AppContext& ctx, const ReportScope& scope, const QString& allText) {
    switch (scope.level) {
    case ReportScope::Level::Kind:
        return KindName(ctx, scope.kind);
    case ReportScope::Level::Group:
        return SubGroupName(ctx, scope.kind, scope.group);
    case ReportScope::Level::SubGroup:
        for (const BumonData_r& d : ctx.cache.departments)
            if (d.SubNo == scope.subNo)
                return d.SubName;
        return QString();
    case ReportScope::Level::Department:
        for (const BumonData_r& d : ctx.cache.departments)
            if (d.Bumonid == scope.bumonid)
                return d.BumonName;
        return QString();
    default:
        return allText;
    }
}

QString ReportScopeKey(const ReportScope& scope) {
    switch (scope.level) {
    case ReportScope::Level::Kind:
        return QStringLiteral("kind:%1").arg(scope.kind);
    case ReportScope::Level::Group:
        return QStringLiteral("group:%1:%2").arg(scope.kind).arg(scope.group);
    case ReportScope::Level::SubGroup:
        return QStringLiteral("sub:%1").arg(scope.subNo);
    case ReportScope::Level::Department:
        return QStringLiteral("dept:%1").arg(scope.bumonid);
    default:
        return QStringLiteral("all");
    }
}

// For All, the default filter keeps every row. A single department keeps only its own id and never
// the rows without a department. The other levels collect matching ids once each, in the cache's
// order.
DeptFilter ScopeDepartments(const AppContext& ctx, const ReportScope& scope) {
    DeptFilter f;
    if (scope.level == ReportScope::Level::All)
        return f;
    f.all = false;
    if (scope.level == ReportScope::Level::Department) {
        f.ids << scope.bumonid;
        return f;
    }
    for (const BumonData_r& d : ctx.cache.departments) {
        bool keep = false;
        switch (scope.level) {
        case ReportScope::Level::Kind:
            keep = d.BumonBetu == scope.kind;
            break;
        case ReportScope::Level::Group:
            keep = d.BumonBetu == scope.kind && d.BumonSyukeySyu == scope.group;
            break;
        case ReportScope::Level::SubGroup:
            keep = d.SubNo == scope.subNo;
            break;
        default:
            break;
        }
        if (keep && !f.ids.contains(d.Bumonid))
            f.ids << d.Bumonid;
    }
    // A row without a department counts as kind 1, aggregation group 0 and group 0.
    switch (scope.level) {
    case ReportScope::Level::Kind:
        f.withoutDepartment = scope.kind == 1;
        break;
    case ReportScope::Level::Group:
        f.withoutDepartment = scope.kind == 1 && scope.group == 0;
        break;
    case ReportScope::Level::SubGroup:
        f.withoutDepartment = scope.subNo == 0;
        break;
    default:
        break;
    }
    return f;
}

// Placeholders are numbered from the size of params after each append, so they continue after
// values already bound. For example, with three values bound, ids {5,7} become "?4,?5". With
// neither ids nor rows without a department, the condition is "0" and no row matches.
void AppendDeptCondition(const DeptFilter& filter, QString& where, QVariantList& params) {
    if (filter.all)
        return;
    QStringList parts;
    if (!filter.ids.isEmpty()) {
        QStringList marks;
        for (int id : filter.ids) {
            params << id;
            marks << QStringLiteral("?%1").arg(params.size());
        }
        parts << QStringLiteral("s.Bumonid IN (%1)").arg(marks.join(QLatin1Char(',')));
    }
    if (filter.withoutDepartment)
        parts << QStringLiteral("s.Bumonid IS NULL OR s.Bumonid=0");
    if (parts.isEmpty())
        parts << QStringLiteral("0");
    where += QStringLiteral(" AND (%1)").arg(parts.join(QStringLiteral(" OR ")));
}

// A MoneyOverflow from the query passes through unchanged. A DbError whose message mentions
// integer overflow becomes MoneyOverflow; any other DbError is rethrown as it is.
QVector<Row> QueryMoney(AppContext& ctx, const QString& sql, const QVariantList& params) {
    try {
        return ctx.books.db().query(sql, params);
    } catch (const MoneyOverflow&) {
        throw;
    } catch (const DbError& e) {
        if (e.message().contains(QStringLiteral("integer overflow"), Qt::CaseInsensitive))
            throw MoneyOverflow();
        throw;
    }
}

// With an empty list and below at 0 or less, every account is kept. With below 5, only categories
// under 5 are kept. An id that repeats in the chart is listed once.
QVector<int> AccountsOf(const AppContext& ctx, const QVector<int>& categories, int below) {
    QVector<int> ids;
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        const bool keep = categories.isEmpty() ? (below <= 0 || a.KamokuBun < below)
                                               : categories.contains(a.KamokuBun);
        if (keep && !ids.contains(a.Kamokuid))
            ids << a.Kamokuid;
    }
    return ids;
}

namespace {

// A sum read back as yen: a sum that left the range of 64-bit integers (SQLite turns such an
// addition into a floating-point value) raises MoneyOverflow.
qint64 sumValue(const QVariant& v) {
    // The bounds lie just inside the 64-bit range. The condition is negated so that a NaN also
    // fails it and raises MoneyOverflow.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (!(d > -9.2e18 && d < 9.2e18))
            throw MoneyOverflow();
        return qint64(std::llround(d));
    }
    return v.toLongLong();
}

} // namespace

// With no accounts, no query runs and the result is empty. Account placeholders come first, then
// from and to. With three accounts, these are ?1 to ?3, then ?4 and ?5; the daily path's side
// value follows as ?6.
QVector<SideSum> SideSums(AppContext& ctx, Side side, int from, int to, const DeptFilter& depts,
                          const QVector<int>& accounts, int grouping, bool ownAmount) {
    QVector<SideSum> sums;
    if (accounts.isEmpty())
        return sums;
    const bool debit = side == Side::Debit;
    // The daily sums hold the same live rows as the journal, keyed by side, account, date and
    // department (a missing department kept as -1); the journal itself is read only while they
    // are not in place.
    const bool daily = JournalSummaryReady(ctx.books);
    const QString id = daily ? QStringLiteral("s.Kamokuid")
                             : (debit ? QStringLiteral("s.Kariid") : QStringLiteral("s.Kasiid"));
    // The debit side always sums Kari_KingakuC, and so does the credit side unless ownAmount is
    // set.
    const QString amount = (debit || !ownAmount) ? QStringLiteral("s.Kari_KingakuC")
                                                 : QStringLiteral("s.Kasi_KingakuC");
    QVariantList params;
    QStringList marks;
    for (int a : accounts) {
        params << a;
        marks << QStringLiteral("?%1").arg(params.size());
    }
    params << from << to;
    QString where = QStringLiteral("%1 IN (%2) AND s.Hizuke>=?%3 AND s.Hizuke<=?%4")
                        .arg(id, marks.join(QLatin1Char(',')))
                        .arg(params.size() - 1)
                        .arg(params.size());
    if (daily) {
        // In the daily sums, side 0 is debit and side 1 is credit.
        params << (debit ? 0 : 1);
        where += QStringLiteral(" AND s.Side=?%1").arg(params.size());
        // The filter is copied, so the caller's DeptFilter is left as it was.
        DeptFilter f = depts;
        if (f.withoutDepartment && !f.all) {
            // rows without a department are kept under -1 (NULL in the journal) or 0
            f.withoutDepartment = false;
            for (int none : {kJournalSumNoKey, 0})
                if (!f.ids.contains(none))
                    f.ids << none;
        }
        AppendDeptCondition(f, where, params);
    } else {
        where += QStringLiteral(" AND s.DelChk=0 AND s.PASSWORDCHK=0");
        AppendDeptCondition(depts, where, params);
    }
    const bool byDate = grouping & kSumByDate;
    const bool byDept = grouping & kSumByDepartment;
    // Without a grouping, the column is the constant 0, so SideSum.date and SideSum.department
    // read 0.
    const QString dateCol = byDate ? QStringLiteral("s.Hizuke") : QStringLiteral("0");
    // Both paths report a row without a department as department 0. Because GROUP BY uses the same
    // expression, the -1 key and 0 are summed together.
    const QString noDept = daily
                               ? QStringLiteral("CASE WHEN s.Bumonid=%1 THEN 0 ELSE s.Bumonid END")
                                     .arg(kJournalSumNoKey)
                               : QStringLiteral("COALESCE(s.Bumonid,0)");
    const QString deptCol = byDept ? noDept : QStringLiteral("0");
    QStringList group{id};
    if (byDate)
        group << QStringLiteral("s.Hizuke");
    if (byDept)
        group << noDept;
    const QString table =
        daily ? QStringLiteral("%1.%2").arg(QuoteId(tables::Siwake), QuoteId(kJournalSumTable))
              : QuoteId(tables::Siwake);
    const QString sql =
        QStringLiteral("SELECT %1, %2, %3, SUM(%4) FROM %5 AS s WHERE %6 GROUP BY %7")
            .arg(id, dateCol, deptCol, amount, table, where, group.join(QStringLiteral(", ")));
    // The first chart entry of an account gives its category. An account missing from the chart
    // gets category 0.
    QHash<int, int> categoryOf;
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (!categoryOf.contains(a.Kamokuid))
            categoryOf.insert(a.Kamokuid, a.KamokuBun);
    // Result columns are, in order: account, date, department and sum.
    for (const Row& r : QueryMoney(ctx, sql, params)) {
        SideSum s;
        s.account = r.values.at(0).toInt();
        s.date = r.values.at(1).toInt();
        s.department = r.values.at(2).toInt();
        s.category = categoryOf.value(s.account);
        s.amount = sumValue(r.values.at(3));
        sums.push_back(s);
    }
    return sums;
}

QString LongDate(int d) {
    return DateText(d, QStringLiteral("年月日"));
}

QString RangeText(const DateRange& range) {
    return LongDate(range.from) + QStringLiteral("～") + LongDate(range.to);
}

// Any kind other than Next or Year reads 今期.
QString PeriodKindWord(PeriodKind kind) {
    switch (kind) {
    case PeriodKind::Next:
        return QStringLiteral("来期 ");
    case PeriodKind::Year:
        return QStringLiteral("年間 ");
    default:
        return QStringLiteral("今期 ");
    }
}

QString Yen(qint64 amount, bool showZero) {
    return MoneyText(showZero, amount);
}

// The cheap checks skip the regular expression for most cells. "1,000" is the shortest separated
// amount, hence at least 5 characters.
QString PlainAmount(const QString& cell) {
    // only a text that starts like a number and has a separator can be an amount
    if (cell.size() < 5 || !cell.contains(QLatin1Char(',')) ||
        !(cell.front().isDigit() || cell.front() == QLatin1Char('-')))
        return cell;
    // Whole-cell match only: "-1,234,567" becomes "-1234567", while "12,34" or "1,234円" stay as
    // they are.
    static const QRegularExpression amount(QStringLiteral("^-?\\d{1,3}(,\\d{3})+$"));
    if (amount.match(cell).hasMatch())
        return QString(cell).remove(QLatin1Char(','));
    return cell;
}

namespace {

QString oneLine(const QString& text) {
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString t = text;
    // The CRLF pair is replaced first, so it yields one blank rather than two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return t;
}

} // namespace

QString GridCsvLine(const ReportGrid& grid, int row) {
    QStringList fields;
    // Line breaks are removed before the amount test, so a multi-line cell can never pass it.
    for (const QString& c : grid.row(row))
        fields << CsvField(PlainAmount(oneLine(c)));
    return fields.join(QLatin1Char(','));
}

QStringList GridCsvLines(const ReportGrid& grid) {
    QStringList lines;
    for (int r = 0; r < grid.rowCount(); ++r)
        lines << GridCsvLine(grid, r);
    return lines;
}

QString GridTextLine(const ReportGrid& grid, int row) {
    QStringList cells;
    for (const QString& c : grid.row(row))
        cells << oneLine(c);
    // Only the trailing empty cells are dropped; empty cells between filled ones keep their tabs.
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells.join(QLatin1Char('\t'));
}

} // namespace sora
