/*
 * Builds the department settings grid from the cached kinds and departments, and carries out the
 * grid's pop-up commands against the books database. DepartmentsEditor holds one built grid.
 * menuEntries picks the commands a cell offers, inputFor gives the dialog labels and current text,
 * and run maps the comma-joined answer onto one free operation and then rebuilds. Each operation
 * checks mayEdit and the cache, reports refusals through the prompter, writes with bound values,
 * and reloads the kind and department caches. Kind numbers stay contiguous from 1 because AddKind
 * appends count + 1 and DeleteKind shifts later kinds down.
 */
#include "settings/core/departments_edit.h"

#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/seed.h"
#include "books/core/textutil.h"

namespace sora {

namespace {

// Dialog caption for ordinary refusals; the deletion of a department uses kDeleteConfirm instead.
const QString kConfirm = QStringLiteral("確認");
const QString kDeleteConfirm = QStringLiteral("削除確認");

// Header text of a grid column, used to name fields in messages and menu captions;
// QStringList::value gives an empty string for an index past the list.
QString header(int column) {
    return DepartmentGridHeaders().value(column);
}

// Refuses every change while the period may not be changed.
bool mayEdit(AppContext& ctx) {
    // Both the period's editable flag and the books' read-only state must allow changes;
    // DepartmentsEditor::editable tests the same pair but shows no message.
    if (ctx.Seti.DataEditable && !ctx.books.isReadOnly())
        return true;
    ctx.prompter().message(QStringLiteral("この会期のデータは編集できません"), kConfirm);
    return false;
}

// Checks a typed name; says why it cannot be stored and gives false.
bool nameUsable(AppContext& ctx, const QString& name, const QString& field) {
    // An empty name gets its own message before the character check runs; a value missing from a
    // comma-split dialog answer arrives here as empty.
    if (name.isEmpty()) {
        ctx.prompter().message(field + QStringLiteral("を入力してください"), kConfirm);
        return false;
    }
    // TextInputProblem gives an empty string when the text passes the character rules within
    // kDepartmentNameChars, otherwise the message to show.
    const QString problem = TextInputProblem(name, kDepartmentNameChars, field);
    if (problem.isEmpty())
        return true;
    ctx.prompter().message(problem, kConfirm);
    return false;
}

// Every write below ends with this, so that kindOf, departmentOf and the next grid build see the
// new state.
void reloadDepartments(AppContext& ctx) {
    LoadDepartmentKinds(ctx);
    LoadDepartments(ctx);
}

// Linear search of the cache; nullptr when no cached department has the id, which callers turn
// into refuseUnknown.
const BumonData_r* departmentOf(const AppContext& ctx, int id) {
    for (const BumonData_r& d : ctx.cache.departments)
        if (d.Bumonid == id)
            return &d;
    return nullptr;
}

// Same search over the kind cache by kind number; nullptr when the number is not cached.
const BumonBunType* kindOf(const AppContext& ctx, int kind) {
    for (const BumonBunType& k : ctx.cache.kinds)
        if (k.BumonBetu == kind)
            return &k;
    return nullptr;
}

// Always gives false, so callers can write return refuseUnknown(...); AddDepartment uses the comma
// operator to return 0 instead.
bool refuseUnknown(AppContext& ctx, const QString& what) {
    ctx.prompter().message(what + QStringLiteral("が見つかりません"), kConfirm);
    return false;
}

// Journal rows (live or trashed) that name the department on either side.
qint64 journalRowsOf(AppContext& ctx, int id, bool trashed) {
    // Only presence matters, so LIMIT 1 stops at the first match; ?1 binds the id to both
    // department columns and ?2 binds trashed to DelChk.
    return ctx.books.QueryCount(
        QStringLiteral("SELECT 1 FROM SiwakeTable WHERE (Bumonid=?1 OR Bumonid1=?1) AND "
                       "DelChk=?2 AND PASSWORDCHK=0 LIMIT 1"),
        {id, trashed});
}

// Counts the changes of the kind number along the department cache, starting from 0, so kinds
// 1,1,2,2,3 give 3. A kind is counted once as long as its departments are adjacent in the cache.
// menuEntries offers kind deletion only when the count is above 1.
int kindsWithDepartments(const AppContext& ctx) {
    int n = 0;
    int last = 0;
    for (const BumonData_r& d : ctx.cache.departments)
        if (d.BumonBetu != last) {
            last = d.BumonBetu;
            ++n;
        }
    return n;
}

// Opening-balance column of kind n in KamokuTable: n = 3 gives KisyuKingaku_3.
QString opening(int n) {
    return QStringLiteral("KisyuKingaku_%1").arg(n);
}

} // namespace

// Twelve headers, one per deptcol column in order, split on commas.
QStringList DepartmentGridHeaders() {
    return QStringLiteral(
               "活動事業種別,大科目,定款親事業名,補助事業名,表記省略名,決算任意タイトル名,"
               "表示,bumonbetu,sub,bumonid,部門別,種別")
        .split(QLatin1Char(','));
}

// Columns 7 to 11 have width 0 and stay hidden; they carry the numbers the code reads back.
QVector<int> DepartmentGridWidths() {
    return {100, 100, 100, 120, 100, 180, 45, 0, 0, 0, 0, 0};
}

DepartmentGrid BuildDepartmentGrid(const AppContext& ctx) {
    DepartmentGrid g;
    // Makes a row with all deptcol::Count cells empty and the kind's name and number filled in.
    // The settlement title and the KindFirst number go only on a kind's first row, which
    // menuEntries tests through kindFirst.
    const auto newRow = [&](const BumonBunType& k, bool first) {
        DepartmentGridRow r;
        r.cells = QStringList(deptcol::Count, QString());
        r.kind = k.BumonBetu;
        r.kindFirst = first;
        r.cells[deptcol::Kind] = k.BumonBunName;
        r.cells[deptcol::KindNo] = QString::number(k.BumonBetu);
        if (first) {
            r.cells[deptcol::Title] = k.KessanTitol;
            r.cells[deptcol::KindFirst] = QString::number(k.BumonBetu);
        }
        return r;
    };
    // Rows follow the kind cache order, and within a kind the department cache order, so the run
    // merging below finds a kind's rows next to each other.
    for (const BumonBunType& k : ctx.cache.kinds) {
        bool first = true;
        for (const BumonData_r& d : ctx.cache.departments) {
            if (d.BumonBetu != k.BumonBetu)
                continue;
            DepartmentGridRow r = newRow(k, first);
            first = false;
            r.classNo = d.BumonSyukeySyu;
            r.subNo = d.SubNo;
            r.id = d.Bumonid;
            r.shown = d.HyojiChk;
            r.cells[deptcol::Class] = d.BumonSyukeySyuName;
            // A department in a sub-group shows the sub-group name in column 2 and its own name in
            // column 3. Without a sub-group its name goes in column 2, which the span added below
            // stretches over column 3.
            if (d.SubNo > 0) {
                r.cells[deptcol::SubGroup] = d.SubName;
                r.cells[deptcol::Department] = d.BumonName;
            } else {
                r.cells[deptcol::SubGroup] = d.BumonName;
            }
            r.cells[deptcol::Short] = d.SyoryakuName;
            r.cells[deptcol::SubNo] = QString::number(d.SubNo);
            r.cells[deptcol::Id] = QString::number(d.Bumonid);
            r.cells[deptcol::ClassNo] = QString::number(d.BumonSyukeySyu);
            g.rows.push_back(r);
        }
        // A kind with no departments still gets one row, with id and classNo 0, so its kind menu
        // stays reachable.
        if (first)
            g.rows.push_back(newRow(k, true));
    }

    // Vertical runs: one kind in column 0, one class of a kind in column 1, one sub-group of a
    // class in column 2. Columns 2-3 of a department without sub-group are one cell.
    const int n = static_cast<int>(g.rows.size());
    // Scans for stretches where each row matches the stretch's first row under same, and adds a
    // span of j - i rows only when the stretch is longer than one row. With kinds 1,1,2 in column
    // 0, this gives one span from row 0 covering 2 rows, and row 2 stays alone.
    const auto runs = [&](int column, auto same) {
        for (int i = 0; i < n;) {
            int j = i + 1;
            while (j < n && same(g.rows[i], g.rows[j]))
                ++j;
            if (j - i > 1)
                g.spans.push_back({i, column, j - i, 1});
            i = j;
        }
    };
    runs(deptcol::Kind,
         [](const DepartmentGridRow& a, const DepartmentGridRow& b) { return a.kind == b.kind; });
    // Requiring id > 0 keeps the single row of a kind without departments out of class runs.
    runs(deptcol::Class, [](const DepartmentGridRow& a, const DepartmentGridRow& b) {
        return a.kind == b.kind && a.classNo == b.classNo && a.id > 0;
    });
    // subNo > 0 keeps departments without a sub-group from merging their column-2 cells, which
    // hold their own names.
    runs(deptcol::SubGroup, [](const DepartmentGridRow& a, const DepartmentGridRow& b) {
        return a.kind == b.kind && a.classNo == b.classNo && a.subNo > 0 && a.subNo == b.subNo;
    });
    // Each real department without a sub-group gets one cell over columns 2 and 3; the rows of
    // empty kinds are left alone.
    for (int i = 0; i < n; ++i)
        if (g.rows[i].id > 0 && !g.rows[i].hasSubGroup())
            g.spans.push_back({i, deptcol::SubGroup, 1, 2});
    return g;
}

// The grid is built at once, so grid() is usable before any command runs.
DepartmentsEditor::DepartmentsEditor(AppContext& ctx) : ctx_(ctx) {
    rebuild();
}

bool DepartmentsEditor::editable() const {
    return ctx_.Seti.DataEditable && !ctx_.books.isReadOnly();
}

void DepartmentsEditor::rebuild() {
    grid_ = BuildDepartmentGrid(ctx_);
}

// Rows outside the grid give no entries; the row index refers to the grid as last rebuilt.
QVector<DepartmentMenuEntry> DepartmentsEditor::menuEntries(int row, int column) const {
    QVector<DepartmentMenuEntry> out;
    if (!editable() || row < 0 || row >= grid_.rows.size())
        return out;
    const DepartmentGridRow& r = grid_.rows.at(row);
    const QString hd0 = header(0), hd2 = header(2), hd3 = header(3), hd4 = header(4),
                  hd5 = header(5);
    // Column 3 of a department without sub-group is part of the cell of column 2.
    if (column == deptcol::Department && !r.hasSubGroup())
        column = deptcol::SubGroup;
    using C = DepartmentCommand;
    // Captions are built from the header texts, so they follow DepartmentGridHeaders.
    switch (column) {
    case deptcol::Kind:
        if (ctx_.cache.kinds.size() <= kMaxDepartmentKinds)
            out.push_back({C::AddKind, hd0 + QStringLiteral("の追加")});
        out.push_back({C::RenameKind, hd0 + QStringLiteral("訂正")});
        // Deletion is offered only while at least two kinds have departments, as counted by
        // kindsWithDepartments.
        if (kindsWithDepartments(ctx_) > 1)
            out.push_back({C::DeleteKind, hd0 + QStringLiteral("の削除")});
        break;
    case deptcol::Class:
        // classNo is 0 on the placeholder row of a kind without departments, so adding is offered
        // only where a class exists.
        if (r.classNo > 0) {
            out.push_back(
                {C::AddSubGroup, hd2 + QStringLiteral("と") + hd3 + QStringLiteral("の追加")});
            out.push_back({C::AddDepartment, hd2 + QStringLiteral("の追加")});
        }
        break;
    case deptcol::SubGroup:
        // A row with id 0 is the placeholder of an empty kind, with no department to act on.
        if (r.id == 0)
            break;
        // With a sub-group, column 2 acts on the sub-group as a whole. Without one it is the
        // department's own name cell, so rename and delete target the department.
        if (r.hasSubGroup()) {
            out.push_back({C::RenameSubGroup, hd2 + QStringLiteral("の訂正")});
            out.push_back({C::AddToSubGroup, hd3 + QStringLiteral("の追加")});
        } else {
            out.push_back({C::Rename, hd2 + QStringLiteral("の訂正")});
            out.push_back({C::Delete, hd2 + QStringLiteral("の削除")});
        }
        break;
    case deptcol::Department:
        if (r.id > 0) {
            out.push_back({C::Rename, hd3 + QStringLiteral("の訂正")});
            out.push_back({C::Delete, hd3 + QStringLiteral("の削除")});
        }
        break;
    case deptcol::Short:
        if (r.id > 0)
            out.push_back({C::Rename, hd4 + QStringLiteral("の訂正")});
        break;
    case deptcol::Title:
        // Only the first row of a kind holds the title text, so the correction is offered there
        // alone.
        if (r.kindFirst)
            out.push_back({C::SettlementTitle, hd5 + QStringLiteral("の訂正")});
        break;
    default:
        break;
    }
    return out;
}

DepartmentInput DepartmentsEditor::inputFor(DepartmentCommand command, int row, int column) const {
    DepartmentInput in;
    // Out-of-range rows give the default: empty labels, empty text and addMode true.
    if (row < 0 || row >= grid_.rows.size())
        return in;
    const DepartmentGridRow& r = grid_.rows.at(row);
    const QString comma = QStringLiteral(",");
    using C = DepartmentCommand;
    switch (command) {
    case C::AddKind:
        // The labels are joined with commas, and run splits the answer on commas in the same
        // order, so AddKind receives the name and then the title.
        in.labels = header(0) + comma + header(5);
        break;
    case C::AddSubGroup:
        in.labels = header(2) + comma + header(3) + comma + header(4);
        break;
    case C::AddDepartment:
        in.labels = header(2) + comma + header(4);
        break;
    case C::AddToSubGroup:
        in.labels = header(3) + comma + header(4);
        break;
    case C::RenameKind:
        in = {header(0), r.cells[deptcol::Kind], false};
        break;
    case C::SettlementTitle:
        in = {header(deptcol::Title), r.cells[deptcol::Title], false};
        break;
    case C::RenameSubGroup:
        in = {header(2), r.cells[deptcol::SubGroup], false};
        break;
    case C::Rename:
        // One Rename command serves three cells. The column and whether the row has a sub-group
        // decide which text is offered, matching the branch that run takes.
        if (column == deptcol::Short)
            in = {header(4), r.cells[deptcol::Short], false};
        else if (r.hasSubGroup())
            in = {header(3), r.cells[deptcol::Department], false};
        else
            in = {header(2), r.cells[deptcol::SubGroup], false};
        break;
    // Deletions ask for no text, so the labels stay empty and addMode stays true.
    case C::Delete:
    case C::DeleteKind:
        break;
    }
    return in;
}

bool DepartmentsEditor::run(DepartmentCommand command, int row, int column, const QString& result) {
    if (row < 0 || row >= grid_.rows.size())
        return false;
    // A copy of the row as last built; grid_ itself changes only at the rebuild below.
    const DepartmentGridRow r = grid_.rows.at(row);
    using C = DepartmentCommand;
    // Only the two deletions need no text; for every other command an empty answer means nothing
    // is done.
    const bool needsText = command != C::Delete && command != C::DeleteKind;
    if (needsText && result.isEmpty())
        return false;
    const DepartmentInput in = inputFor(command, row, column);
    // addMode is false only for corrections, so adds always go on. Renaming a kind to the name it
    // already has returns false without touching the database.
    if (!in.addMode && result == in.text)
        return false; // a correction left as it was
    // For adds the answer holds several values; items.value gives an empty string for a missing
    // one, and nameUsable then refuses it.
    const QStringList items = result.split(QLatin1Char(','));
    bool done = false;
    switch (command) {
    case C::AddKind:
        done = AddKind(ctx_, items.value(0), items.value(1));
        break;
    case C::RenameKind:
        done = RenameKind(ctx_, r.kind, result);
        break;
    case C::SettlementTitle:
        done = SetKindTitle(ctx_, r.kind, result);
        break;
    case C::DeleteKind:
        done = DeleteKind(ctx_, r.kind);
        break;
    case C::AddSubGroup:
        // kNewSubGroup makes AddDepartment allocate a new sub-group number. AddDepartment returns
        // the new id, or 0 when refused, so > 0 turns it into success.
        done = AddDepartment(ctx_, r.kind, r.classNo, kNewSubGroup, items.value(0), items.value(1),
                             items.value(2)) > 0;
        break;
    case C::AddDepartment:
        done = AddDepartment(ctx_, r.kind, r.classNo, 0, QString(), items.value(0),
                             items.value(1)) > 0;
        break;
    case C::AddToSubGroup:
        done = AddDepartment(ctx_, r.kind, r.classNo, r.subNo, QString(), items.value(0),
                             items.value(1)) > 0;
        break;
    case C::RenameSubGroup:
        done = RenameSubGroup(ctx_, r.subNo, result);
        break;
    case C::Rename:
        done = column == deptcol::Short ? SetDepartmentShortName(ctx_, r.id, result)
                                        : RenameDepartment(ctx_, r.id, result);
        break;
    case C::Delete:
        done = DeleteDepartment(ctx_, r.id);
        break;
    }
    // Rebuilt even after a refusal, so grid_ always follows the caches once a command ends.
    rebuild();
    return done;
}

bool DepartmentsEditor::toggleShown(int row) {
    // Rows with id 0 belong to a kind without departments and have no check box.
    if (!editable() || row < 0 || row >= grid_.rows.size() || grid_.rows.at(row).id == 0)
        return false;
    // Flips the shown state recorded at the last rebuild.
    const bool done = SetDepartmentShown(ctx_, grid_.rows.at(row).id, !grid_.rows.at(row).shown);
    rebuild();
    return done;
}

bool AddKind(AppContext& ctx, const QString& name, const QString& title) {
    if (!mayEdit(ctx))
        return false;
    // Kinds are numbered 1..count without gaps, so the new kind takes count + 1: with three kinds,
    // the new one is 4 and uses KisyuKingaku_4.
    const int count = static_cast<int>(ctx.cache.kinds.size());
    if (count >= kMaxDepartmentKinds) {
        ctx.prompter().message(
            QStringLiteral("%1は%2個までです。期首金額は%2個の%1の分までしか持てないため、これ以上"
                           "追加できません")
                .arg(header(0))
                .arg(kMaxDepartmentKinds),
            kConfirm);
        return false;
    }
    // The kind name is checked before the title, so only the first problem is reported.
    if (!nameUsable(ctx, name, header(0)) || !nameUsable(ctx, title, header(5)))
        return false;
    const int kind = count + 1;
    {
        // Clearing the column and inserting the kind are committed together.
        Transaction tx(ctx.books.db());
        // A new kind starts without opening balances, whatever its column held before.
        ctx.books.ExecSql(QStringLiteral("UPDATE KamokuTable SET %1=NULL").arg(opening(kind)));
        AddDepartmentKind(ctx, kind, name, title, false);
        tx.commit();
    }
    reloadDepartments(ctx);
    // Accounts reload as well, because the opening-balance column of the new kind changed.
    LoadAccounts(ctx);
    return true;
}

bool RenameKind(AppContext& ctx, int kind, const QString& name) {
    if (!mayEdit(ctx))
        return false;
    if (!kindOf(ctx, kind))
        return refuseUnknown(ctx, header(0));
    if (!nameUsable(ctx, name, header(0)))
        return false;
    ctx.books.ExecSql(
        QStringLiteral("UPDATE BumonBetuTable SET BumonBunName=?1 WHERE BumonBetu=?2"),
        {name, kind});
    reloadDepartments(ctx);
    return true;
}

bool SetKindTitle(AppContext& ctx, int kind, const QString& title) {
    if (!mayEdit(ctx))
        return false;
    if (!kindOf(ctx, kind))
        return refuseUnknown(ctx, header(0));
    if (!nameUsable(ctx, title, header(5)))
        return false;
    ctx.books.ExecSql(QStringLiteral("UPDATE BumonBetuTable SET KessanTitol=?1 WHERE BumonBetu=?2"),
                      {title, kind});
    reloadDepartments(ctx);
    return true;
}

bool DeleteKind(AppContext& ctx, int kind) {
    if (!mayEdit(ctx))
        return false;
    const BumonBunType* k = kindOf(ctx, kind);
    if (!k)
        return refuseUnknown(ctx, header(0));
    const QString name = k->BumonBunName;
    // The last remaining kind is never deleted.
    if (ctx.cache.kinds.size() < 2) {
        ctx.prompter().message(QStringLiteral("部門種別は完全に削除はできません"), kConfirm);
        return false;
    }
    // Any department of the kind with live or trashed journal rows blocks the whole deletion; live
    // rows are checked first, so their message comes first.
    for (const BumonData_r& d : ctx.cache.departments) {
        if (d.BumonBetu != kind)
            continue;
        if (journalRowsOf(ctx, d.Bumonid, false) > 0) {
            ctx.prompter().message(
                QStringLiteral("この%1はデータがありますので削除できません").arg(name), kConfirm);
            return false;
        }
        if (journalRowsOf(ctx, d.Bumonid, true) > 0) {
            ctx.prompter().message(
                QStringLiteral("この%1は削除データが残っていますので削除できません").arg(name),
                kConfirm);
            return false;
        }
    }
    // The default answer is No, so deletion needs an explicit Yes.
    if (ctx.prompter().askWithDefault(QStringLiteral("この%1を削除しますか").arg(name), kConfirm,
                                      Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;

    // Unified balance sheets keep the balance-sheet accounts' balances in the first column for
    // the whole organisation: they stay when the first kind goes.
    bool unified = false;
    // CurrentPeriod is 1-based; a number outside the list leaves unified false.
    const int period = ctx.Seti.CurrentPeriod - 1;
    if (period >= 0 && period < ctx.Periods.size())
        unified = ctx.Periods.at(period).UnifiedBalanceSheet;
    {
        Transaction tx(ctx.books.db());
        // Inside one transaction: remove the kind and its departments, drop the sub-group names no
        // department uses any more, then renumber later kinds down by one so the numbers stay
        // 1..count.
        ctx.books.ExecSql(QStringLiteral("DELETE FROM BumonBetuTable WHERE BumonBetu=?1"), {kind});
        ctx.books.ExecSql(QStringLiteral("DELETE FROM BumonTable WHERE BumonBetu=?1"), {kind});
        // The IS NOT NULL filter matters: in SQL, NOT IN against a list that contains NULL is
        // never true, which would keep every name row.
        ctx.books.ExecSql(QStringLiteral("DELETE FROM SubNameTable WHERE SubNo>0 AND SubNo NOT IN "
                                         "(SELECT SubNo FROM BumonTable WHERE SubNo IS NOT NULL)"));
        ctx.books.ExecSql(
            QStringLiteral("UPDATE BumonBetuTable SET BumonBetu=BumonBetu-1 WHERE BumonBetu>?1"),
            {kind});
        ctx.books.ExecSql(
            QStringLiteral("UPDATE BumonTable SET BumonBetu=BumonBetu-1 WHERE BumonBetu>?1"),
            {kind});
        // Each later kind's opening balances move down with it; the last column is emptied.
        QStringList sets;
        // For kind 3 this builds KisyuKingaku_3=KisyuKingaku_4 through
        // KisyuKingaku_9=KisyuKingaku_10, then KisyuKingaku_10=NULL. In one UPDATE every
        // right-hand side reads the row's old values, so the columns shift rather than cascade.
        for (int j = kind; j < kMaxDepartmentKinds; ++j)
            sets << QStringLiteral("%1=%2").arg(opening(j), opening(j + 1));
        sets << QStringLiteral("%1=NULL").arg(opening(kMaxDepartmentKinds));
        QString sql = QStringLiteral("UPDATE KamokuTable SET ") + sets.join(QStringLiteral(", "));
        // With a unified balance sheet, deleting kind 1 leaves the rows with KamokuBun 1 to 9
        // untouched.
        if (unified && kind == 1)
            sql += QStringLiteral(" WHERE KamokuBun>9");
        ctx.books.ExecSql(sql);
        tx.commit();
    }
    reloadDepartments(ctx);
    LoadAccounts(ctx);
    return true;
}

int AddDepartment(AppContext& ctx, int kind, int classNo, int subNo, const QString& subGroupName,
                  const QString& name, const QString& shortName) {
    if (!mayEdit(ctx))
        return 0;
    const BumonBunType* k = kindOf(ctx, kind);
    if (!k)
        return refuseUnknown(ctx, header(0)), 0;
    bool classKnown = false;
    // The class must be one of the kind's groups, otherwise the call is refused under header(1).
    for (const BumonSyukeySyuType& g : k->groups)
        classKnown = classKnown || g.BumonSyukeySyu == classNo;
    if (!classKnown)
        return refuseUnknown(ctx, header(1)), 0;
    // An existing sub-group must already hold a department of the same kind and class; the lookup
    // is in the department cache, not in SubNameTable.
    if (subNo > 0) {
        bool found = false;
        for (const BumonData_r& d : ctx.cache.departments)
            found =
                found || (d.SubNo == subNo && d.BumonBetu == kind && d.BumonSyukeySyu == classNo);
        if (!found)
            return refuseUnknown(ctx, header(2)), 0;
    }
    // Only a new sub-group needs its own name checked.
    if (subNo == kNewSubGroup && !nameUsable(ctx, subGroupName, header(2)))
        return 0;
    // subNo is -1 for a new sub-group, so the name is checked under header(3) like any department
    // in a sub-group; header(2) applies only to subNo 0.
    const QString nameField = subNo == 0 ? header(2) : header(3);
    if (!nameUsable(ctx, name, nameField) || !nameUsable(ctx, shortName, header(4)))
        return 0;

    Database& db = ctx.books.db();
    Transaction tx(db);
    // With highest SubNo 3 in BumonTable and 5 in SubNameTable, the new sub-group gets 6.
    if (subNo == kNewSubGroup) {
        // Past every number in use, also numbers a name row still holds.
        subNo = static_cast<int>(
                    std::max(ctx.books.MaxColumnValue(tables::Bumon, QStringLiteral("SubNo")),
                             ctx.books.MaxColumnValue(tables::SubName, QStringLiteral("SubNo")))) +
                1;
        db.exec(QStringLiteral("INSERT INTO SubNameTable (SubNo, SubName) VALUES (?1, ?2)"),
                {subNo, subGroupName});
    }
    // The id is one past the current maximum. It is also bound as SortNo through ?4, and HyojiChk
    // starts at 1.
    const int id =
        static_cast<int>(ctx.books.MaxColumnValue(tables::Bumon, QStringLiteral("Bumonid"))) + 1;
    db.exec(QStringLiteral("INSERT INTO BumonTable (BumonBetu, BumonSyukeySyu, SubNo, Bumonid, "
                           "BumonName, SyoryakuName, HyojiChk, SortNo) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?4)"),
            {kind, classNo, subNo, id, name, shortName});
    tx.commit();
    // Caches reload after the commit; callers use the returned id to address the new department.
    reloadDepartments(ctx);
    return id;
}

bool RenameSubGroup(AppContext& ctx, int subNo, const QString& name) {
    if (!mayEdit(ctx))
        return false;
    // Any kind and class counts here; a subNo of 0 or below never matches.
    bool used = false;
    for (const BumonData_r& d : ctx.cache.departments)
        used = used || (subNo > 0 && d.SubNo == subNo);
    if (!used)
        return refuseUnknown(ctx, header(2));
    if (!nameUsable(ctx, name, header(2)))
        return false;
    Transaction tx(ctx.books.db());
    ctx.books.ExecSql(QStringLiteral("UPDATE SubNameTable SET SubName=?1 WHERE SubNo=?2"),
                      {name, subNo});
    // changes() counts the rows the UPDATE touched, so a sub-group in use without a name row gets
    // one inserted.
    if (ctx.books.db().changes() == 0)
        ctx.books.ExecSql(
            QStringLiteral("INSERT INTO SubNameTable (SubNo, SubName) VALUES (?1, ?2)"),
            {subNo, name});
    tx.commit();
    reloadDepartments(ctx);
    return true;
}

bool RenameDepartment(AppContext& ctx, int id, const QString& name) {
    if (!mayEdit(ctx))
        return false;
    const BumonData_r* d = departmentOf(ctx, id);
    if (!d)
        return refuseUnknown(ctx, QStringLiteral("部門"));
    // The field label follows the row layout, as inputFor does: header(3) in a sub-group,
    // header(2) otherwise.
    if (!nameUsable(ctx, name, d->SubNo > 0 ? header(3) : header(2)))
        return false;
    ctx.books.ExecSql(QStringLiteral("UPDATE BumonTable SET BumonName=?1 WHERE Bumonid=?2"),
                      {name, id});
    reloadDepartments(ctx);
    return true;
}

bool SetDepartmentShortName(AppContext& ctx, int id, const QString& shortName) {
    if (!mayEdit(ctx))
        return false;
    if (!departmentOf(ctx, id))
        return refuseUnknown(ctx, QStringLiteral("部門"));
    if (!nameUsable(ctx, shortName, header(4)))
        return false;
    ctx.books.ExecSql(QStringLiteral("UPDATE BumonTable SET SyoryakuName=?1 WHERE Bumonid=?2"),
                      {shortName, id});
    reloadDepartments(ctx);
    return true;
}

bool SetDepartmentShown(AppContext& ctx, int id, bool shown) {
    if (!mayEdit(ctx))
        return false;
    if (!departmentOf(ctx, id))
        return refuseUnknown(ctx, QStringLiteral("部門"));
    // No name check here, since only the flag is stored.
    ctx.books.ExecSql(QStringLiteral("UPDATE BumonTable SET HyojiChk=?1 WHERE Bumonid=?2"),
                      {shown, id});
    reloadDepartments(ctx);
    return true;
}

bool DeleteDepartment(AppContext& ctx, int id) {
    if (!mayEdit(ctx))
        return false;
    const BumonData_r* found = departmentOf(ctx, id);
    if (!found)
        return refuseUnknown(ctx, QStringLiteral("部門"));
    // Copied, so the name and numbers used below do not depend on the cache entry while the
    // database changes.
    const BumonData_r d = *found;
    // Only live rows block; trashed rows are deleted together with the department after the
    // question.
    if (journalRowsOf(ctx, id, false) > 0) {
        ctx.prompter().message(
            QStringLiteral("この科目は仕訳にデータがありますので、削除できません"), kConfirm);
        return false;
    }
    int ofClass = 0;
    int ofSubGroup = 0;
    // ofClass counts the departments of the same kind and class, this one included. ofSubGroup
    // counts departments sharing its SubNo and stays 0 when it has no sub-group.
    for (const BumonData_r& o : ctx.cache.departments) {
        if (o.BumonBetu == d.BumonBetu && o.BumonSyukeySyu == d.BumonSyukeySyu)
            ++ofClass;
        if (d.SubNo > 0 && o.SubNo == d.SubNo)
            ++ofSubGroup;
    }
    // The last department of a class is never deleted.
    if (ofClass <= 1) {
        ctx.prompter().message(QStringLiteral("部門種別は完全に削除はできません"), kDeleteConfirm);
        return false;
    }
    const bool trashed = journalRowsOf(ctx, id, true) > 0;
    const QString question =
        trashed
            ? QStringLiteral("ゴミ箱のデータを削除してから、部門 %1を削除しますか").arg(d.BumonName)
            : QStringLiteral("部門 %1を削除しますか").arg(d.BumonName);
    if (ctx.prompter().askWithDefault(question, kDeleteConfirm, Buttons::YesNo, Answer::No) !=
        Answer::Yes)
        return false;
    {
        Transaction tx(ctx.books.db());
        // Trashed rows go first, so no journal row names the department once its row is gone.
        if (trashed)
            ctx.books.ExecSql(QStringLiteral("DELETE FROM SiwakeTable WHERE (Bumonid=?1 OR "
                                             "Bumonid1=?1) AND DelChk=1 AND PASSWORDCHK=0"),
                              {id});
        // When this is the last department with its SubNo, its name row goes too; with SubNo 0,
        // ofSubGroup is 0 and nothing is deleted.
        if (ofSubGroup == 1)
            ctx.books.ExecSql(QStringLiteral("DELETE FROM SubNameTable WHERE SubNo=?1"), {d.SubNo});
        ctx.books.ExecSql(QStringLiteral("DELETE FROM BumonTable WHERE Bumonid=?1"), {id});
        tx.commit();
    }
    reloadDepartments(ctx);
    return true;
}

// Same order as BuildDepartmentGrid: kinds in cache order, each kind's departments in cache order,
// with the shown flag written as a digit.
QVector<QStringList> DepartmentRows(const AppContext& ctx, bool header) {
    QVector<QStringList> rows;
    if (header)
        rows << QStringList{QStringLiteral("kind"),  QStringLiteral("kind_name"),
                            QStringLiteral("class"), QStringLiteral("class_name"),
                            QStringLiteral("group"), QStringLiteral("group_name"),
                            QStringLiteral("id"),    QStringLiteral("name"),
                            QStringLiteral("short"), QStringLiteral("shown")};
    for (const BumonBunType& k : ctx.cache.kinds) {
        bool any = false;
        for (const BumonData_r& d : ctx.cache.departments) {
            if (d.BumonBetu != k.BumonBetu)
                continue;
            any = true;
            rows << QStringList{QString::number(k.BumonBetu),
                                k.BumonBunName,
                                QString::number(d.BumonSyukeySyu),
                                d.BumonSyukeySyuName,
                                QString::number(d.SubNo),
                                d.SubName,
                                QString::number(d.Bumonid),
                                d.BumonName,
                                d.SyoryakuName,
                                BoolDigit(d.HyojiChk)};
        }
        // A kind without departments still appears, with its number and name and eight empty
        // fields.
        if (!any)
            rows << QStringList{QString::number(k.BumonBetu),
                                k.BumonBunName,
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString()};
    }
    return rows;
}

} // namespace sora
