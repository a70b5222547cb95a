/*
 * Builds the account grid and the category list from the categories and accounts cached in ctx,
 * and runs the edits behind the grid's pop-up commands and check boxes. AccountGridRows turns the
 * two cached lists into rows. AccountGridSpans merges their category and sub-group cells.
 * KamokuPopUpSet decides which commands a cell offers. RunAccountCommand and ToggleAccountCell
 * accept only what that menu or column offers and ask for names through the NameAsker; the add,
 * rename, delete and flag operations then check their input, report refusals through
 * ctx.prompter(), write inside a Transaction and call LoadAccounts before the grid is rebuilt.
 * AccountRowOf and the node/cell mappers find cells again in the rebuilt rows.
 */
#include "settings/core/accounts_edit.h"

#include "books/core/activity_lines.h"
#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/schema.h"
#include "books/core/textfile.h"
#include "books/core/textutil.h"

namespace sora {

namespace {

// kConfirm titles every message box and the debit-change question; kDeleteConfirm titles only the
// delete question.
const QString kConfirm = QStringLiteral("確認");
const QString kDeleteConfirm = QStringLiteral("削除確認");

// These labels appear in nameUsable's empty-name message and are also sent to the NameAsker as
// field labels; kAddGroup joins two of them with a comma into one labels list.
const QString kCategoryLabel = QStringLiteral("科目分類名");
const QString kGroupLabel = QStringLiteral("科目サブ名");
const QString kNameLabel = QStringLiteral("科目名");

// Every refusal in this file goes through here as a plain message, and the caller returns false or
// 0 right after.
void say(AppContext& ctx, const QString& text) {
    ctx.prompter().message(text, kConfirm);
}

// Refuses an edit of books that may not be changed.
bool editableOrSay(AppContext& ctx) {
    if (ChartEditable(ctx))
        return true;
    say(ctx, QStringLiteral("編集不可となっています"));
    return false;
}

// Returns null after saying which id is missing, so callers only test the pointer.
const Kamokudata_Type* accountOrSay(AppContext& ctx, int id) {
    const Kamokudata_Type* a = FindAccount(ctx, id);
    if (!a)
        say(ctx, QStringLiteral("科目id %1 の科目はありません").arg(id));
    return a;
}

// Same pattern as accountOrSay, for a category number.
const KamokuBunType* categoryOrSay(AppContext& ctx, int category) {
    const KamokuBunType* c = FindCategory(ctx, category);
    if (!c)
        say(ctx, QStringLiteral("科目分類 %1 はありません").arg(category));
    return c;
}

// A name typed for a column: not empty, Shift-JIS characters only, no longer than the column.
bool nameUsable(AppContext& ctx, const QString& name, const QString& table, const QString& column,
                const QString& label) {
    // Whitespace-only input is refused here with the label's own message before the width check
    // runs; the name itself is passed on untrimmed, so callers store it as typed.
    if (name.trimmed().isEmpty()) {
        say(ctx, QStringLiteral("%1を入力してください").arg(label));
        return false;
    }
    // An empty result means the name fits the width of that table's column; any other text is the
    // message to show.
    const QString problem = TextInputProblem(name, TextWidth(table, column), label);
    if (!problem.isEmpty()) {
        say(ctx, problem);
        return false;
    }
    return true;
}

// The name of a sub-group of a category; empty when the category has no such sub-group.
QString groupNameIn(const AppContext& ctx, int category, int group, bool* found = nullptr) {
    // The first account with both numbers supplies the name; the found flag separates a missing
    // sub-group from one whose name is empty.
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        if (a.KamokuBun == category && a.KamokuSub == group) {
            if (found)
                *found = true;
            return a.KamokuSubName;
        }
    }
    if (found)
        *found = false;
    return QString();
}

// Shorthand for the books' database, used by every write below.
Database& db(AppContext& ctx) {
    return ctx.books.db();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The grid

const QStringList& AccountGridHeaders() {
    // Thirteen headers, one for each column index 0 to 12, so the AccountColumn values and
    // kAccountGridColumns must stay in step with this list.
    static const QStringList h = QStringLiteral("科目分類,科目SUB,科目名,貸借,表示,Tax1,Tax2,Tax3,"
                                                "Bun,Sub,科目id,固定ﾁｪｯｸ,科目分類貸借")
                                     .split(QLatin1Char(','));
    return h;
}

const QVector<int>& AccountGridWidths() {
    // Width 0 hides columns 5 to 12, which leaves only the category, sub-group, name, debit and
    // shown columns visible.
    static const QVector<int> w{100, 100, 120, 50, 50, 0, 0, 0, 0, 0, 0, 0, 0};
    return w;
}

// The four check-box columns are 3, 4, 11 and 12. text() returns an empty string for each of them,
// and checked() gives their state.
bool AccountGridCheckColumn(int column) {
    return column == kAccDebit || column == kAccShown || column == kAccFixed ||
           column == kAccCategoryDebit;
}

// A row with id 0 stands for a category without accounts. It shows only the category name and
// number, so its sub-group, name, sub-group number and id cells stay blank.
QString AccountGridRow::text(int column) const {
    switch (column) {
    case kAccCategory:
        return categoryName;
    case kAccCategoryNo:
        return QString::number(category);
    case kAccGroup:
        return id > 0 ? groupName : QString();
    case kAccName:
        return id > 0 ? name : QString();
    case kAccGroupNo:
        return id > 0 ? QString::number(group) : QString();
    case kAccId:
        return id > 0 ? QString::number(id) : QString();
    default:
        return QString();
    }
}

// The category's debit flag is reported on every row; the account flags are reported only on rows
// that hold an account.
bool AccountGridRow::checked(int column) const {
    switch (column) {
    case kAccDebit:
        return id > 0 && debit;
    case kAccShown:
        return id > 0 && shown;
    case kAccFixed:
        return id > 0 && fixed;
    case kAccCategoryDebit:
        return categoryDebit;
    default:
        return false;
    }
}

QVector<AccountGridRow> AccountGridRows(const AppContext& ctx) {
    QVector<AccountGridRow> rows;
    const QVector<Kamokudata_Type>& accounts = ctx.cache.accounts;
    // One index shared across all categories makes this a single pass over both lists, so accounts
    // whose category is absent from the category list never get a row. Example: categories 1, 2, 3
    // and accounts of categories 1, 1, 3 give the rows 1(a), 1(b), 2(empty), 3(c).
    qsizetype next = 0;
    for (const KamokuBunType& c : ctx.cache.categories) {
        // base carries only the category fields. Each account row copies it, and when the category
        // has no account, base is pushed alone as its id-0 row.
        AccountGridRow base;
        base.category = c.KamokuBun;
        base.categoryName = c.KamokuBunName;
        base.categoryDebit = c.BunTaisyaku;
        // Accounts come ordered by category: skip those of lower categories, stop at a higher one.
        while (next < accounts.size() && accounts[next].KamokuBun < c.KamokuBun)
            ++next;
        bool any = false;
        while (next < accounts.size() && accounts[next].KamokuBun == c.KamokuBun) {
            const Kamokudata_Type& a = accounts[next++];
            AccountGridRow r = base;
            r.group = a.KamokuSub;
            r.groupName = a.KamokuSubName;
            r.id = a.Kamokuid;
            r.name = a.KamokuName;
            r.debit = a.Taisyaku;
            r.shown = a.HyoujiChk;
            r.fixed = a.KoteiChk;
            rows.push_back(r);
            any = true;
        }
        if (!any)
            rows.push_back(base);
    }
    return rows;
}

// Turns runs of equal neighbouring rows into spans of start row, column and length; a run of one
// row makes no span.
QVector<GridSpan> AccountGridSpans(const QVector<AccountGridRow>& rows) {
    QVector<GridSpan> spans;
    auto run = [&](int column, auto same) {
        int start = 0;
        // r runs one past the end so that the last run is flushed at r == rows.size(). Example:
        // categories 1,1,2,3,3,3 give the spans (0,col,2) and (3,col,3), and row 2 alone makes
        // none. An empty list makes no span.
        for (int r = 1; r <= rows.size(); ++r) {
            if (r < rows.size() && same(rows[start], rows[r]))
                continue;
            if (r - start > 1)
                spans.push_back({start, column, r - start});
            start = r;
        }
    };
    run(kAccCategory,
        [](const AccountGridRow& a, const AccountGridRow& b) { return a.category == b.category; });
    // Only account rows with a non-zero sub-group merge, and only within one category, so accounts
    // without a sub-group and empty category rows keep their own cell.
    run(kAccGroup, [](const AccountGridRow& a, const AccountGridRow& b) {
        return a.id > 0 && b.id > 0 && a.group != 0 && a.category == b.category &&
               a.group == b.group;
    });
    return spans;
}

// ---------------------------------------------------------------------------------------------
// Pop-up entries

bool CategoryTakesAccounts(int category) {
    // Categories 1 to 8, 10, 11 and 14 to 17 take a new sub-group or an account without a
    // sub-group.
    return (category >= 1 && category <= 8) || category == 10 || category == 11 ||
           (category >= 14 && category <= 17);
}

// This set is wider than CategoryTakesAccounts: every category from 14 up accepts an account in an
// existing sub-group. Example: category 18 refuses a new sub-group but accepts an account in one
// that exists.
bool CategoryGroupsTakeAccounts(int category) {
    return (category >= 1 && category <= 8) || category == 10 || category == 11 || category >= 14;
}

// DeleteAccount refuses these same numbers, and KamokuPopUpSet gives them no delete entry.
bool CategoryKeepsAccounts(int category) {
    return category == 9 || category == 12 || category == 13 || category == 18;
}

// Both the DataEditable setting and writable books are needed. RunAccountCommand and
// ToggleAccountCell test this silently; the operations test it through editableOrSay.
bool ChartEditable(const AppContext& ctx) {
    return ctx.Seti.DataEditable && !ctx.books.isReadOnly();
}

// The tags returned here decide what RunAccountCommand accepts, so removing an entry also disables
// its command. The name branch covers every column from kAccName on, hidden ones included, but
// only on account rows.
QVector<PopUpEntry> KamokuPopUpSet(const AccountGridRow& row, int column) {
    QVector<PopUpEntry> e;
    if (column == kAccCategory) {
        e.push_back({kRenameCategory, QStringLiteral("科目分類名訂正")});
        if (CategoryTakesAccounts(row.category)) {
            e.push_back({kAddGroup, QStringLiteral("科目サブと科目を追加")});
            e.push_back({kAddAccount, QStringLiteral("科目追加")});
        }
    } else if (column == kAccGroup) {
        if (row.id > 0 && row.group != 0) {
            e.push_back({kRenameGroup, QStringLiteral("科目サブ名訂正")});
            if (CategoryGroupsTakeAccounts(row.category))
                e.push_back({kAddToGroup, QStringLiteral("科目追加")});
        }
    } else if (column >= kAccName && row.id > 0) {
        e.push_back({kRenameAccount, QStringLiteral("科目名訂正")});
        // Delete is hidden for fixed accounts and for categories that keep their accounts,
        // matching two of DeleteAccount's refusals; the opening-balance and journal checks run
        // only when the command runs.
        if (!CategoryKeepsAccounts(row.category) && !row.fixed)
            e.push_back({kDeleteAccount, QStringLiteral("科目削除")});
    }
    return e;
}

// ---------------------------------------------------------------------------------------------
// Operations

bool SetAccountDebit(AppContext& ctx, int id, bool debit) {
    if (!editableOrSay(ctx))
        return false;
    const Kamokudata_Type* a = accountOrSay(ctx, id);
    if (!a)
        return false;
    // An unchanged flag returns false before the question is asked, so no transaction is opened.
    if (a->Taisyaku == debit)
        return false;
    // The default answer is No, and anything but Yes leaves the flag as it is.
    if (ctx.prompter().askWithDefault(QStringLiteral("貸借の変更をしますか"), kConfirm,
                                      Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;
    {
        Transaction tx(db(ctx), tables::Kamoku, tables::Kamoku);
        // Only rows with PASSWORDCHK=0 are updated.
        db(ctx).exec(QStringLiteral(
                         "UPDATE KamokuTable SET Taisyaku=?1 WHERE Kamokuid=?2 AND PASSWORDCHK=0"),
                     {debit ? 1 : 0, id});
        tx.commit();
    }
    // Reloads the caches so that later lookups and the rebuilt grid see the new flag.
    LoadAccounts(ctx);
    return true;
}

bool SetAccountShown(AppContext& ctx, int id, bool shown) {
    if (!editableOrSay(ctx))
        return false;
    const Kamokudata_Type* a = accountOrSay(ctx, id);
    if (!a)
        return false;
    // Unlike the debit flag, the shown flag changes without a question.
    if (a->HyoujiChk == shown)
        return false;
    {
        Transaction tx(db(ctx), tables::Kamoku, tables::Kamoku);
        db(ctx).exec(QStringLiteral(
                         "UPDATE KamokuTable SET HyoujiChk=?1 WHERE Kamokuid=?2 AND PASSWORDCHK=0"),
                     {shown ? 1 : 0, id});
        tx.commit();
    }
    LoadAccounts(ctx);
    return true;
}

bool SetAccountActivityLine(AppContext& ctx, int id, const ActivityLine& line) {
    if (!editableOrSay(ctx) || !accountOrSay(ctx, id))
        return false;
    // A section outside 0 to kActivitySectionCount-1 is refused without a message.
    if (line.section < 0 || line.section >= kActivitySectionCount)
        return false;
    // The limit of 30 matches the message's 15 full-width characters; the caption is trimmed
    // before it is measured.
    if (Cp932Length(line.caption.trimmed()) > 30) {
        ctx.prompter().message(QStringLiteral("表示名は全角15文字までで入力してください"),
                               QStringLiteral("確認"));
        return false;
    }
    // The stored line is compared with the trimmed caption, so an edit that only adds surrounding
    // spaces counts as no change.
    if (LoadActivityLines(ctx).value(id) ==
        ActivityLine{line.section, line.caption.trimmed(), line.restricted})
        return false;
    // SetActivityLine writes inside this transaction; the account caches are not reloaded by this
    // function.
    Transaction tx(db(ctx), tables::Kamoku, tables::Kamoku);
    SetActivityLine(ctx, id, line);
    tx.commit();
    return true;
}

int AddAccount(AppContext& ctx, const NewAccount& in) {
    if (!editableOrSay(ctx))
        return 0;
    const KamokuBunType* cat = categoryOrSay(ctx, in.category);
    if (!cat)
        return 0;
    QString groupName;
    // Group 0 and kNewGroup both need a category that takes accounts. Only kNewGroup needs a
    // sub-group name, so an account without a sub-group gets an empty KamokuSubName.
    if (in.group == NewAccount::kNewGroup || in.group == 0) {
        if (!CategoryTakesAccounts(in.category)) {
            say(ctx,
                QStringLiteral("科目分類「%1」には科目を追加できません").arg(cat->KamokuBunName));
            return 0;
        }
        if (in.group == NewAccount::kNewGroup) {
            if (!nameUsable(ctx, in.groupName, tables::Kamoku, QStringLiteral("KamokuSubName"),
                            kGroupLabel))
                return 0;
            groupName = in.groupName;
        }
    } else {
        // An existing sub-group must be found among the category's cached accounts, and its name
        // is copied into the new row. A negative number other than kNewGroup is refused here as
        // well.
        bool found = false;
        groupName = groupNameIn(ctx, in.category, in.group, &found);
        if (!found || in.group < 0) {
            say(ctx, QStringLiteral("科目分類「%1」に科目サブ %2 はありません")
                         .arg(cat->KamokuBunName)
                         .arg(in.group));
            return 0;
        }
        if (!CategoryGroupsTakeAccounts(in.category)) {
            say(ctx,
                QStringLiteral("科目分類「%1」には科目を追加できません").arg(cat->KamokuBunName));
            return 0;
        }
    }
    // The account name is checked after the sub-group, so a bad sub-group is reported first.
    if (!nameUsable(ctx, in.name, tables::Kamoku, QStringLiteral("KamokuName"), kNameLabel))
        return 0;

    int id = 0;
    {
        Transaction tx(db(ctx), tables::Kamoku, tables::Kamoku);
        // The numbers are taken inside the transaction. A new sub-group gets the highest KamokuSub
        // of the whole table plus one, not the highest of the category: if 42 is the highest
        // anywhere, the new one is 43. The id is likewise the highest Kamokuid plus one.
        int group = in.group;
        if (group == NewAccount::kNewGroup)
            group = static_cast<int>(
                        ctx.books.MaxColumnValue(tables::Kamoku, QStringLiteral("KamokuSub"))) +
                    1;
        id =
            static_cast<int>(ctx.books.MaxColumnValue(tables::Kamoku, QStringLiteral("Kamokuid"))) +
            1;
        // The new row is shown (HyoujiChk 1) and not fixed, with SortNo 0 and the category's debit
        // nature.
        db(ctx).exec(QStringLiteral("INSERT INTO KamokuTable (KamokuBun, KamokuSub, Kamokuid, "
                                    "SortNo, KamokuSubName, KamokuName, Taisyaku, HyoujiChk, "
                                    "KoteiChk, PASSWORDCHK) VALUES (?1, ?2, ?3, 0, ?4, ?5, ?6, 1, "
                                    "0, 0)"),
                     {in.category, group, id, groupName, in.name, cat->BunTaisyaku ? 1 : 0});
        tx.commit();
    }
    LoadAccounts(ctx);
    return id;
}

bool RenameCategory(AppContext& ctx, int category, const QString& name) {
    if (!editableOrSay(ctx))
        return false;
    if (!categoryOrSay(ctx, category))
        return false;
    // The width is checked against KamokuBunName of the category table, not against a column of
    // the account table.
    if (!nameUsable(ctx, name, tables::KamokuBun, QStringLiteral("KamokuBunName"), kCategoryLabel))
        return false;
    {
        Transaction tx(db(ctx), tables::KamokuBun, tables::KamokuBun);
        db(ctx).exec(
            QStringLiteral("UPDATE KamokuBunTable SET KamokuBunName=?1 WHERE KamokuBun=?2"),
            {name, category});
        tx.commit();
    }
    LoadAccounts(ctx);
    return true;
}

bool RenameGroup(AppContext& ctx, int group, const QString& name) {
    if (!editableOrSay(ctx))
        return false;
    bool found = false;
    // An account in any category with that number counts. Numbers 0 and below are never found, so
    // accounts without a sub-group cannot be renamed this way.
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        found = found || (group > 0 && a.KamokuSub == group);
    if (!found) {
        say(ctx, QStringLiteral("科目サブ %1 はありません").arg(group));
        return false;
    }
    if (!nameUsable(ctx, name, tables::Kamoku, QStringLiteral("KamokuSubName"), kGroupLabel))
        return false;
    {
        Transaction tx(db(ctx), tables::Kamoku, tables::Kamoku);
        // Every account carrying the number is updated across all categories, which keeps every
        // copy of the sub-group name equal.
        db(ctx).exec(QStringLiteral("UPDATE KamokuTable SET KamokuSubName=?1 "
                                    "WHERE KamokuSub=?2 AND PASSWORDCHK=0"),
                     {name, group});
        tx.commit();
    }
    LoadAccounts(ctx);
    return true;
}

bool RenameAccount(AppContext& ctx, int id, const QString& name) {
    if (!editableOrSay(ctx))
        return false;
    if (!accountOrSay(ctx, id))
        return false;
    if (!nameUsable(ctx, name, tables::Kamoku, QStringLiteral("KamokuName"), kNameLabel))
        return false;
    {
        Transaction tx(db(ctx), tables::Kamoku, tables::Kamoku);
        db(ctx).exec(
            QStringLiteral(
                "UPDATE KamokuTable SET KamokuName=?1 WHERE Kamokuid=?2 AND PASSWORDCHK=0"),
            {name, id});
        tx.commit();
    }
    LoadAccounts(ctx);
    return true;
}

bool DeleteAccount(AppContext& ctx, int id) {
    if (!editableOrSay(ctx))
        return false;
    const Kamokudata_Type* a = accountOrSay(ctx, id);
    if (!a)
        return false;
    // The name is copied for the question, which is built only after all the checks pass.
    const QString name = a->KamokuName;
    if (a->KoteiChk) {
        say(ctx, QStringLiteral("この科目は固定チェックがありますので、削除できません"));
        return false;
    }
    if (CategoryKeepsAccounts(a->KamokuBun)) {
        say(ctx, QStringLiteral("科目分類「%1」の科目は削除できません").arg(a->KamokuBunName));
        return false;
    }
    // Deleting an account with an opening balance would drop the balance from the books unseen.
    for (qint64 v : a->KisyuKingaku) {
        if (v != 0) {
            say(ctx, QStringLiteral("この科目は期首金額がありますので、削除できません"));
            return false;
        }
    }
    // Tests for at least one journal row that uses the account on either side (Kariid or Kasiid),
    // either live (DelChk 0) or in the trash (DelChk 1).
    auto rowsWith = [&](bool trashed) {
        return ctx.books.QueryCount(
                   QStringLiteral("SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND DelChk=?1 AND "
                                  "(Kariid=?2 OR Kasiid=?2) LIMIT 1"),
                   {trashed ? 1 : 0, id}) > 0;
    };
    // Live rows block deletion outright; only trashed rows can be removed along with the account.
    if (rowsWith(false)) {
        say(ctx, QStringLiteral("この科目は仕訳にデータがありますので、削除できません"));
        return false;
    }
    const bool trashed = rowsWith(true);
    const QString question =
        trashed ? QStringLiteral("ゴミ箱のデータを削除してから、科目 %1を削除しますか").arg(name)
                : QStringLiteral("科目 %1を削除しますか").arg(name);
    if (ctx.prompter().askWithDefault(question, kDeleteConfirm, Buttons::YesNo, Answer::No) !=
        Answer::Yes)
        return false;
    {
        // The trashed rows are deleted first, then the account, both in one transaction.
        Transaction tx(db(ctx));
        if (trashed)
            db(ctx).exec(QStringLiteral("DELETE FROM SiwakeTable WHERE PASSWORDCHK=0 AND DelChk=1 "
                                        "AND (Kariid=?1 OR Kasiid=?1)"),
                         {id});
        db(ctx).exec(QStringLiteral("DELETE FROM KamokuTable WHERE Kamokuid=?1 AND PASSWORDCHK=0"),
                     {id});
        tx.commit();
    }
    LoadAccounts(ctx);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commands of the grid

int AccountRowOf(const QVector<AccountGridRow>& rows, const AccountCellKey& key) {
    // The lookups run from most to least precise: account id, then the first account row of the
    // category's sub-group, then the category's first row. Example: a key for a vanished account
    // with group 0 falls through to its category's row.
    if (key.id > 0)
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].id == key.id)
                return r;
    if (key.group > 0)
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].category == key.category && rows[r].group == key.group && rows[r].id > 0)
                return r;
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].category == key.category)
            return r;
    return -1;
}

bool RunAccountCommand(AppContext& ctx, const AccountGridRow& row, int column, int tag,
                       const NameAsker& ask, AccountCellKey* after) {
    // Editability is tested silently here; the operations say their own refusals only after this
    // check.
    if (!ChartEditable(ctx))
        return false;
    bool offered = false;
    // The tag must be one that this cell's pop-up would offer, so a tag that does not belong to
    // the cell does nothing.
    for (const PopUpEntry& e : KamokuPopUpSet(row, column))
        offered = offered || e.tag == tag;
    if (!offered)
        return false;
    AccountCellKey key{row.category, row.group, row.id, column};
    bool changed = false;
    // Without an asker every answer is empty, which each branch treats as a cancel.
    auto answer = [&](const QString& labels, const QString& text, bool add) {
        return ask ? ask(NameRequest{labels, text, add}) : QString();
    };
    switch (tag) {
    case kRenameCategory: {
        const QString name = answer(kCategoryLabel, row.categoryName, false);
        // A cancelled or unchanged name returns false without touching the books; the other rename
        // branches do the same.
        if (name.isEmpty() || name == row.categoryName)
            return false;
        changed = RenameCategory(ctx, row.category, name);
        key = {row.category, 0, 0, kAccCategory};
        break;
    }
    case kAddGroup: {
        // The two fields come back joined by a comma and are split at every comma. Fewer than two
        // values cancels, and values past the second are ignored. Example: "Rent,Office" gives the
        // sub-group Rent and the account Office.
        const QStringList values =
            answer(kGroupLabel + QLatin1Char(',') + kNameLabel, QString(), true)
                .split(QLatin1Char(','));
        if (values.size() < 2)
            return false;
        NewAccount n{row.category, NewAccount::kNewGroup, values.at(0), values.at(1)};
        const int id = AddAccount(ctx, n);
        changed = id > 0;
        // Group 0 in the key is enough, because AccountRowOf finds the new account by its id
        // first.
        key = {row.category, 0, id, kAccName};
        break;
    }
    case kAddAccount:
    case kAddToGroup: {
        const QString name = answer(kNameLabel, QString(), true);
        if (name.isEmpty())
            return false;
        // kAddAccount passes group 0, making an account without a sub-group; kAddToGroup reuses
        // the row's sub-group.
        const int group = tag == kAddToGroup ? row.group : 0;
        const int id = AddAccount(ctx, NewAccount{row.category, group, QString(), name});
        changed = id > 0;
        key = {row.category, group, id, kAccName};
        break;
    }
    case kRenameGroup: {
        const QString name = answer(kGroupLabel, row.groupName, false);
        if (name.isEmpty() || name == row.groupName)
            return false;
        // Both renames keep the row's own cell as the key set before the switch.
        changed = RenameGroup(ctx, row.group, name);
        break;
    }
    case kRenameAccount: {
        const QString name = answer(kNameLabel, row.name, false);
        if (name.isEmpty() || name == row.name)
            return false;
        changed = RenameAccount(ctx, row.id, name);
        break;
    }
    case kDeleteAccount: {
        // The neighbour in the category takes the selection: the account above, else below.
        int neighbour = 0;
        int neighbourGroup = 0;
        const QVector<Kamokudata_Type>& accounts = ctx.cache.accounts;
        // The neighbour is read from the caches before DeleteAccount reloads them. Only the
        // adjacent entries in cache order are tried, and only if they share the row's category.
        // Example: with ids 7, 9, 12 in that order, where 7 is in another category, deleting 9
        // selects 12.
        for (int i = 0; i < accounts.size(); ++i) {
            if (accounts[i].Kamokuid != row.id)
                continue;
            for (int j : {i - 1, i + 1}) {
                if (j >= 0 && j < accounts.size() && accounts[j].KamokuBun == row.category) {
                    neighbour = accounts[j].Kamokuid;
                    neighbourGroup = accounts[j].KamokuSub;
                    break;
                }
            }
            break;
        }
        // If the deletion is refused or declined, changed is false and `after` is left alone.
        changed = DeleteAccount(ctx, row.id);
        key = neighbour > 0 ? AccountCellKey{row.category, neighbourGroup, neighbour, kAccName}
                            : AccountCellKey{row.category, 0, 0, kAccCategory};
        break;
    }
    default:
        return false;
    }
    // `after` is written only when the books changed.
    if (changed && after)
        *after = key;
    return changed;
}

bool ToggleAccountCell(AppContext& ctx, const AccountGridRow& row, int column) {
    // Only the debit and shown columns toggle. The fixed and category-debit boxes, and rows
    // without an account, return false.
    if (!ChartEditable(ctx) || row.id <= 0)
        return false;
    if (column == kAccDebit)
        return SetAccountDebit(ctx, row.id, !row.debit);
    if (column == kAccShown)
        return SetAccountShown(ctx, row.id, !row.shown);
    return false;
}

GridCell AccountCellOfNode(const QVector<AccountGridRow>& rows, int image) {
    for (int r = 0; r < rows.size(); ++r) {
        const AccountGridRow& row = rows[r];
        // Image codes: above 1000 an account id plus 1000, 101 to 999 a sub-group number plus 100,
        // and 1 to 99 a category. Example: 1005 is account 5, 103 is the first row of sub-group 3
        // in any category, and 7 is category 7. The codes 100 and 1000 match nothing.
        if (image > 1000 && row.id == image - 1000)
            return {r, kAccName};
        if (image > 100 && image < 1000 && row.id > 0 && row.group == image - 100)
            return {r, kAccGroup};
        if (image > 0 && image < 100 && row.category == image)
            return {r, kAccCategory};
    }
    return {};
}

int AccountNodeOfCell(const QVector<AccountGridRow>& rows, int row, int column) {
    if (row < 0 || row >= rows.size())
        return 0;
    const AccountGridRow& r = rows[row];
    if (column == kAccCategory)
        return r.category;
    // Columns 2 to 4 of an account row map to 1000 plus the id. The sub-group column and the cells
    // of empty category rows give 0, which leaves the tree's selection where it is.
    if (column >= kAccName && column <= kAccShown && r.id > 0)
        return 1000 + r.id;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Categories

QString CategoryRow::side() const {
    return debit ? QStringLiteral("借方") : QStringLiteral("貸方");
}

const QStringList& CategoryGridHeaders() {
    static const QStringList h{QStringLiteral("id"), QStringLiteral("科目分類名"),
                               QStringLiteral("貸借")};
    return h;
}

const QVector<int>& CategoryGridWidths() {
    static const QVector<int> w{40, 150, 40};
    return w;
}

QVector<CategoryRow> CategoryRows(const AppContext& ctx) {
    QVector<CategoryRow> rows;
    // One row per cached category in cache order, including categories without accounts.
    for (const KamokuBunType& c : ctx.cache.categories)
        rows.push_back({c.KamokuBun, c.KamokuBunName, c.BunTaisyaku});
    return rows;
}

} // namespace sora
