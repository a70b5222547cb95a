// The general ledger: selectors, period, loading, balances, the grid's texts, slips, trash,
// printing and preferences. Editing and the row commands are in ledger_edit.cpp.

#include "books_reports/core/ledger.h"

#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/gridsize.h"
#include "books/core/ini.h"
#include "books/core/money.h"
#include "books/core/textutil.h"
#include "slips/core/slip.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace sora {

namespace {

// Name under which the ledger grid's column widths are stored and read.
const QString kGridKey = QStringLiteral("mototyo");
const QString kConfirm = QStringLiteral("確認");
constexpr int kMissingWidth = 50;

QString twoLines(const QString& first, const QString& second) {
    if (first.isEmpty() && second.isEmpty())
        return QString();
    return first + QLatin1Char('\n') + second;
}

// A header item of the print hand-over must not hold the comma that separates the items.
QString headerItem(const QString& text) {
    // Swaps each ASCII comma for a full-width comma, so "A,B" becomes "A，B" and the
    // comma-separated header items of the print hand-over stay two items.
    QString t = text;
    t.replace(QLatin1Char(','), QChar(0xFF0C));
    return t;
}

QString weekdayName(const QDate& d) {
    static const QStringList names{QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"),
                                   QStringLiteral("水"), QStringLiteral("木"), QStringLiteral("金"),
                                   QStringLiteral("土")};
    // Qt numbers weekdays 1 (Monday) to 7 (Sunday); % 7 turns Sunday into 0 to match the list,
    // which starts with 日.
    return names.at(d.dayOfWeek() % 7);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Department scope

int DeptScope::balanceKind() const {
    // The kind handed to BalanceAt; 0 for a sub-group or a single department, which loadLines
    // takes to mean no opening balance.
    switch (type) {
    case Type::All:
        return 99;
    case Type::Kind:
    case Type::Group:
        return kind;
    default:
        return 0;
    }
}

// Node images encode the scope. A root node's image is its kind, and a root of 99 means every
// department. 1000 + id marks a department (1005 is department 5), 100 + n a sub-group (103 is
// sub-group 3), and any smaller child image 10 + n an aggregation group (12 is group 2). An
// invalid index gives every department.
DeptScope DeptScopeFromNode(const QVector<TreeNode>& nodes, int index) {
    DeptScope s;
    s.text = QStringLiteral("全部門");
    if (index < 0 || index >= nodes.size())
        return s;
    const TreeNode& n = nodes.at(index);
    if (n.image == 99 && n.parent < 0)
        return s;
    if (n.parent < 0) {
        s.type = DeptScope::Type::Kind;
        s.kind = n.image;
        s.text = n.text + QStringLiteral(" (全て)");
    } else if (n.image >= 1000) {
        s.type = DeptScope::Type::Department;
        s.bumonid = n.image - 1000;
        s.text = n.text;
    } else if (n.image >= 100) {
        s.type = DeptScope::Type::SubGroup;
        s.subNo = n.image - 100;
        s.text = n.text;
    } else {
        // An aggregation group hangs directly under its kind node.
        s.type = DeptScope::Type::Group;
        s.group = n.image - 10;
        // The kind comes from the parent node, which must be a valid index into the same vector.
        s.kind = nodes.at(n.parent).image;
        s.text = n.text + QStringLiteral(" (全て)");
    }
    return s;
}

// A node with the image and text wins; a null text accepts the first image match. With no text
// match, the first node of the image is returned, and -1 when none has it.
int FindTreeNode(const QVector<TreeNode>& nodes, int image, const QString& text) {
    int first = -1;
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodes.at(i).image != image)
            continue;
        if (text.isNull() || nodes.at(i).text == text)
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

// ---------------------------------------------------------------------------------------------
// Calendar

CalendarModel BuildCalendar(int from, int to, int today) {
    CalendarModel c;
    c.weekdays = QStringList{QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"),
                             QStringLiteral("水"), QStringLiteral("木"), QStringLiteral("金"),
                             QStringLiteral("土")};
    const QDate first = DateFromInt(from);
    const QDate last = DateFromInt(to);
    // An invalid or reversed range gives a calendar with weekday names but no header and no days.
    if (!first.isValid() || !last.isValid() || last < first)
        return c;
    c.header =
        QStringLiteral("%1年%2月度").arg(first.year()).arg(first.month(), 2, 10, QLatin1Char('0'));
    // Month marks are set only when the range crosses into another month, on its first day and on
    // each first of a month.
    const bool spans = first.month() != last.month() || first.year() != last.year();
    int row = 0;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        CalendarDay day;
        day.date = IntFromDate(d);
        day.column = d.dayOfWeek() % 7;
        // A Sunday other than the first day starts a new row; a range starting on a Wednesday puts
        // its first day in row 0, column 3, and the following Sunday in row 1.
        if (d != first && day.column == 0)
            ++row;
        day.row = row;
        day.today = day.date == today;
        if (spans && (d == first || d.day() == 1))
            day.monthMark = d.month();
        day.hint = DateText(day.date, QStringLiteral("年月日")) + QLatin1Char('(') +
                   weekdayName(d) + QLatin1Char(')');
        c.days.push_back(day);
    }
    // Rows are counted from 0, hence the + 1.
    c.rows = row + 1;
    return c;
}

// ---------------------------------------------------------------------------------------------
// Opening, selectors and period

LedgerModel::LedgerModel(AppContext& ctx, QVector<itiranSet>& clipboard)
    : ctx_(ctx), clipboard_(clipboard), bar_(ctx.Seti, 0) {
    today_ = IntFromDate(QDate::currentDate());
}

void LedgerModel::setToday(int today) {
    // A value of zero or less falls back to the system date.
    today_ = today > 0 ? today : IntFromDate(QDate::currentDate());
}

// The order matters: the department scope and the period bar must be set before reload reads the
// rows, and a list opened with its period fixed hands over its period through PrintPeriod.
void LedgerModel::open(int today) {
    setToday(today);
    loadPreferences();
    deptNodes_ = FillDepartmentTree(ctx_, 1);
    deptNode_ = deptNodes_.isEmpty() ? -1 : 0;
    scope_ = DeptScopeFromNode(deptNodes_, deptNode_);
    accountNodes_ = FillAccountTree(ctx_, 1);
    bar_ = PeriodBarModel(ctx_.Seti, 0);
    // Opened from a list with its period fixed: the list's period and month.
    if (ctx_.hand.LedgerPeriodFixed)
        bar_.selectRange(ctx_.hand.PrintPeriod);
    // The calendar month is at least 1 even when the bar reports month 0.
    calendarMonth_ = std::max(1, bar_.month());
    // The account to show comes from the hand-over values.
    account_ = ctx_.hand.LedgerAccountId;
    debitNatured_ = AccountDebitNatured(ctx_, account_);
    reload();
}

QString LedgerModel::caption() const {
    QString prefix;
    switch (bar_.kind()) {
    case PeriodKind::Next:
        prefix = QStringLiteral("来期 ");
        break;
    case PeriodKind::Year:
        prefix = QStringLiteral("年間 ");
        break;
    default:
        prefix = QStringLiteral("今期 ");
        break;
    }
    const DateRange r = range();
    return prefix + DateText(r.from, QStringLiteral("年月日")) + QStringLiteral("～") +
           DateText(r.to, QStringLiteral("年月日"));
}

bool LedgerModel::simpleEdit() const {
    return ctx_.Seti.SimpleEditMode && ctx_.Seti.DataEditable;
}

// Simple edit mode gives no editing in the year view.
bool LedgerModel::editing() const {
    return simpleEdit() && bar_.kind() != PeriodKind::Year;
}

// The first cached account with the id counts; "" when none has it.
QString LedgerModel::accountText() const {
    for (const Kamokudata_Type& a : ctx_.cache.accounts)
        if (a.Kamokuid == account_)
            return a.KamokuBunName + QLatin1Char(' ') + a.KamokuName;
    return QString();
}

void LedgerModel::chooseDepartmentNode(int index) {
    if (index >= deptNodes_.size())
        return;
    // An index past the end is ignored; a negative one means no node, which gives every
    // department.
    deptNode_ = index < 0 ? -1 : index;
    scope_ = DeptScopeFromNode(deptNodes_, deptNode_);
    reload();
}

void LedgerModel::setScope(const DeptScope& scope) {
    // A scope set directly belongs to no node of the tree.
    deptNode_ = -1;
    scope_ = scope;
    reload();
}

bool LedgerModel::chooseAccountNode(int index) {
    // Only department-style leaves (image 1000 or more) are accounts; the id is the image less
    // 1000.
    if (index < 0 || index >= accountNodes_.size() || accountNodes_.at(index).image < 1000)
        return false;
    setAccount(accountNodes_.at(index).image - 1000);
    return true;
}

void LedgerModel::setAccount(int id) {
    account_ = id;
    debitNatured_ = AccountDebitNatured(ctx_, id);
    reload();
}

bool LedgerModel::selectPeriod(PeriodKind kind) {
    // A ledger opened from a list with a fixed period refuses any period change with a message.
    if (ctx_.hand.LedgerPeriodFixed) {
        ctx_.prompter().message(QStringLiteral("変更は出来ません"), kConfirm);
        return false;
    }
    if (kind == PeriodKind::Next && !bar_.nextVisible())
        return false;
    bar_.selectKind(kind);
    // The year view keeps the last month for the calendar.
    if (kind != PeriodKind::Year)
        calendarMonth_ = bar_.month();
    reload();
    return true;
}

bool LedgerModel::selectMonth(int n) {
    // Months cannot be chosen in the year view.
    if (bar_.kind() == PeriodKind::Year || !bar_.monthVisible(n))
        return false;
    bar_.selectMonth(n);
    calendarMonth_ = n;
    reload();
    return true;
}

CalendarModel LedgerModel::calendar() const {
    DateRange r = range();
    // In the year view the calendar shows the remembered month of the current period.
    if (bar_.kind() == PeriodKind::Year)
        r = FiscalMonthRange(ctx_.Seti, PeriodKind::Current, calendarMonth_);
    return BuildCalendar(r.from, r.to, today_);
}

QString LedgerModel::todayLabel() const {
    return QStringLiteral("今日:") + DateText(today_, QStringLiteral("年月日"));
}

bool LedgerModel::gotoToday() {
    const FiscalMonthAt at = FiscalMonthOfDate(ctx_.Seti, today_);
    const PeriodKind kind = at.kind;
    // Month 0 means today lies outside the offered periods, either outside both or in the next
    // period while the bar does not show it.
    const int month = kind == PeriodKind::Next && !bar_.nextVisible() ? 0 : at.month;
    if (month == 0) {
        ctx_.prompter().message(QStringLiteral("範囲外です,今日の日付に移動できませんでした。"),
                                kConfirm);
        return false;
    }
    // With the period fixed, moving to today is refused only when it would change the period kind;
    // a month change within the same kind goes ahead.
    if (kind != bar_.kind() && ctx_.hand.LedgerPeriodFixed) {
        ctx_.prompter().message(QStringLiteral("変更は出来ません"), kConfirm);
        return false;
    }
    bar_.selectKind(kind);
    bar_.selectMonth(month);
    calendarMonth_ = month;
    reload();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Loading

void LedgerModel::reload() {
    loadLines();
    // Every load updates the hand-over print period to the shown range.
    ctx_.hand.PrintPeriod = range();
    placeCursorAfterLoad();
}

void LedgerModel::loadLines() {
    const DateRange r = range();
    const int balanceKind = scope_.balanceKind();
    // The opening balance is BalanceAt at the range's first day for the scope's kind; sub-group
    // and department scopes start from 0.
    opening_ = balanceKind == 0 ? 0 : BalanceAt(ctx_, r.from, account_, balanceKind);

    // Rows without a department count as kind 1, aggregation group 0 and department group 0.
    const QString noDept = QStringLiteral("(s.Bumonid IS NULL OR s.Bumonid=0)");
    QString dept;
    bool join = true;
    // Placeholders ?1 account, ?2 and ?3 the inclusive date range; the scope adds ?4 and, for a
    // group, ?5.
    QVariantList params{account_, r.from, r.to};
    switch (scope_.type) {
    case DeptScope::Type::Kind:
        // Rows without a department count as kind 1, matching the rule stated above.
        dept = QStringLiteral(" AND (CASE WHEN %1 THEN 1 ELSE b.BumonBetu END)=?4").arg(noDept);
        params << scope_.kind;
        break;
    case DeptScope::Type::Group:
        dept = QStringLiteral(" AND (CASE WHEN %1 THEN 1 ELSE b.BumonBetu END)=?4"
                              " AND (CASE WHEN %1 THEN 0 ELSE COALESCE(b.BumonSyukeySyu,0) END)=?5")
                   .arg(noDept);
        params << scope_.kind << scope_.group;
        break;
    case DeptScope::Type::SubGroup:
        dept = QStringLiteral(" AND (CASE WHEN %1 THEN 0 ELSE COALESCE(b.SubNo,0) END)=?4")
                   .arg(noDept);
        params << scope_.subNo;
        break;
    case DeptScope::Type::Department:
        // A single department is matched on the row itself, so no join to the department table is
        // needed.
        dept = QStringLiteral(" AND s.Bumonid=?4");
        params << scope_.bumonid;
        join = false;
        break;
    case DeptScope::Type::All:
        // Every department: no filter and no join.
        join = false;
        break;
    }
    // One pass over each covering account index (no table row is read): the id, date and amount
    // of every live row with the account on that side. A row debiting the account shows its
    // Kasi_KingakuC, one crediting it its Kari_KingakuC (both hold the same amount on rows the
    // program writes); both indexes hold both amounts.
    const QString from = join ? QStringLiteral(" FROM SiwakeTable AS s LEFT JOIN BumonTable AS b "
                                               "ON b.Bumonid=s.Bumonid ")
                              : QStringLiteral(" FROM SiwakeTable AS s ");
    const QString common = QStringLiteral(" AND s.Hizuke>=?2 AND s.Hizuke<=?3 AND s.DelChk=0 "
                                          "AND s.PASSWORDCHK=0") +
                           dept;

    // Each side is put in the order of date and id (its index already gives the dates in
    // order, so only the rows of each day need sorting) and the two sides are merged; a row with
    // the account on both sides comes from the debit side only.
    struct Found {
        // Date in the upper 32 bits and id in the lower, so comparing keys orders by date, then
        // id; date d and id 7 give d × 2^32 + 7.
        quint64 key; // date, id
        qint64 amount;
    };
    std::vector<Found> sides[2];
    for (int side = 0; side < 2; ++side) {
        const QString select = side == 0 ? QStringLiteral("SELECT s.id_No, s.Hizuke, "
                                                          "s.Kasi_KingakuC%1WHERE s.Kariid=?1")
                                         : QStringLiteral("SELECT s.id_No, s.Hizuke, "
                                                          "s.Kari_KingakuC%1WHERE s.Kasiid=?1");
        Statement st = ctx_.books.db().prepare(select.arg(from) + common);
        st.bindAll(params);
        std::vector<Found>& found = sides[side];
        while (st.step()) {
            // Both values go through quint32, so a negative value cannot sign-extend into the date
            // half of the key.
            const quint64 id = static_cast<quint32>(st.intValue(0));
            const quint64 date = static_cast<quint32>(st.intValue(1));
            found.push_back(Found{(date << 32) | id, st.int64(2)});
        }
    }
    const auto byKey = [](const Found& a, const Found& b) { return a.key < b.key; };
    // The rows of one day come by department and amount. Their ids are mostly close together
    // (entries are made about in date order), so a busy day's rows are put straight into the
    // places of their ids when the ids span little more than the rows; otherwise sorted.
    std::vector<Found> slots;
    const auto sortDay = [&](std::vector<Found>::iterator first,
                             std::vector<Found>::iterator last) {
        const size_t n = static_cast<size_t>(last - first);
        // Days of fewer than 64 rows are simply sorted.
        if (n < 64) {
            std::sort(first, last, byKey);
            return;
        }
        quint32 lo = std::numeric_limits<quint32>::max();
        quint32 hi = 0;
        for (auto it = first; it != last; ++it) {
            const quint32 id = static_cast<quint32>(it->key);
            lo = std::min(lo, id);
            hi = std::max(hi, id);
        }
        const size_t span = size_t(hi - lo) + 1;
        // Example: 100 rows whose ids span 300 are placed straight into slots, while a span of 500
        // (more than 4 × 100) is sorted.
        if (span > 4 * n) {
            std::sort(first, last, byKey);
            return;
        }
        // slots is shared by every day and reassigned for each one; on one side an id appears at
        // most once, so each place holds at most one row.
        slots.assign(span, Found{0, 0}); // key 0: an empty place (no row has date 0 here)
        for (auto it = first; it != last; ++it)
            slots[static_cast<quint32>(it->key) - lo] = *it;
        auto out = first;
        // Walking the slots in index order gives the day's rows in id order, written back over the
        // same range.
        for (const Found& f : slots)
            if (f.key != 0)
                *out++ = f;
    };
    for (std::vector<Found>& side : sides) {
        const auto byDate = [](const Found& a, const Found& b) {
            return a.key >> 32 < b.key >> 32;
        };
        // When the index did not deliver dates in order, the whole side is sorted by key instead
        // of day by day.
        if (!std::is_sorted(side.begin(), side.end(), byDate)) {
            std::sort(side.begin(), side.end(), byKey);
            continue;
        }
        for (auto day = side.begin(); day != side.end();) {
            const quint64 date = day->key >> 32;
            auto next = day;
            while (next != side.end() && next->key >> 32 == date)
                ++next;
            sortDay(day, next);
            day = next;
        }
    }

    lines_.clear();
    details_.clear();
    lines_.reserve(static_cast<qsizetype>(sides[0].size() + sides[1].size()) + 1);
    // A debit-side row fills the line's debit amount and a credit-side row its credit amount; the
    // other amount stays 0.
    auto add = [this](const Found& f, bool debit) {
        LedgerLine l;
        l.id = static_cast<qint32>(static_cast<quint32>(f.key));
        l.Hizuke = static_cast<qint32>(static_cast<quint32>(f.key >> 32));
        (debit ? l.Kari_KingakuC : l.Kasi_KingakuC) = f.amount;
        lines_.push_back(std::move(l));
    };
    size_t d = 0;
    size_t c = 0;
    const std::vector<Found>& debits = sides[0];
    const std::vector<Found>& credits = sides[1];
    while (d < debits.size() || c < credits.size()) {
        // Standard merge of two key-sorted lists, with ties going to the debit side. An equal key
        // is the same journal row on both sides, so its credit copy is skipped and the row appears
        // once, as a debit line.
        if (c == credits.size() || (d < debits.size() && debits[d].key <= credits[c].key)) {
            if (c < credits.size() && debits[d].key == credits[c].key)
                ++c; // the same row on the credit side
            add(debits[d++], true);
        } else {
            add(credits[c++], false);
        }
    }
    // Frees the memory of both sides now that lines_ holds the rows.
    sides[0] = std::vector<Found>();
    sides[1] = std::vector<Found>();

    inputLine_ = false;
    // In editing mode a blank input line follows the stored lines and takes part in the balances.
    if (editing())
        appendInputLine(false);
    computeBalances();

    // The trash flag is worked out again on its next use.
    trashVisible_.reset();
}

// Cached until the next load. The query runs only when data is editable and asks whether any
// deleted ledger row (slip number 0) lies in the range.
bool LedgerModel::trashVisible() const {
    if (!trashVisible_) {
        const DateRange r = range();
        trashVisible_ =
            ctx_.Seti.DataEditable &&
            ctx_.books.QueryCount(
                QStringLiteral("SELECT 1 FROM SiwakeTable WHERE Hizuke>=?1 AND Hizuke<=?2 AND "
                               "DenNo=0 AND DelChk=1 AND PASSWORDCHK=0 LIMIT 1"),
                {r.from, r.to}) > 0;
    }
    return *trashVisible_;
}

void LedgerModel::readDetails(int index) const {
    // Lines are shown, printed and walked in runs: read a batch of the stored lines from a
    // little before `index` onwards in one statement.
    constexpr int kBatch = 200;
    constexpr size_t kKept = 4000;
    // The detail cache is dropped whole before it would pass 4000 entries; 3850 cached plus a
    // batch of 200 clears it.
    if (details_.size() + kBatch > kKept)
        details_.clear();
    QVector<int> ids;
    const int n = static_cast<int>(lines_.size());
    // The scan starts 20 lines before index and takes up to 200 ids of lines that have no own copy
    // and no cached details.
    for (int i = std::max(0, index - 20); i < n && ids.size() < kBatch; ++i) {
        const LedgerLine& l = lines_.at(i);
        if (!l.own && l.id > 0 && details_.find(l.id) == details_.end())
            ids << l.id;
        // The scan also stops more than 800 lines past index, even when fewer ids were found.
        if (i > index + 4 * kBatch)
            break;
    }
    if (ids.isEmpty())
        return;
    // One placeholder per id, bound in order below.
    QString sql = QStringLiteral("SELECT id_No, DenNo, Bumonid, Bumonid1, Kariid, Kasiid, "
                                 "FurikaeBetu, Tekiyou FROM SiwakeTable WHERE id_No IN (?");
    sql.reserve(sql.size() + 2 * ids.size());
    for (int i = 1; i < ids.size(); ++i)
        sql += QStringLiteral(",?");
    sql += QLatin1Char(')');

    // The first cached department of an id counts.
    QHash<int, const BumonData_r*> depts;
    for (const BumonData_r& d : ctx_.cache.departments)
        if (!depts.contains(d.Bumonid))
            depts.insert(d.Bumonid, &d);

    Statement st = ctx_.books.db().prepare(sql);
    for (int i = 0; i < ids.size(); ++i)
        st.bind(i + 1, ids.at(i));
    while (st.step()) {
        itiranSet l;
        l.id = st.intValue(0);
        l.DenNo = st.intValue(1);
        l.KariBumonid = st.intValue(2);
        l.KasiBumonid = st.intValue(3);
        if (const BumonData_r* d = depts.value(l.KariBumonid, nullptr)) {
            l.KariBumonBetu = d->BumonBetu;
            l.KariSubNo = d->SubNo;
            l.KariBumonBunName = d->BumonBunName;
            l.KariBumonName = d->BumonName;
        }
        if (const BumonData_r* d = depts.value(l.KasiBumonid, nullptr)) {
            l.KasiBumonBetu = d->BumonBetu;
            l.KasiSubNo = d->SubNo;
            l.KasiBumonBunName = d->BumonBunName;
            l.KasiBumonName = d->BumonName;
        }
        const int kari = st.intValue(4);
        const int kasi = st.intValue(5);
        SetLineAccountId(ctx_, l, 0, kari);
        SetLineAccountId(ctx_, l, 1, kasi);
        // Slot 2 gets the account on the other side from the ledger's own: the credit account when
        // the row debits it, else the debit account.
        SetLineAccountId(ctx_, l, 2, kari == account_ ? kasi : kari);
        l.FurikaeBetu = st.intValue(6);
        l.Tekiyou = st.text(7);
        details_[l.id] = std::move(l);
    }
    // A row gone from the journal since the load keeps what the line holds.
    for (int id : ids)
        if (details_.find(id) == details_.end())
            details_[id].id = id;
}

const itiranSet& LedgerModel::lineRecord(int index) const {
    const LedgerLine& l = lines_.at(index);
    // A line with its own copy answers from it and never reads the database.
    if (l.own)
        return *l.own;
    auto it = details_.find(l.id);
    if (it == details_.end()) {
        readDetails(index);
        it = details_.find(l.id);
        // When the batch still lacks the id, an empty entry is made so a reference can be
        // returned.
        if (it == details_.end())
            it = details_.emplace(l.id, itiranSet()).first;
    }
    itiranSet& d = it->second;
    // The loaded line's id, date, amounts and running balance overwrite the cached details, so the
    // shown amounts always match the list and its balances.
    d.id = l.id;
    d.Hizuke = l.Hizuke;
    d.Kari_KingakuC = l.Kari_KingakuC;
    d.Kasi_KingakuC = l.Kasi_KingakuC;
    d.Zandaka = l.Zandaka;
    return d;
}

itiranSet LedgerModel::line(int index) const {
    // An index outside the lines gives an empty record; otherwise a copy of lineRecord.
    if (index < 0 || index >= lines_.size())
        return itiranSet();
    return lineRecord(index);
}

// Copy on write: the first edit of a line makes its own copy from the current record. index must
// be a valid line index, as it is not checked.
itiranSet& LedgerModel::editLine(int index) {
    LedgerLine& l = lines_[index];
    if (!l.own)
        l.own = std::make_shared<itiranSet>(lineRecord(index));
    return *l.own;
}

// For edited lines the own copy is the master; its id, date and amounts are copied back so
// balances and totals use the edited values.
void LedgerModel::syncOwnedLines() {
    for (LedgerLine& l : lines_) {
        if (!l.own)
            continue;
        l.id = l.own->id;
        l.Hizuke = l.own->Hizuke;
        l.Kari_KingakuC = l.own->Kari_KingakuC;
        l.Kasi_KingakuC = l.own->Kasi_KingakuC;
    }
}

// The input line is an owned blank record with id 0, so storedCount does not count it.
void LedgerModel::appendInputLine(bool marked) {
    LedgerLine l;
    l.own = std::make_shared<itiranSet>();
    l.own->NewLineMark = marked;
    lines_.push_back(std::move(l));
    inputLine_ = true;
}

void LedgerModel::computeBalances() {
    syncOwnedLines();
    // Running balance from the opening amount. For a debit-natured account, opening 1000, a debit
    // of 300 gives 1300, and a following credit of 500 gives 800; for other accounts the signs
    // swap, as they do for net_.
    qint64 balance = opening_;
    qint64 debit = 0;
    qint64 credit = 0;
    for (LedgerLine& l : lines_) {
        if (debitNatured_)
            balance = SubMoney(AddMoney(balance, l.Kari_KingakuC), l.Kasi_KingakuC);
        else
            balance = SubMoney(AddMoney(balance, l.Kasi_KingakuC), l.Kari_KingakuC);
        l.Zandaka = balance;
        if (l.own)
            l.own->Zandaka = balance;
        debit = AddMoney(debit, l.Kari_KingakuC);
        credit = AddMoney(credit, l.Kasi_KingakuC);
    }
    debitTotal_ = debit;
    creditTotal_ = credit;
    net_ = debitNatured_ ? SubMoney(debit, credit) : SubMoney(credit, debit);
}

void LedgerModel::placeCursorAfterLoad() {
    int row = 1;
    if (!lines_.isEmpty())
        row = (simpleEdit() && bar_.kind() == PeriodKind::Year) ? 2 : rowOfLine(lines_.size() - 1);
    curRow_ = first_ = last_ = row;
    curCol_ = 2;
    edit_.forget();
}

QString LedgerModel::openingCaption() const {
    // "前期残高" when the range starts on the fiscal period's first day, otherwise "前月残高".
    return range().from == ctx_.Seti.PeriodStart ? QStringLiteral("前期残高")
                                                 : QStringLiteral("前月残高");
}

int LedgerModel::storedCount() const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [](const LedgerLine& l) {
        // Only lines with a stored id count; the blank input line (id 0) does not.
        return (l.own ? l.own->id : l.id) > 0;
    }));
}

// ---------------------------------------------------------------------------------------------
// Grid

QStringList LedgerModel::ColumnKeys() {
    return QStringLiteral("id,den,hizuke,bumon,aite,tekiyo,kari,kasi,zan").split(QLatin1Char(','));
}

QStringList LedgerModel::ColumnCaptions() {
    QStringList caps;
    for (const QString& k : ColumnKeys())
        caps << ColumnCaption(k);
    return caps;
}

int LedgerModel::totalsRow() const {
    // Row layout: 0 captions, 1 opening balance, 2 onwards the lines, then the totals row. With
    // three lines, totals sit at row 5 and rowCount is 6; with no lines and no simple edit there
    // is no totals row.
    if (lines_.isEmpty() && !simpleEdit())
        return -1;
    return 2 + static_cast<int>(lines_.size());
}

int LedgerModel::rowCount() const {
    return 2 + static_cast<int>(lines_.size()) + (totalsRow() >= 0 ? 1 : 0);
}

int LedgerModel::lineIndex(int row) const {
    const int i = row - 2;
    // -1 for the caption, opening and totals rows.
    return i >= 0 && i < lines_.size() ? i : -1;
}

const itiranSet* LedgerModel::lineAtRow(int row) const {
    const int i = lineIndex(row);
    return i >= 0 ? &lineRecord(i) : nullptr;
}

QString LedgerModel::cellText(int row, int column) const {
    if (column < 0 || column >= kColumns)
        return QString();
    if (row == 0)
        return ColumnCaptions().value(column);
    if (row == 1) {
        if (column == 0)
            return openingCaption();
        return column == 8 ? MoneyText(true, opening_) : QString();
    }
    if (row == totalsRow()) {
        switch (column) {
        case 5:
            return QStringLiteral("合計金額");
        case 6:
            return MoneyText(true, debitTotal_);
        case 7:
            return MoneyText(true, creditTotal_);
        case 8:
            return MoneyText(true, net_);
        default:
            return QString();
        }
    }
    const int index = lineIndex(row);
    if (index < 0)
        return QString();
    const LedgerLine& kept = lines_.at(index);
    // For lines without an own copy, the id, date, amount and balance columns come straight from
    // the loaded line, so these columns never trigger a detail read; the other columns go through
    // lineRecord and may read a batch.
    if (!kept.own) {
        switch (column) {
        case 0:
            return kept.id > 0 ? QString::number(kept.id) : QString();
        case 2:
            return MonthDayText(kept.Hizuke);
        case 6:
            return MoneyText(false, kept.Kari_KingakuC);
        case 7:
            return MoneyText(false, kept.Kasi_KingakuC);
        case 8:
            return MoneyText(true, kept.Zandaka);
        default:
            break;
        }
    }
    const itiranSet* l = &lineRecord(index);
    switch (column) {
    case 0:
        return l->id > 0 ? QString::number(l->id) : QString();
    case 1:
        return l->DenNo > 0 ? QString::number(l->DenNo) : QString();
    case 2:
        return MonthDayText(l->Hizuke);
    case 3:
        return twoLines(l->KariBumonBunName, l->KariBumonName);
    case 4:
        return twoLines(l->AiteBunName, l->AiteName);
    case 5:
        return l->Tekiyou;
    case 6:
        return MoneyText(false, l->Kari_KingakuC);
    case 7:
        return MoneyText(false, l->Kasi_KingakuC);
    default:
        return MoneyText(true, l->Zandaka);
    }
}

bool LedgerModel::negativeBalance(int row) const {
    if (row == 1)
        return opening_ < 0;
    if (row == totalsRow())
        return net_ < 0;
    const int index = lineIndex(row);
    return index >= 0 && lineRecord(index).Zandaka < 0;
}

// ---------------------------------------------------------------------------------------------
// Slips, trash, printing, column sums

bool LedgerModel::rowOpensSlip(int row) const {
    const itiranSet* l = lineAtRow(row);
    return l && l->DenNo > 0 && slipCommandsAvailable();
}

bool LedgerModel::slipOpen(int kind, int slipNo, int date) {
    if (!RunSlipOpener(ctx_, slipOpener_, kind, slipNo, 0, date))
        return false;
    reload();
    return true;
}

bool LedgerModel::openSlip(int row, bool asTransfer) {
    if (!rowOpensSlip(row))
        return false;
    const itiranSet l = *lineAtRow(row);
    // asTransfer forces kind 1; a kind outside 1 to 3 also opens as a transfer slip.
    const int kind = asTransfer || l.FurikaeBetu < 1 || l.FurikaeBetu > 3 ? 1 : l.FurikaeBetu;
    return slipOpen(kind, l.DenNo, l.Hizuke);
}

bool LedgerModel::openNewSlip() {
    if (!slipCommandsAvailable())
        return false;
    // A new transfer slip is dated the first day of the shown range.
    return slipOpen(kSlipTransfer, 0, range().from);
}

void LedgerModel::beforeTrashWindow() {
    const DateRange r = range();
    // The trash window receives the range as "from,to" in the number form of the dates.
    ctx_.hand.HandOverText = QString::number(r.from) + QLatin1Char(',') + QString::number(r.to);
}

void LedgerModel::afterTrashWindow() {
    // An empty hand-over text on return means no reload.
    if (ctx_.hand.HandOverText.isEmpty())
        return;
    reload();
}

bool LedgerModel::printAvailable() const {
    return storedCount() > 0;
}

QString LedgerModel::columnSumText(int column) const {
    // Only the debit and credit columns are summed, and only when a totals row exists.
    if ((column != 6 && column != 7) || totalsRow() < 0)
        return QString();
    qint64 sum = 0;
    // The selection may run either way, so the bounds are ordered; rows outside the lines are
    // skipped.
    for (int row = std::min(first_, last_); row <= std::max(first_, last_); ++row) {
        const int i = lineIndex(row);
        if (i < 0)
            continue;
        const LedgerLine& l = lines_.at(i);
        // Edited lines are summed with their own copy's amounts.
        const qint64 debit = l.own ? l.own->Kari_KingakuC : l.Kari_KingakuC;
        const qint64 credit = l.own ? l.own->Kasi_KingakuC : l.Kasi_KingakuC;
        sum = AddMoney(sum, column == 6 ? debit : credit);
    }
    return ColumnCaptions().value(column) + QStringLiteral("合計 ") + MoneyText(true, sum);
}

void PrepareLedgerPrint(AppContext& ctx, const LedgerModel& model) {
    ctx.hand.ReportFamily = QStringLiteral("元帳");
    QVector<itiranSet> lines;
    lines.reserve(model.lineCount());
    // Each line() call may read a batch of details, so printing walks the lines in order to keep
    // the reads batched.
    for (int i = 0; i < model.lineCount(); ++i)
        lines.push_back(model.line(i));
    ctx.hand.LedgerPrintLines = std::move(lines);
    ctx.hand.LedgerPrintOpening = model.openingBalance();
    ctx.hand.HandOverText =
        headerItem(model.scope().text) + QLatin1Char(',') + headerItem(model.accountText());
    ctx.hand.LedgerPrintTotals =
        QStringList{MoneyText(true, model.debitTotal()), MoneyText(true, model.creditTotal()),
                    MoneyText(true, model.netMovement())};
    ctx.hand.PrintPeriod = model.range();
}

// ---------------------------------------------------------------------------------------------
// Preferences

void LedgerModel::loadPreferences() {
    // Preferences are read from and written to the Haset file, each setter writing through at
    // once.
    prefs_.load(ctx_.path(files::Haset));
}

void LedgerModel::setTopColour(const QString& name) {
    prefs_.setTopColour(ctx_.path(files::Haset), name);
}

void LedgerModel::setBottomColour(const QString& name) {
    prefs_.setBottomColour(ctx_.path(files::Haset), name);
}

void LedgerModel::setFontSize(int size) {
    prefs_.setFontSize(ctx_.path(files::Haset), size);
}

void LedgerModel::setCellsPerRow(int cells) {
    prefs_.setCellsPerRow(ctx_.path(files::Haset), cells);
}

bool LedgerModel::setPanelHeight(int height) {
    return prefs_.setPanelHeight(ctx_.path(files::Haset), height);
}

QVector<int> LedgerModel::columnWidths(int gridWidth) const {
    // Widths are stored under kGridKey, with kMissingWidth passed to LoadGridWidths.
    return LoadGridWidths(ctx_.appDir(), kGridKey, ColumnKeys(), gridWidth, kMissingWidth);
}

void LedgerModel::saveColumnWidths(const QVector<int>& widths) {
    SaveGridWidths(ctx_.appDir(), kGridKey, ColumnKeys(), widths);
}

} // namespace sora
