// The general ledger as an entry screen for ledger rows (journal rows of no slip): the cursor,
// the pickers, storing a line, the description list and the row commands.

#include "books_reports/core/ledger.h"

#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/money.h"
#include "books/core/schema.h"
#include "books/core/textutil.h"
#include "slips/core/slip.h"

#include <QDate>

#include <algorithm>
#include <optional>

namespace sora {

namespace {

// Caption shared by the date-change question, the description check message, the paste messages
// and the cut confirmation.
const QString kConfirm = QStringLiteral("確認");

// An amount typed into a debit or credit cell: every character but "-0123456789" is dropped, an
// empty result is 0. A minus sign after a digit or more digits than an amount may have gives no
// value (the cell keeps its amount).
std::optional<qint64> parseLedgerAmount(const QString& text, int maxDigits) {
    QString kept;
    for (QChar c : text)
        if (c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            kept += c;
    if (kept.isEmpty())
        return 0;
    // Examples with maxDigits 4: "1,200" keeps "1200" and gives 1200; "-35" gives -35; "3-5"
    // leaves a minus among the digits and gives no value; "12345" has too many digits and gives no
    // value; "円" keeps nothing and gives 0.
    const bool negative = kept.startsWith(QLatin1Char('-'));
    const QString digits = negative ? kept.mid(1) : kept;
    // A lone "-" leaves no digits and also gives no value.
    if (digits.isEmpty() || digits.size() > maxDigits || digits.contains(QLatin1Char('-')))
        return std::nullopt;
    const qint64 v = digits.toLongLong();
    return negative ? -v : v;
}

// How one clipboard line lands in this ledger.
struct PastePlan {
    // True when the pasted row debits the ledger account and credits the counter account; false
    // reverses the two sides.
    bool debitsLedger = true;
    // Account id of the other side of the pasted row; pasteRows rejects the whole paste when this
    // account is unknown or equals the ledger.
    int counter = 0;
    qint64 amount = 0;
    // The row's department is always taken from the clipboard line's debit-side department.
    int dept = 0;
    QString text;
};

PastePlan planPaste(const itiranSet& c, int ledger) {
    PastePlan p;
    p.dept = c.KariBumonid;
    p.text = c.Tekiyou;
    if (c.Kari_KingakuC != 0 && c.Kasi_KingakuC != 0) {
        // A slip line (one amount on both sides): the ledger account keeps the side it had in
        // the slip; a line without the ledger account debits it against its counter account.
        p.amount = c.Kari_KingakuC;
        // Example with ledger 100: a line debiting 200 and crediting 100 credits the ledger
        // against 200. A line debiting 100 and crediting 300 debits the ledger against 300.
        if (c.Kasiid == ledger && c.Kariid > 0 && c.Kariid != ledger) {
            p.debitsLedger = false;
            p.counter = c.Kariid;
        } else if (c.Kariid == ledger && c.Kasiid > 0) {
            p.counter = c.Kasiid;
        } else {
            // When neither side is the ledger account, the line's own counter field is used, and
            // the ledger is debited.
            p.counter = c.Aiteid;
        }
    } else if (c.Kari_KingakuC != 0) {
        p.amount = c.Kari_KingakuC;
        p.counter = c.Aiteid;
    } else {
        p.debitsLedger = false;
        p.amount = c.Kasi_KingakuC;
        p.counter = c.Aiteid;
    }
    return p;
}

} // namespace

// Puts the given day of month into the month of the range start, clamped to that month's length,
// so day 31 becomes the 30th in a 30-day month. If that date falls outside the range, it tries the
// month of the range end instead. An unusable day or range gives the start date.
int PasteDate(int from, int to, int day) {
    const QDate f = DateFromInt(from);
    const QDate t = DateFromInt(to);
    if (day <= 0 || !f.isValid() || !t.isValid())
        return from;
    auto inMonth = [day](const QDate& m) {
        return IntFromDate(QDate(m.year(), m.month(), std::min(day, m.daysInMonth())));
    };
    int candidate = inMonth(f);
    if (candidate >= from && candidate <= to)
        return candidate;
    candidate = inMonth(t);
    if (candidate >= from && candidate <= to)
        return candidate;
    // A date still outside the range snaps to the nearer end: before the start gives the start,
    // anything else gives the end.
    return candidate < from ? from : to;
}

// ---------------------------------------------------------------------------------------------
// Cursor and cells

itiranSet* LedgerModel::currentLine() {
    // Null when the cursor row maps to no line. Otherwise the pointer comes from editLine, so
    // changes through it affect the line being edited.
    const int i = lineIndex(curRow_);
    return i >= 0 ? &editLine(i) : nullptr;
}

bool LedgerModel::lineEditable(int row) const {
    const itiranSet* l = lineAtRow(row);
    // Only in editing mode, and only for ledger rows; a line that belongs to a slip (DenNo not 0)
    // stays read-only.
    return editing() && l && l->DenNo == 0;
}

// Stores the bounds in order, so selecting upward gives the same range as selecting downward.
void LedgerModel::setSelection(int first, int last) {
    first_ = std::min(first, last);
    last_ = std::max(first, last);
}

// On an editable line the cursor cannot pass fields that are still empty. With no date it stops at
// column 2; with a date but no counter account, entering column 6 lands on column 4. The adjusted
// column is returned to the caller.
int LedgerModel::enterCell(int row, int column) {
    curRow_ = row;
    if (lineEditable(row)) {
        const itiranSet& l = *lineAtRow(row);
        if (l.Hizuke == 0 && column > 2)
            column = 2;
        else if (l.Aiteid == 0 && column > 4)
            column = 4;
    }
    curCol_ = column;
    // A Description picker implies an editable line at the cursor, so currentLine is not null
    // here. The list is loaded for that line's counter account.
    if (picker() == LedgerPicker::Description)
        descriptions_.dictionary().LoadAccountDescriptions(currentLine()->Aiteid);
    return column;
}

// Columns 1 and 2 open the calendar, 3 the departments, 4 the accounts and 5 the description list.
// Any other column, or a line that is not editable, gets no picker.
LedgerPicker LedgerModel::picker() const {
    if (!lineEditable(curRow_))
        return LedgerPicker::None;
    switch (curCol_) {
    case 1:
    case 2:
        return LedgerPicker::Calendar;
    case 3:
        return LedgerPicker::Department;
    case 4:
        return LedgerPicker::Account;
    case 5:
        return LedgerPicker::Description;
    default:
        return LedgerPicker::None;
    }
}

// True only for a line that belongs to a slip (DenNo above 0).
bool LedgerModel::slipRowSelected() const {
    const itiranSet* l = lineAtRow(curRow_);
    return l && l->DenNo > 0;
}

// Only description (5), debit (6) and credit (7) are typed into directly; the other columns go
// through the pickers.
bool LedgerModel::cellEditable(int row, int column) const {
    return column >= 5 && column <= 7 && lineEditable(row);
}

// The input method is switched on only for the description column.
bool LedgerModel::inputMethodOn(int row, int column) const {
    return column == 5 && lineEditable(row);
}

QVector<TreeNode> LedgerModel::departmentTree() const {
    return FillDepartmentTree(ctx_, 2);
}

QVector<TreeNode> LedgerModel::accountTree() const {
    return FillAccountTree(ctx_, 2);
}

// ---------------------------------------------------------------------------------------------
// Pickers and typed cells

int LedgerModel::pickDate(int date) {
    // Every picker returns the column the cursor moves to, or -1 when nothing changed. Dates
    // outside the ledger's range are refused.
    itiranSet* l = currentLine();
    const DateRange r = range();
    if (!l || !lineEditable(curRow_) || date < r.from || date > r.to)
        return -1;
    // When the line already holds a date in this window and the pick differs from it, the change
    // goes ahead only if the user answers Yes.
    if (l->Hizuke >= 20000102 && l->Hizuke <= 21001230 && l->Hizuke != date) {
        const QString q = QStringLiteral("日付(") + MonthDayText(date) + QStringLiteral("→") +
                          MonthDayText(l->Hizuke) + QStringLiteral(")が違いますが変更しますか");
        if (ctx_.prompter().ask(q, kConfirm, Buttons::YesNo) != Answer::Yes)
            return -1;
    }
    l->Hizuke = date;
    // Passing true keeps a line that still carries NewLineMark from being written.
    storeIfComplete(*l, true);
    // The cursor skips the department column when no departments exist.
    curCol_ = ctx_.cache.departments.isEmpty() ? 4 : 3;
    return curCol_;
}

int LedgerModel::pickDepartment(int bumonid) {
    itiranSet* l = currentLine();
    const BumonData_r* d = FindDepartment(ctx_, bumonid);
    if (!l || !lineEditable(curRow_) || !d)
        return -1;
    // The department is copied to both the debit and the credit side of the line.
    l->KariBumonid = l->KasiBumonid = d->Bumonid;
    l->KariBumonBetu = l->KasiBumonBetu = d->BumonBetu;
    l->KariSubNo = l->KasiSubNo = d->SubNo;
    l->KariBumonBunName = l->KasiBumonBunName = d->BumonBunName;
    l->KariBumonName = l->KasiBumonName = d->BumonName;
    storeIfComplete(*l, true);
    curCol_ = 4;
    return curCol_;
}

int LedgerModel::pickCounterAccount(int kamokuid) {
    itiranSet* l = currentLine();
    // A counter account can be chosen only after the line has a date.
    if (!l || !lineEditable(curRow_) || l->Hizuke == 0 || !FindAccount(ctx_, kamokuid))
        return -1;
    if (kamokuid == account_) {
        ctx_.prompter().message(QStringLiteral("科目が同じです"), QStringLiteral("科目確認"));
        return -1;
    }
    setLineCounter(*l, kamokuid);
    // Unlike the date and department pickers, this store ignores NewLineMark, so completing the
    // counter account writes a new line at once.
    storeIfComplete(*l, false);
    curCol_ = 5;
    return curCol_;
}

// An unknown account id leaves the line unchanged; side 2 is the field that storeIfComplete and
// store read as the counter account.
void LedgerModel::setLineCounter(itiranSet& line, int kamokuid) {
    if (const Kamokudata_Type* a = FindAccount(ctx_, kamokuid))
        SetLineAccount(line, 2, *a);
}

void LedgerModel::beginCellEdit(int row, int column) {
    // Records the cell's text when editing starts, so finishCellEdit can tell whether the user
    // changed anything.
    edit_.begin(row, column, cellText(row, column));
}

void LedgerModel::finishCellEdit(int row, int column, const QString& text) {
    const QString before =
        edit_.finish(row, column, [this, row, column] { return cellText(row, column); });
    // Leaving a cell without changing its text, or leaving a cell that cannot be edited, does
    // nothing.
    if (!cellEditable(row, column) || text == before)
        return;
    const int index = lineIndex(row);
    itiranSet& l = editLine(index);
    if (column == 5) {
        // Text that fails the check for the description field is reported and not kept.
        const QString problem = TextInputProblem(text, kDescriptionChars, QStringLiteral("摘要"));
        if (!problem.isEmpty()) {
            ctx_.prompter().message(problem, kConfirm);
            return;
        }
        l.Tekiyou = text;
        // A line already stored has only its description rewritten. A new line is written in full
        // once it is complete.
        if (l.id > 0)
            store(l, true);
        else
            storeIfComplete(l, false);
        return;
    }
    // Unparsable input leaves both amounts as they were.
    const std::optional<qint64> amount = parseLedgerAmount(text, kMaxAmountDigits);
    if (!amount)
        return;
    // An amount typed on one side clears the other, so a ledger row carries only a debit or only a
    // credit.
    if (column == 6) {
        l.Kari_KingakuC = *amount;
        l.Kasi_KingakuC = 0;
    } else {
        l.Kasi_KingakuC = *amount;
        l.Kari_KingakuC = 0;
    }
    // Balances are recomputed before the store, so the running balance reflects the new amount
    // even when the line is not written yet.
    computeBalances();
    storeIfComplete(l, false);
    // Completing the trailing input line with an amount appends a fresh input line and moves the
    // cursor to its column 2, with a one-row selection.
    const bool inputLine = inputLine_ && index == lines_.size() - 1;
    if (inputLine && l.Hizuke > 0 && l.Aiteid > 0) {
        appendInputLine(true);
        computeBalances();
        curRow_ = first_ = last_ = rowOfLine(lines_.size() - 1);
        curCol_ = 2;
    }
}

// ---------------------------------------------------------------------------------------------
// Storing a line

void LedgerModel::storeIfComplete(itiranSet& line, bool respectMarker) {
    // A line with no date or no counter account is never written.
    if (line.Hizuke <= 0 || line.Aiteid <= 0)
        return;
    if (respectMarker && line.NewLineMark)
        return;
    store(line, false);
}

// Writes one ledger row to the journal table inside a transaction, then copies the stored ids and
// accounts back into the line. Nothing is written if either account cannot be found.
void LedgerModel::store(itiranSet& line, bool descriptionOnly) {
    const Kamokudata_Type* ledger = FindAccount(ctx_, account_);
    const Kamokudata_Type* counter = FindAccount(ctx_, line.Aiteid);
    if (!ledger || !counter)
        return;
    // A line without an amount keeps the side its row has.
    const bool credited =
        line.Kasi_KingakuC != 0 || (line.Kari_KingakuC == 0 && line.id > 0 &&
                                    line.Kasiid == account_ && line.Kariid != account_);
    const qint64 amount = line.Kari_KingakuC != 0 ? line.Kari_KingakuC : line.Kasi_KingakuC;
    const Kamokudata_Type* debit = credited ? counter : ledger;
    const Kamokudata_Type* credit = credited ? ledger : counter;
    const int dept = line.KariBumonid;

    Database& db = ctx_.books.db();
    Transaction tx(db);
    // A row counts as existing only when its id is found with PASSWORDCHK 0. Otherwise the line is
    // inserted as a new row and takes the new id.
    const bool exists =
        line.id > 0 &&
        db.count(QStringLiteral("SELECT 1 FROM SiwakeTable WHERE id_No=?1 AND PASSWORDCHK=0"),
                 {line.id}) > 0;
    int id = line.id;
    // With descriptionOnly set, only the description of an existing row changes; its date,
    // accounts and amount stay as stored.
    if (exists && descriptionOnly) {
        db.exec(QStringLiteral("UPDATE SiwakeTable SET Tekiyou=?1 WHERE id_No=?2"),
                {line.Tekiyou, line.id});
    } else if (exists) {
        db.exec(QStringLiteral("UPDATE SiwakeTable SET Kousinbi=?1, Hizuke=?2, Bumonid=?3, "
                               "Bumonid1=?3, Kari_KingakuC=?4, Kasi_KingakuC=?4, KariBun=?5, "
                               "KariSub=?6, Kariid=?7, KasiBun=?8, KasiSub=?9, Kasiid=?10 "
                               "WHERE id_No=?11"),
                {today_, line.Hizuke, dept, amount, debit->KamokuBun, debit->KamokuSub,
                 debit->Kamokuid, credit->KamokuBun, credit->KamokuSub, credit->Kamokuid, line.id});
    } else {
        // The one amount goes into both the debit and the credit amount columns, and both
        // departments take the debit-side department. New rows are inserted with DenNo 0, which
        // makes them ledger rows.
        db.exec(QStringLiteral(
                    "INSERT INTO SiwakeTable (Tourokubi, Kousinbi, DenNo, Hizuke, Bumonid, "
                    "Bumonid1, KariBun, KariSub, Kariid, KasiBun, KasiSub, Kasiid, Kari_KingakuC, "
                    "Kasi_KingakuC, FurikaeBetu, GyoNo, DelChk, PASSWORDCHK, Tekiyou) "
                    "VALUES (?1, ?1, 0, ?2, ?3, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10, 0, 0, 0, 0, "
                    "?11)"),
                {today_, line.Hizuke, dept, debit->KamokuBun, debit->KamokuSub, debit->Kamokuid,
                 credit->KamokuBun, credit->KamokuSub, credit->Kamokuid, amount, line.Tekiyou});
        id = static_cast<int>(db.lastInsertId());
    }
    // Journal categories are repaired inside the same transaction, before the commit.
    ctx_.books.RepairJournalCategories();
    tx.commit();

    // The line takes the stored id, debit and credit accounts, and loses its new-line mark.
    // syncOwnedLines runs only after the commit.
    line.id = id;
    SetLineAccount(line, 0, *debit);
    SetLineAccount(line, 1, *credit);
    line.NewLineMark = false;
    syncOwnedLines();
}

// ---------------------------------------------------------------------------------------------
// Description list

DescriptionGrid LedgerModel::descriptionGrid() const {
    return descriptions_.grid();
}

bool LedgerModel::descriptionCellHasEntry(int row, int column) const {
    return descriptions_.cellHasEntry(row, column);
}

// The picked description is kept the same way as a typed one, and the cursor moves on to the debit
// column.
int LedgerModel::pickDescription(int row, int column) {
    itiranSet* l = currentLine();
    if (!l || !lineEditable(curRow_) || !descriptions_.cellHasEntry(row, column))
        return -1;
    l->Tekiyou = descriptions_.cellText(row, column);
    if (l->id > 0)
        store(*l, true);
    else
        storeIfComplete(*l, false);
    curCol_ = 6;
    return curCol_;
}

InputRequest LedgerModel::addDescriptionRequest() {
    return descriptions_.addRequest();
}

InputRequest LedgerModel::correctDescriptionRequest(int row, int column) {
    return descriptions_.correctRequest(row, column);
}

// No value until the current line has a counter account; the pair is the ledger account and that
// counter.
std::optional<DictionaryAccounts> LedgerModel::dictionaryAccounts() {
    const itiranSet* l = currentLine();
    if (!l || l->Aiteid <= 0)
        return std::nullopt;
    return DictionaryAccounts{account_, l->Aiteid};
}

void LedgerModel::finishDescriptionDialog(const InputDialogModel& dialog) {
    const std::optional<DictionaryAccounts> accounts = dictionaryAccounts();
    // The description list is reloaded only when finishDialog reports a change.
    if (descriptions_.finishDialog(dialog, accounts))
        descriptions_.dictionary().LoadAccountDescriptions(accounts->credit);
}

void LedgerModel::deleteDescription(int row, int column) {
    if (!descriptions_.deleteEntry(row, column))
        return;
    if (const itiranSet* l = currentLine())
        descriptions_.dictionary().LoadAccountDescriptions(l->Aiteid);
}

bool LedgerModel::canRegisterSelection(const QString& selected) const {
    const itiranSet* l = lineAtRow(curRow_);
    // The lineEditable check comes first and ensures the line exists before its counter account is
    // read.
    return lineEditable(curRow_) && l->Aiteid > 0 && descriptions_.canRegister(selected);
}

bool LedgerModel::registerSelection(const QString& selected) {
    if (!canRegisterSelection(selected))
        return false;
    const int counter = lineAtRow(curRow_)->Aiteid;
    // The selected text is registered under the ledger account and the current line's counter
    // account, and the list is reloaded for that counter.
    if (!descriptions_.registerText(selected, {account_, counter}))
        return false;
    descriptions_.dictionary().LoadAccountDescriptions(counter);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Row commands

QVector<int> LedgerModel::selectedLineIndexes() const {
    // Rows in the selection that map to no line are skipped.
    QVector<int> out;
    for (int row = first_; row <= last_; ++row) {
        const int i = lineIndex(row);
        if (i >= 0)
            out << i;
    }
    return out;
}

// Every command is off unless editing with the cursor on a ledger row.
LedgerRowCommands LedgerModel::rowCommands() const {
    LedgerRowCommands c;
    const itiranSet* l = lineAtRow(curRow_);
    if (!editing() || !l || l->DenNo != 0)
        return c;
    const bool counter = l->Aiteid > 0;
    const bool single = first_ == last_;
    const int stored = storedCount();
    // Insert and add need a counter account on the current line, more than one stored line, and a
    // single-row selection.
    c.insert = c.add = counter && stored > 1 && single;
    c.copy = counter && stored >= 1;
    bool deletable = false;
    // Cut and delete need at least one selected ledger row that is stored and has a counter
    // account.
    for (int i : selectedLineIndexes()) {
        const itiranSet& s = lineRecord(i);
        deletable = deletable || (s.DenNo == 0 && s.id > 0 && s.Aiteid > 0);
    }
    c.cut = c.remove = deletable && stored >= 1;
    // Paste needs a non-empty clipboard and a single-row selection.
    c.paste = !clipboard_.isEmpty() && single;
    return c;
}

void LedgerModel::insertRow() {
    if (!rowCommands().insert)
        return;
    // When the trailing input line is already filled, no new line is inserted; the cursor jumps to
    // the first line without a counter account, if there is one.
    if (inputLine_ && lineRecord(lineCount() - 1).Aiteid > 0) {
        for (int i = 0; i < lines_.size(); ++i) {
            if (lineRecord(i).Aiteid == 0) {
                curRow_ = first_ = last_ = rowOfLine(i);
                curCol_ = 2;
                return;
            }
        }
    }
    LedgerLine blank;
    blank.own = std::make_shared<itiranSet>();
    // The blank line is inserted at the current row's line index, ahead of the line that was
    // there.
    lines_.insert(lineIndex(curRow_), std::move(blank));
    computeBalances();
    curCol_ = 2;
}

void LedgerModel::addRow() {
    if (!rowCommands().add)
        return;
    if (inputLine_ && lineRecord(lineCount() - 1).Aiteid > 0) {
        // Before a new input line is appended, the first blank unsaved line other than the last
        // one is removed.
        for (int i = 0; i + 1 < lines_.size(); ++i) {
            const itiranSet& l = lineRecord(i);
            if (l.Aiteid == 0 && l.id == 0) {
                lines_.remove(i);
                break;
            }
        }
        appendInputLine(false);
        computeBalances();
    }
    curRow_ = first_ = last_ = rowOfLine(lines_.size() - 1);
    curCol_ = 2;
}

// Copy and cut put the selected lines with a counter account into the row clipboard as new
// lines; a selection without such lines leaves the clipboard as it was.
void LedgerModel::copySelectedToClipboard() {
    // Only lines with a counter account are copied.
    QVector<itiranSet> copied;
    for (int i : selectedLineIndexes())
        if (lineRecord(i).Aiteid > 0)
            copied.push_back(lineRecord(i));
    clipboard_.fill(copied, {});
}

void LedgerModel::copyRows() {
    if (!rowCommands().copy)
        return;
    copySelectedToClipboard();
}

// Rows are only marked deleted (DelChk 1), not removed. Slip rows and rows with PASSWORDCHK set
// are left untouched, and the ledger is reloaded afterwards.
bool LedgerModel::markSelectedDeleted() {
    QVector<int> ids;
    for (int i : selectedLineIndexes()) {
        const itiranSet& l = lineRecord(i);
        if (l.DenNo == 0 && l.id > 0)
            ids << l.id;
    }
    Database& db = ctx_.books.db();
    Transaction tx(db);
    for (int id : ids)
        db.exec(QStringLiteral("UPDATE SiwakeTable SET DelChk=1 WHERE id_No=?1 AND DenNo=0 "
                               "AND PASSWORDCHK=0"),
                {id});
    tx.commit();
    reload();
    return true;
}

bool LedgerModel::cutRows() {
    if (!rowCommands().cut)
        return false;
    if (!ConfirmRowCommand(
            ctx_.prompter(),
            QStringLiteral("行を切り取りしますか\n切り取ったデータは、ゴミ箱に入ります"), kConfirm))
        return false;
    // The rows are copied before they are marked deleted, so the clipboard holds them afterwards.
    copySelectedToClipboard();
    return markSelectedDeleted();
}

bool LedgerModel::deleteRows() {
    if (!rowCommands().remove)
        return false;
    if (!ConfirmRowCommand(
            ctx_.prompter(),
            QStringLiteral("行を削除してもいいですか\n削除しますと、ゴミ箱に入ります"),
            QStringLiteral("削除確認")))
        return false;
    return markSelectedDeleted();
}

bool LedgerModel::pasteRows() {
    if (!rowCommands().paste)
        return false;
    const Kamokudata_Type* ledger = FindAccount(ctx_, account_);
    if (!ledger)
        return false;
    QVector<PastePlan> plans;
    // Every clipboard line is checked before anything is written; one unusable line cancels the
    // whole paste with a message.
    for (const itiranSet& c : clipboard_.lines()) {
        const PastePlan p = planPaste(c, account_);
        if (!FindAccount(ctx_, p.counter)) {
            ctx_.prompter().message(QStringLiteral("相手科目のない行は貼り付けできません"),
                                    kConfirm);
            return false;
        }
        if (p.counter == account_) {
            ctx_.prompter().message(QStringLiteral("科目が同じです"), QStringLiteral("科目確認"));
            return false;
        }
        plans.push_back(p);
    }
    if (ctx_.prompter().ask(QString::number(plans.size()) +
                                QStringLiteral("行を貼り付けますがいいですか"),
                            kConfirm, Buttons::YesNo) != Answer::Yes)
        return false;

    const DateRange r = range();
    // Every pasted row gets the same date: the first clipboard line's day of month, fitted into
    // the ledger range by PasteDate.
    const int date = PasteDate(r.from, r.to, DayOfInt(clipboard_.lines().first().Hizuke));
    Database& db = ctx_.books.db();
    Transaction tx(db);
    // One prepared insert is reset and rebound for each row, with the same column layout and fixed
    // values as store uses for a new row.
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO SiwakeTable (Tourokubi, Kousinbi, DenNo, Hizuke, Bumonid, Bumonid1, KariBun, "
        "KariSub, Kariid, KasiBun, KasiSub, Kasiid, Kari_KingakuC, Kasi_KingakuC, FurikaeBetu, "
        "GyoNo, DelChk, PASSWORDCHK, Tekiyou) "
        "VALUES (?1, ?1, 0, ?2, ?3, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10, 0, 0, 0, 0, ?11)"));
    for (const PastePlan& p : plans) {
        const Kamokudata_Type* counter = FindAccount(ctx_, p.counter);
        const Kamokudata_Type* debit = p.debitsLedger ? ledger : counter;
        const Kamokudata_Type* credit = p.debitsLedger ? counter : ledger;
        insert.reset();
        insert.bindAll({today_, date, p.dept, debit->KamokuBun, debit->KamokuSub, debit->Kamokuid,
                        credit->KamokuBun, credit->KamokuSub, credit->Kamokuid, p.amount, p.text});
        // Steps the statement until it stops returning rows.
        while (insert.step()) {
        }
    }
    // All pasted rows and the category repair commit together, and the ledger is then reloaded.
    ctx_.books.RepairJournalCategories();
    tx.commit();
    reload();
    return true;
}

} // namespace sora
