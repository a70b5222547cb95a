/*
 * Loads the department kinds, departments, account categories and accounts from the books database
 * into ctx.cache, and answers name lookups, opening balances and date balances from those caches.
 * LoadDepartmentKinds must run before LoadDepartments, because departments copy their kind and
 * sub-group names from the kind cache. LoadAccounts reads categories before accounts for the same
 * reason. Lookups are linear scans that return the first match. DepartmentById and AccountById
 * overwrite one shared record each. The tree and tab builders walk the caches in load order and
 * rely on the loaders' ORDER BY to keep related rows next to each other.
 */
#include "books/core/caches.h"

#include "books/core/context.h"
#include "books/core/ini.h"
#include "books/core/money.h"
#include "books/core/textfile.h"

#include <QHash>

namespace sora {

namespace {

// Linear scan of the kind cache; the first kind with the number wins, and nullptr means
// LoadDepartmentKinds has not seen that kind.
const BumonBunType* findKind(const AppContext& ctx, int kind) {
    for (const BumonBunType& k : ctx.cache.kinds)
        if (k.BumonBetu == kind)
            return &k;
    return nullptr;
}

// A sub-group number is only meaningful inside its kind, so the kind is found first and only its
// groups are searched.
const BumonSyukeySyuType* findSubGroup(const AppContext& ctx, int kind, int subGroup) {
    const BumonBunType* k = findKind(ctx, kind);
    if (!k)
        return nullptr;
    for (const BumonSyukeySyuType& g : k->groups)
        if (g.BumonSyukeySyu == subGroup)
            return &g;
    return nullptr;
}

// Kinds 1 to 10 map to KisyuKingaku[kind - 1], so kind 3 reads index 2. Kind 99 adds all ten
// through AddMoney rather than a plain +. Any other kind, 0 included, gives 0.
qint64 opening(const Kamokudata_Type& a, int kind) {
    if (kind >= 1 && kind <= 10)
        return a.KisyuKingaku[static_cast<size_t>(kind - 1)];
    if (kind != 99)
        return 0;
    qint64 sum = 0;
    for (qint64 v : a.KisyuKingaku)
        sum = AddMoney(sum, v);
    return sum;
}

// Sum of one side's amounts of an account over the live rows of [from, to), restricted to a
// department kind unless kind is 99.
qint64 sideTotal(Database& db, const QString& side, int id, int from, int to, int kind) {
    // side is "Kari" or "Kasi", giving column names such as "Kariid" and "Kari_KingakuC"; QuoteId
    // wraps each built name.
    const QString account = QuoteId(side + QStringLiteral("id"));
    const QString amount = QuoteId(side + QStringLiteral("_KingakuC"));
    QString sql = QStringLiteral("SELECT SUM(s.%1) FROM SiwakeTable AS s ").arg(amount);
    // Bound in order to ?1, ?2 and ?3; ?4 is appended only when a kind filter is added.
    QVariantList params{id, from, to};
    // The department join is needed only to read BumonBetu for the kind filter, so it is left out
    // for kind 99.
    if (kind != 99)
        sql += QStringLiteral("LEFT JOIN BumonTable AS b ON b.Bumonid=s.Bumonid ");
    // Hizuke < to makes the range half-open, so rows dated on the end date itself are excluded.
    // Deleted rows and rows flagged in PASSWORDCHK are skipped.
    sql += QStringLiteral("WHERE s.%1=?1 AND s.Hizuke>=?2 AND s.Hizuke<?3 AND s.DelChk=0 "
                          "AND s.PASSWORDCHK=0")
               .arg(account);
    if (kind != 99) {
        // a row without a department counts as kind 1; one whose department is unknown has no
        // kind and counts only for all departments
        sql += QStringLiteral(" AND (CASE WHEN s.Bumonid IS NULL OR s.Bumonid=0 THEN 1 "
                              "ELSE b.BumonBetu END)=?4");
        params << kind;
    }
    try {
        // 0 is passed to scalar as the fallback value for the sum.
        return db.scalar(sql, params, 0).toLongLong();
    } catch (const DbError& e) {
        // An integer overflow in SUM reaches here as a DbError whose message mentions it; it is
        // turned into MoneyOverflow so callers see one overflow error for money. Every other
        // DbError is rethrown unchanged.
        if (e.message().contains(QStringLiteral("integer overflow"), Qt::CaseInsensitive))
            throw MoneyOverflow();
        throw;
    }
}

} // namespace

void LoadDepartmentKinds(AppContext& ctx) {
    const QString iniFile = FindPath(ctx.books.datasetDir(), files::DatasetIni);
    bool ok = false;
    // A missing or non-numeric version reads as failed (ok false). That, like a version below the
    // program's data version, runs CleanDepartmentGroups before the kinds are read.
    const int version =
        ReadIni(iniFile, QStringLiteral("Ver"), QStringLiteral("set"), QStringLiteral("0"))
            .trimmed()
            .toInt(&ok);
    if (!ok || version < ctx.Seti.DataVersion)
        CleanDepartmentGroups(ctx);

    // The cache is rebuilt from scratch. Unlike the other loaders there is no catch here, so a
    // store error propagates and leaves the rows pushed so far.
    ctx.cache.kinds.clear();
    Statement st = ctx.books.db().prepare(QStringLiteral(
        "SELECT BumonBetu, BumonBunName, KessanTitol, BumonSyukeySyu, BumonSyukeySyuName, "
        "SyunyuChk, kubun FROM BumonBetuTable ORDER BY BumonBetu, id_No"));
    int previous = 0;
    // Rows come ordered by kind, so a new BumonBunType starts at each change of kind number. Every
    // row, including the first of a kind, adds one sub-group to the last kind pushed.
    while (st.step()) {
        const int kind = st.intValue(0);
        // The isEmpty test is needed because previous starts at 0; without it, a first row of kind
        // 0 would have no kind to attach its group to.
        if (ctx.cache.kinds.isEmpty() || kind != previous) {
            BumonBunType k;
            k.BumonBetu = kind;
            k.BumonBunName = st.text(1);
            k.KessanTitol = st.text(2);
            ctx.cache.kinds.push_back(k);
            previous = kind;
        }
        BumonSyukeySyuType g;
        g.BumonSyukeySyu = st.intValue(3);
        g.BumonSyukeySyuName = st.text(4);
        g.SyunyuChk = st.boolValue(5);
        g.kubun = st.intValue(6);
        ctx.cache.kinds.last().groups.push_back(g);
    }
}

void LoadDepartments(AppContext& ctx) {
    // Relies on ctx.cache.kinds already being loaded, since KindName and SubGroupName below read
    // it. Otherwise the copied names stay empty.
    ctx.cache.departments.clear();
    try {
        Statement st = ctx.books.db().prepare(QStringLiteral(
            "SELECT b.BumonBetu, b.BumonSyukeySyu, b.SubNo, b.HyojiChk, n.SubName, b.Bumonid, "
            "b.BumonName, b.SyoryakuName FROM BumonTable AS b "
            "LEFT JOIN SubNameTable AS n ON n.SubNo=b.SubNo "
            "ORDER BY b.BumonBetu, b.BumonSyukeySyu, b.SubNo, b.SortNo, b.Bumonid"));
        while (st.step()) {
            BumonData_r d;
            d.BumonBetu = st.intValue(0);
            d.BumonSyukeySyu = st.intValue(1);
            d.SubNo = st.intValue(2);
            // true is passed as the fallback, so a department is treated as shown unless the
            // column says otherwise.
            d.HyojiChk = st.boolValue(3, true);
            d.SubName = st.text(4).trimmed();
            d.Bumonid = st.intValue(5);
            d.BumonName = st.text(6);
            d.SyoryakuName = st.text(7);
            d.BumonBunName = KindName(ctx, d.BumonBetu);
            d.BumonSyukeySyuName = SubGroupName(ctx, d.BumonBetu, d.BumonSyukeySyu);
            ctx.cache.departments.push_back(d);
        }
    } catch (const DbError&) {
        // The entries read so far stay.
    }
}

void LoadAccounts(AppContext& ctx) {
    Caches& c = ctx.cache;
    // All three outputs are reset before reading, so a failed load never mixes old and new
    // entries.
    c.OpeningDifference.fill(0);
    c.categories.clear();
    c.accounts.clear();
    try {
        Database& db = ctx.books.db();
        {
            Statement st = db.prepare(
                QStringLiteral("SELECT KamokuBun, KamokuBunName, BunTaisyaku FROM KamokuBunTable "
                               "WHERE Kubun=0 ORDER BY KamokuBun, id_No"));
            while (st.step()) {
                KamokuBunType k;
                k.KamokuBun = st.intValue(0);
                k.KamokuBunName = st.text(1);
                k.BunTaisyaku = st.intValue(2) == 1;
                c.categories.push_back(k);
            }
        }
        QString cols = QStringLiteral("KamokuBun, KamokuSub, KamokuSubName, Kamokuid, KamokuName, "
                                      "Naiyou, Taisyaku, HyoujiChk, KoteiChk, TaxChk");
        // Appends the ten opening-balance columns KisyuKingaku_1 … KisyuKingaku_10, read as
        // columns 10 to 19.
        for (int n = 1; n <= 10; ++n)
            cols += QStringLiteral(", KisyuKingaku_%1").arg(n);
        Statement st = db.prepare(QStringLiteral("SELECT %1 FROM KamokuTable WHERE Kamokuid>0 "
                                                 "AND PASSWORDCHK=0 "
                                                 "ORDER BY KamokuBun, KamokuSub, Kamokuid")
                                      .arg(cols));
        while (st.step()) {
            Kamokudata_Type a;
            a.KamokuBun = st.intValue(0);
            // An account whose category is not cached keeps an empty category name and BunTaisyaku
            // false.
            if (const KamokuBunType* cat = FindCategory(ctx, a.KamokuBun)) {
                a.KamokuBunName = cat->KamokuBunName;
                a.BunTaisyaku = cat->BunTaisyaku;
            }
            a.KamokuSub = st.intValue(1);
            a.KamokuSubName = st.text(2);
            a.Kamokuid = st.intValue(3);
            a.KamokuName = st.text(4);
            a.Naiyou = st.text(5);
            a.Taisyaku = st.intValue(6) == 1;
            a.HyoujiChk = st.intValue(7) == 1;
            a.KoteiChk = st.intValue(8) == 1;
            a.TaxChk = st.boolValue(9, false);
            for (int n = 0; n < 10; ++n)
                a.KisyuKingaku[static_cast<size_t>(n)] = st.int64(10 + n);
            c.accounts.push_back(a);
            // Categories 1 to 5 count as assets and are added; 6 to 9 are subtracted; every other
            // category leaves the differences alone. Example: one category-1 account with
            // KisyuKingaku[0] = 500 and one category-7 account with 200 give OpeningDifference[1]
            // = 300.
            const bool assets = a.KamokuBun >= 1 && a.KamokuBun <= 5;
            const bool claims = a.KamokuBun >= 6 && a.KamokuBun <= 9;
            for (int n = 0; n < 10; ++n) {
                // The index is shifted by one because slot 0 of OpeningDifference is unused, so
                // kind n + 1 lands in slot n + 1.
                qint64& d = c.OpeningDifference[static_cast<size_t>(n + 1)];
                const qint64 v = a.KisyuKingaku[static_cast<size_t>(n)];
                if (assets)
                    d = AddMoney(d, v);
                else if (claims)
                    d = SubMoney(d, v);
            }
        }
    } catch (const MoneyOverflow&) {
        // MoneyOverflow is let through to the caller, while a DbError only ends the loading.
        throw;
    } catch (const DbError&) {
        // The entries read so far stay.
    }
}

// Counts changes of kind number while walking the departments. This equals the number of distinct
// kinds only because LoadDepartments orders rows by kind. An empty cache gives 0.
int KindCount(const AppContext& ctx) {
    int count = 0;
    int previous = 0;
    // first is needed because a first department of kind 0 would otherwise match previous and not
    // be counted.
    bool first = true;
    for (const BumonData_r& d : ctx.cache.departments) {
        if (first || d.BumonBetu != previous)
            ++count;
        previous = d.BumonBetu;
        first = false;
    }
    return count;
}

QString KindName(const AppContext& ctx, int kind) {
    const BumonBunType* k = findKind(ctx, kind);
    return k ? k->BumonBunName : QString();
}

QString SubGroupName(const AppContext& ctx, int kind, int subGroup) {
    const BumonSyukeySyuType* g = findSubGroup(ctx, kind, subGroup);
    return g ? g->BumonSyukeySyuName : QString();
}

int SubGroupKubun(const AppContext& ctx, int kind, int subGroup) {
    const BumonSyukeySyuType* g = findSubGroup(ctx, kind, subGroup);
    return g ? g->kubun : 0;
}

const CurrentDepartment& DepartmentById(AppContext& ctx, int id) {
    CurrentDepartment& cur = ctx.cache.currentDepartment;
    // The shared record is cleared on every call, so a reference kept from an earlier call now
    // shows this call's result.
    cur = CurrentDepartment();
    if (id == 0)
        return cur;
    // The first department with the id wins. An id that is not cached leaves the cleared record.
    for (const BumonData_r& d : ctx.cache.departments) {
        if (d.Bumonid != id)
            continue;
        cur.BumonBetu = d.BumonBetu;
        cur.BumonBunName = d.BumonBunName;
        cur.SubNo = d.SubNo;
        cur.SubName = d.SubName;
        cur.BumonName = d.BumonName;
        break;
    }
    return cur;
}

const CurrentAccount& AccountById(AppContext& ctx, int id) {
    CurrentAccount& cur = ctx.cache.currentAccount;
    // Same shared-record rule as DepartmentById; FindAccount already rejects ids of 0 or below.
    cur = CurrentAccount();
    if (const Kamokudata_Type* a = FindAccount(ctx, id)) {
        cur.KamokuBun = a->KamokuBun;
        cur.KamokuBunName = a->KamokuBunName;
        cur.KamokuSub = a->KamokuSub;
        cur.KamokuSubName = a->KamokuSubName;
        cur.KamokuName = a->KamokuName;
        cur.Taisyaku = a->Taisyaku;
        cur.HyoujiChk = a->HyoujiChk;
        cur.KoteiChk = a->KoteiChk;
    }
    return cur;
}

// Returns the position in load order. Both the first account and an unknown id give 0.
int AccountIndex(const AppContext& ctx, int id) {
    const QVector<Kamokudata_Type>& list = ctx.cache.accounts;
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).Kamokuid == id)
            return i;
    return 0;
}

bool AccountDebitNatured(const AppContext& ctx, int id) {
    const Kamokudata_Type* a = FindAccount(ctx, id);
    return a && a->Taisyaku;
}

QString AccountName(const AppContext& ctx, int id) {
    const Kamokudata_Type* a = FindAccount(ctx, id);
    return a ? a->KamokuName : QString();
}

const Kamokudata_Type* FindAccount(const AppContext& ctx, int id) {
    if (id <= 0)
        return nullptr;
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (a.Kamokuid == id)
            return &a;
    return nullptr;
}

const KamokuBunType* FindCategory(const AppContext& ctx, int category) {
    for (const KamokuBunType& c : ctx.cache.categories)
        if (c.KamokuBun == category)
            return &c;
    return nullptr;
}

QString CategoryName(const AppContext& ctx, int category) {
    const KamokuBunType* c = FindCategory(ctx, category);
    return c ? c->KamokuBunName : QString();
}

// Cache order is category, sub-category, id, so this is the account with the smallest sub-category
// and id in the category.
QString FirstAccountName(const AppContext& ctx, int category) {
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (a.KamokuBun == category)
            return a.KamokuName;
    return QString();
}

qint64 OpeningBalance(const AppContext& ctx, int id, int kind) {
    const Kamokudata_Type* a = FindAccount(ctx, id);
    return a ? opening(*a, kind) : 0;
}

// The scan keeps overwriting last, so the final account of the category in cache order is the one
// used.
qint64 CategoryOpeningBalance(const AppContext& ctx, int category, int kind) {
    const Kamokudata_Type* last = nullptr;
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (a.KamokuBun == category)
            last = &a;
    return last ? opening(*last, kind) : 0;
}

qint64 BalanceAt(AppContext& ctx, int date, int accountId, int kind) {
    const qint64 base = OpeningBalance(ctx, accountId, kind);
    const int start = ctx.Seti.PeriodStart;
    // On the period start no rows can lie before the date, so the opening balance is returned
    // without querying.
    if (date == start)
        return base;
    Database& db = ctx.books.db();
    // Two queries, debit side then credit side, over [PeriodStart, date).
    const qint64 debit = sideTotal(db, QStringLiteral("Kari"), accountId, start, date, kind);
    const qint64 credit = sideTotal(db, QStringLiteral("Kasi"), accountId, start, date, kind);
    // Example: opening 1000, debits 300, credits 100. A debit-natured account gives 1000 + 300 −
    // 100 = 1200; a credit-natured one gives 1000 + 100 − 300 = 800.
    if (AccountDebitNatured(ctx, accountId))
        return SubMoney(AddMoney(base, debit), credit);
    return SubMoney(AddMoney(base, credit), debit);
}

QVector<TreeNode> FillDepartmentTree(const AppContext& ctx, int mode) {
    QVector<TreeNode> nodes;
    // KindCount looks at all departments, hidden ones included.
    if (mode == 1 && KindCount(ctx) > 1)
        nodes.push_back({QStringLiteral("全部門"), 99, -1, false});
    int kindNode = -1;
    int subNode = -1;
    int groupNode = -1;
    int kind = 0;
    int sub = 0;
    int group = 0;
    // One pass over the departments in load order. A new kind, sub-group or group node is opened
    // whenever that level's number changes, and parents are the indices of the nodes just pushed.
    for (const BumonData_r& d : ctx.cache.departments) {
        // Hidden departments are skipped before any node is made, so in mode > 0 a kind or
        // sub-group whose departments are all hidden gets no node.
        if (mode > 0 && !d.HyojiChk)
            continue;
        if (kindNode < 0 || d.BumonBetu != kind) {
            kind = d.BumonBetu;
            nodes.push_back({d.BumonBunName, kind, -1, true});
            kindNode = static_cast<int>(nodes.size()) - 1;
            // Resetting subNode forces a new sub-group node under each new kind, even when the
            // sub-group number repeats.
            subNode = -1;
        }
        if (subNode < 0 || d.BumonSyukeySyu != sub) {
            sub = d.BumonSyukeySyu;
            nodes.push_back({d.BumonSyukeySyuName, 10 + sub, kindNode, false});
            subNode = static_cast<int>(nodes.size()) - 1;
            // Likewise a new sub-group forces a new group node even for the same SubNo.
            groupNode = -1;
        }
        int parent = subNode;
        // Departments with SubNo 0 hang directly under their sub-group node.
        if (d.SubNo > 0) {
            if (groupNode < 0 || d.SubNo != group) {
                group = d.SubNo;
                nodes.push_back({d.SubName, 100 + group, subNode, false});
                groupNode = static_cast<int>(nodes.size()) - 1;
            }
            parent = groupNode;
        }
        nodes.push_back({d.BumonName, 1000 + d.Bumonid, parent, false});
    }
    return nodes;
}

QVector<TreeNode> FillAccountTree(const AppContext& ctx, int mode) {
    QVector<TreeNode> nodes;
    // Maps each category number to the index of its node, so accounts find their parent whether
    // the node was made up front or on first use.
    QHash<int, int> categoryNode;
    if (mode == 0) {
        for (const KamokuBunType& c : ctx.cache.categories) {
            // The same category number appearing twice in the cache still gets only one node.
            if (categoryNode.contains(c.KamokuBun))
                continue;
            nodes.push_back({c.KamokuBunName, c.KamokuBun, -1, true});
            categoryNode.insert(c.KamokuBun, static_cast<int>(nodes.size()) - 1);
        }
    }
    int subNode = -1;
    int subCategory = 0;
    int sub = 0;
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        if (mode > 0 && !a.HyoujiChk)
            continue;
        // In mode > 0 a category node is made only when its first shown account arrives. Its name
        // is taken from the account, so an account without a cached category gets an empty name.
        if (!categoryNode.contains(a.KamokuBun)) {
            nodes.push_back({a.KamokuBunName, a.KamokuBun, -1, true});
            categoryNode.insert(a.KamokuBun, static_cast<int>(nodes.size()) - 1);
        }
        const int catNode = categoryNode.value(a.KamokuBun);
        int parent = catNode;
        // Accounts with KamokuSub 0 hang directly under their category node.
        if (a.KamokuSub != 0) {
            // The category is compared too, so the same KamokuSub number in the next category
            // starts a new sub-group node.
            if (subNode < 0 || a.KamokuSub != sub || a.KamokuBun != subCategory) {
                sub = a.KamokuSub;
                subCategory = a.KamokuBun;
                nodes.push_back({a.KamokuSubName, 100 + sub, catNode, false});
                subNode = static_cast<int>(nodes.size()) - 1;
            }
            parent = subNode;
        }
        nodes.push_back({a.KamokuName, 1000 + a.Kamokuid, parent, false});
    }
    return nodes;
}

DepartmentTabSet DepartmentTabs(const AppContext& ctx, int page, bool withAll) {
    DepartmentTabSet set;
    const int kinds = static_cast<int>(ctx.cache.kinds.size());
    bool unified = false;
    const int period = ctx.Seti.CurrentPeriod;
    // CurrentPeriod is 1-based into Periods. Out of range it counts as not unified.
    if (period >= 1 && period <= ctx.Periods.size())
        unified = ctx.Periods.at(period - 1).UnifiedBalanceSheet;
    // Tabs are hidden when there is at most one kind, or on page 1 when the current period uses a
    // unified balance sheet.
    if (kinds <= 1 || (page == 1 && unified))
        return set;
    set.visible = true;
    if (withAll) {
        set.tabs << QStringLiteral("全部門");
        set.firstKind = 99;
    }
    for (const BumonBunType& k : ctx.cache.kinds)
        set.tabs << k.BumonBunName;
    return set;
}

} // namespace sora
