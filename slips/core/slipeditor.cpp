/*
 * Drives the slip form: it holds the ten lines with the slip's number, kind, date and state, and
 * turns each user action into changes of those fields and of the command flags the view shows.
 * open() starts a new, viewed or copied slip from the hand-over values; cell edits, pickers,
 * descriptions and row commands change lines_ and call markChanged, which leaves only save and
 * cancel enabled. Saving, printing and trashing go through slip.cpp with displaced_, the rows
 * pasted over since the last save. The slip list groups the journal's live slips by fiscal month
 * and reopens one as an extract.
 */
#include "slips/core/slipeditor.h"

#include "books/core/amounttext.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/gridsize.h"
#include "books/core/ini.h"
#include "books/core/money.h"
#include "books/core/period.h"
#include "books/core/schema.h"
#include "books/core/textutil.h"

#include <QDate>
#include <QSet>

namespace sora {

namespace {

const QString kConfirm = QStringLiteral("確認");
const QString kGridKey = QStringLiteral("furika");

// Empty only when both halves are; with one empty half the newline stays, so an empty first half
// gives a newline followed by the name.
QString twoLines(const QString& first, const QString& second) {
    if (first.isEmpty() && second.isEmpty())
        return QString();
    return first + QLatin1Char('\n') + second;
}

bool isCashKind(int kind) {
    return kind == kSlipCashReceipt || kind == kSlipCashPayment;
}

} // namespace

QString SlipStateText(SlipState state) {
    switch (state) {
    case SlipState::New:
        return QStringLiteral("新規");
    case SlipState::View:
        return QStringLiteral("閲覧");
    case SlipState::Extract:
        return QStringLiteral("抽出");
    case SlipState::Change:
        return QStringLiteral("変更");
    case SlipState::Copy:
        return QStringLiteral("複写");
    }
    return QString();
}

KindColour SlipKindColour(int kind) {
    if (kind == kSlipCashReceipt)
        return KindColour::Aqua;
    if (kind == kSlipCashPayment)
        return KindColour::Fuchsia;
    return KindColour::SystemLight;
}

// Both lists must be in ascending date order, since one pass walks them together. Slips before the
// current month's start are skipped, a slip after the last month ends the walk, and only months
// that hold a slip get an entry.
QVector<SlipListMonth> GroupSlipsByFiscalMonth(const QVector<DateRange>& months,
                                               const QVector<SlipListEntry>& slips) {
    QVector<SlipListMonth> out;
    int month = 0;
    int listed = -1; // the month of the last list entry
    for (const SlipListEntry& s : slips) {
        // Moves on to the first month that has not ended by the slip's date.
        while (month < months.size() && s.date > months.at(month).to)
            ++month;
        if (month >= months.size())
            break;
        if (s.date < months.at(month).from)
            continue;
        if (listed != month) {
            const int from = months.at(month).from;
            // The heading is built from the month's first day: its year, "年", its month, "月".
            out.push_back({YearMonthOf(from),
                           QString::number(YearOfInt(from)) + QStringLiteral("年") +
                               QString::number(MonthOfInt(from)) + QStringLiteral("月"),
                           {}});
            listed = month;
        }
        out.last().slips.push_back(s);
    }
    return out;
}

// clipboard_ wraps the caller's vector, so lines copied here stay for the general ledger and back.
SlipEditor::SlipEditor(AppContext& ctx, QVector<itiranSet>& ledgerClipboard)
    : ctx_(ctx), clipboard_(ledgerClipboard) {}

// ---------------------------------------------------------------------------------------------
// Opening and states

void SlipEditor::open(int today) {
    today_ = today > 0 ? today : IntFromDate(QDate::currentDate());
    // A FormMode outside 1 to 3 opens a transfer slip.
    kind_ = ctx_.hand.FormMode >= 1 && ctx_.hand.FormMode <= 3 ? ctx_.hand.FormMode : 1;
    editable_ = ctx_.Seti.DataEditable;
    // newSlipDate reads today_, so it must be set first; a read-only book starts on today.
    date_ = editable_ ? newSlipDate() : today_;
    loadPreferences();
    buildGrid();
    openNo_ = ctx_.hand.SlipOpenNo;
    copyNo_ = ctx_.hand.SlipCopyNo;
    // A non-zero open or copy number reopens a stored slip: a positive copy number copies it,
    // anything else views it.
    if (openNo_ != 0 || copyNo_ != 0) {
        slipNo_ = openNo_;
        if (copyNo_ <= 0)
            enterView();
        else
            enterCopy();
    } else {
        // A date handed over by the caller, when the slip may carry it.
        const int handed = ctx_.hand.SlipOpenDate;
        // A read-only book takes any positive handed date; an editable one only a valid date from
        // rangeStart to rangeEnd.
        if (handed > 0 && (!editable_ || (handed >= rangeStart() && handed <= rangeEnd() &&
                                          DateFromInt(handed).isValid())))
            date_ = handed;
        ctx_.hand.SlipOpenDate = today_;
        enterNew();
    }
    // lastDate_ is what acceptDate falls back to when a date is refused.
    lastDate_ = date_;
}

QString SlipEditor::caption() const {
    // While edited, the caption keeps the state the slip was entered in; e.g. a new transfer slip
    // being edited reads "振替伝票 新規".
    const SlipState shown = state_ == SlipState::Change ? captionState_ : state_;
    return SlipKindName(kind_) + QStringLiteral("伝票 ") + SlipStateText(shown);
}

void SlipEditor::loadPreferences() {
    prefs_.load(ctx_.path(files::Haset));
}

void SlipEditor::buildGrid() {
    displaced_.clear();
    for (itiranSet& l : lines_)
        ClearLine(l);
    curLine_ = first_ = last_ = 1;
    curCol_ = 0;
}

void SlipEditor::enterNew() {
    displaced_.clear();
    // NewSlip empties the lines and draws one above the highest stored slip number.
    slipNo_ = NewSlip(ctx_, lines_);
    state_ = captionState_ = SlipState::New;
    modeText_ = QStringLiteral("新規");
    curLine_ = first_ = last_ = 1;
    curCol_ = 0;
    commands_ = SlipCommands();
    commands_.slipMenu = true;
    // The trash button appears only when some slip already has trashed rows.
    commands_.trashButton =
        ctx_.books.QueryCount(QStringLiteral("SELECT 1 FROM SiwakeTable "
                                             "WHERE DenNo>0 AND DelChk=1 AND PASSWORDCHK=0")) > 0;
}

void SlipEditor::enterView() {
    displaced_.clear();
    // LoadSlip gives 0 when the slip has no live rows; the current date then stays.
    const int d = LoadSlip(ctx_, lines_, slipNo_, kind_);
    if (d > 0) {
        date_ = lastDate_ = d;
        ctx_.hand.SlipOpenDate = d;
    }
    state_ = captionState_ = SlipState::View;
    commands_ = SlipCommands();
    commands_.slipMenu = true;
    commands_.newSlip = true;
    commands_.print = true;
    commands_.trashSlip = editable_;
}

void SlipEditor::enterExtract() {
    modeText_ = QStringLiteral("抽出");
    buildGrid();
    const int d = LoadSlip(ctx_, lines_, slipNo_, kind_);
    if (d > 0) {
        date_ = lastDate_ = d;
        ctx_.hand.SlipOpenDate = d;
    }
    state_ = captionState_ = SlipState::Extract;
    commands_ = SlipCommands();
    commands_.slipMenu = true;
    commands_.print = true;
    commands_.trashSlip = editable_;
    commands_.cancelExtract = true;
    commands_.slipList = true;
    // Extract is off while a listed slip is shown; cancelling the extract and the list are offered
    // instead.
    commands_.extractEnabled = false;
}

void SlipEditor::enterCopy() {
    buildGrid();
    const int d = LoadSlip(ctx_, lines_, slipNo_, kind_);
    if (d > 0)
        ctx_.hand.SlipOpenDate = d;
    // Zeroed ids make every line a new row at save, so the source slip's rows are not touched.
    for (itiranSet& l : lines_)
        l.id = 0;
    // The date is the source slip's when it has rows, else the handed date if positive.
    if (ctx_.hand.SlipOpenDate > 0)
        date_ = lastDate_ = ctx_.hand.SlipOpenDate;
    // From here on the slip number is the copy's own, from the hand-over.
    slipNo_ = copyNo_;
    state_ = captionState_ = SlipState::Copy;
    commands_ = SlipCommands();
    commands_.newSlip = true;
    commands_.print = true;
    commands_.trashSlip = editable_;
}

void SlipEditor::markChanged() {
    // Only the first change replaces the commands, leaving save and cancel alone; captionState_ is
    // kept, so the caption still names the state entered.
    if (state_ == SlipState::Change)
        return;
    state_ = SlipState::Change;
    commands_ = SlipCommands();
    commands_.save = true;
    commands_.cancelEdit = true;
}

void SlipEditor::changedIfContent() {
    // A date or department choice on a slip with no accounts yet is not counted as a change.
    if (SlipHasContent(lines_, kind_))
        markChanged();
}

bool SlipEditor::canClose() {
    // Unsaved work exists exactly when save is offered; the question defaults to No.
    if (!commands_.save)
        return true;
    return ctx_.prompter().askWithDefault(QStringLiteral("破棄していいですか"),
                                          QStringLiteral("破棄確認"), Buttons::YesNo,
                                          Answer::No) == Answer::Yes;
}

EscapeAction SlipEditor::escapeAction() const {
    // An extract is cancelled first; before the list was ever opened Escape closes the form,
    // afterwards it cancels an edit or does nothing.
    if (commands_.cancelExtract)
        return EscapeAction::CancelExtract;
    if (!listOpened_)
        return EscapeAction::Close;
    if (commands_.cancelEdit)
        return EscapeAction::CancelEdit;
    return EscapeAction::None;
}

// ---------------------------------------------------------------------------------------------
// Grid

QStringList SlipEditor::columnKeys() const {
    // Transfer slips have six columns and cash slips four, so a column index means a different
    // field per kind; every index below is resolved through this list.
    if (kind_ == kSlipTransfer)
        return {QStringLiteral("bumon"),  QStringLiteral("kari"),     QStringLiteral("karikata"),
                QStringLiteral("tekiyo"), QStringLiteral("kasikata"), QStringLiteral("kasi")};
    return {QStringLiteral("bumon"), QStringLiteral("aite"), QStringLiteral("tekiyo"),
            QStringLiteral("kingaku")};
}

QStringList SlipEditor::columnCaptions() const {
    QStringList out;
    for (const QString& key : columnKeys())
        out << ColumnCaption(key);
    return out;
}

QString SlipEditor::columnKey(int column) const {
    // Out of range gives an empty key.
    return columnKeys().value(column);
}

int SlipEditor::columnOf(const QString& key) const {
    // -1 when the kind has no such column, e.g. "aite" on a transfer slip.
    return static_cast<int>(columnKeys().indexOf(key));
}

bool SlipEditor::columnIsAmount(int column) const {
    const QString key = columnKey(column);
    return key == QLatin1String("kari") || key == QLatin1String("kasi") ||
           key == QLatin1String("kingaku");
}

bool SlipEditor::columnEditable(int column) const {
    // Only amounts and the description are typed; departments and accounts come from pickers.
    return editable_ && (columnIsAmount(column) || columnKey(column) == QLatin1String("tekiyo"));
}

bool SlipEditor::inputMethodOn(int column) const {
    return editable_ && columnKey(column) == QLatin1String("tekiyo");
}

int SlipEditor::rowCount() const {
    const itiranSet& tenth = lines_[kSlipLines - 1];
    // All ten lines are shown once the tenth is stored or shows text; otherwise kGridLines.
    return tenth.id > 0 || rowShowsText(kSlipLines) ? kSlipLines : kGridLines;
}

itiranSet& SlipEditor::lineAt(int line) {
    // line is 1-based; callers check validLine first.
    return lines_[static_cast<size_t>(line - 1)];
}

const itiranSet& SlipEditor::lineAt(int line) const {
    return lines_[static_cast<size_t>(line - 1)];
}

QString SlipEditor::cellText(int line, int column) const {
    if (!validLine(line))
        return QString();
    const itiranSet& l = lineAt(line);
    const QString key = columnKey(column);
    // The department column shows only the debit side's department.
    if (key == QLatin1String("bumon"))
        return twoLines(l.KariBumonBunName, l.KariBumonName);
    if (key == QLatin1String("kari"))
        return MoneyText(false, l.Kari_KingakuC);
    if (key == QLatin1String("kasi"))
        return MoneyText(false, l.Kasi_KingakuC);
    // Account cells stay empty without an id, whatever names the line holds.
    if (key == QLatin1String("karikata"))
        return l.Kariid > 0 ? twoLines(l.KariBunName, l.KariName) : QString();
    if (key == QLatin1String("kasikata"))
        return l.Kasiid > 0 ? twoLines(l.KasiBunName, l.KasiName) : QString();
    if (key == QLatin1String("aite"))
        return l.Aiteid > 0 ? twoLines(l.AiteBunName, l.AiteName) : QString();
    // The signed amount, so a cash row stored the other way round shows negative.
    if (key == QLatin1String("kingaku"))
        return MoneyText(false, l.SignedKingaku);
    if (key == QLatin1String("tekiyo"))
        return l.Tekiyou;
    return QString();
}

bool SlipEditor::rowShowsText(int line) const {
    // What counts as text depends on the kind's columns: a transfer slip ignores the counter
    // account and the signed amount.
    for (int c = 0; c < columnCount(); ++c)
        if (!cellText(line, c).isEmpty())
            return true;
    return false;
}

bool SlipEditor::lineMarkedDeleted(int line) const {
    return validLine(line) && lineAt(line).DeletedMark;
}

QString SlipEditor::footerText(int column) const {
    // Every amount column shows the same slip total; an overflow shows its message in place of a
    // number.
    if (!columnIsAmount(column))
        return QString();
    try {
        return MoneyText(true, SlipTotal(lines_));
    } catch (const MoneyOverflow& e) {
        return e.message();
    }
}

QVector<int> SlipEditor::columnWidths(int gridWidth) const {
    return LoadGridWidths(ctx_.appDir(), kGridKey, columnKeys(), gridWidth);
}

void SlipEditor::saveColumnWidths(const QVector<int>& widths) {
    SaveGridWidths(ctx_.appDir(), kGridKey, columnKeys(), widths);
}

// ---------------------------------------------------------------------------------------------
// Date

int SlipEditor::newSlipDate() const {
    // Today when it lies in the period; else the date of the period's highest-numbered slip; with
    // none, the period's start if today is before it and its end otherwise.
    const int from = ctx_.Seti.PeriodStart;
    const int to = ctx_.Seti.PeriodEnd;
    if (today_ >= from && today_ <= to)
        return today_;
    const int last = LastSlipDate(ctx_, from, to);
    if (last > 0)
        return last;
    return today_ < from ? from : to;
}

int SlipEditor::rangeStart() const {
    return ctx_.Seti.PeriodStart;
}

int SlipEditor::rangeEnd() const {
    // Dates are accepted up to the end of the next period, not only the current one.
    return PeriodSpan(ctx_.Seti, PeriodKind::Next).to;
}

bool SlipEditor::acceptDate(int date, bool fromCalendar) {
    // A read-only form accepts only the date already shown and changes nothing.
    if (!editable_)
        return date == date_;
    const bool valid = DateFromInt(date).isValid();
    if (!valid || date < rangeStart() || date > rangeEnd()) {
        // A bad date gets a message only when picked in the calendar; typed or picked, lastDate_
        // is restored.
        if (fromCalendar)
            ctx_.prompter().message(
                QStringLiteral("日付が範囲外(") + DateText(rangeStart(), QStringLiteral("/")) +
                    QStringLiteral("～") + DateText(rangeEnd(), QStringLiteral("/")) +
                    QStringLiteral(")\r\n元に戻します"),
                kConfirm);
        date_ = lastDate_;
        return false;
    }
    const bool moved = date != date_;
    date_ = lastDate_ = date;
    // Moving the date counts as a change only when some line has accounts.
    if (moved)
        changedIfContent();
    return true;
}

bool SlipEditor::pickDate(int date) {
    return acceptDate(date, true);
}

bool SlipEditor::checkDate(int date) {
    return acceptDate(date, false);
}

// ---------------------------------------------------------------------------------------------
// Cells and pickers

CellEntry SlipEditor::enterCell(int line, int column) {
    if (!validLine(line))
        line = 1;
    if (column < 0 || column >= columnCount())
        column = 0;
    const int aite = columnOf(QStringLiteral("aite"));
    // On cash slips the description and amount columns right of the counter account cannot be
    // entered before the counter account is picked; the cursor goes back to it.
    if (isCashKind(kind_) && column > aite && lineAt(line).Aiteid <= 0)
        column = aite;
    curLine_ = line;
    curCol_ = column;
    // A one-line selection follows the cursor; a wider one stays.
    if (first_ == last_)
        first_ = last_ = line;
    CellEntry entry{column, Picker::None};
    if (!editable_)
        return entry;
    const QString key = columnKey(column);
    if (key == QLatin1String("bumon")) {
        entry.picker = Picker::Department;
    } else if (key == QLatin1String("karikata") || key == QLatin1String("kasikata") ||
               key == QLatin1String("aite")) {
        entry.picker = Picker::Account;
    } else if (key == QLatin1String("tekiyo")) {
        entry.picker = Picker::Description;
        // The picker lists the dictionary entries for this line's accounts.
        loadLineDescriptions(line);
    }
    return entry;
}

void SlipEditor::setSelection(int firstLine, int lastLine) {
    first_ = std::max(1, std::min(firstLine, lastLine));
    last_ = std::min(kSlipLines, std::max(firstLine, lastLine));
}

void SlipEditor::beginCellEdit(int line, int column) {
    edit_.begin(line, column, cellText(line, column));
}

bool SlipEditor::finishCellEdit(int line, int column, const QString& text) {
    const QString before =
        edit_.finish(line, column, [this, line, column] { return cellText(line, column); });
    // An unchanged text, or one in a cell that takes no typing, is accepted without marking a
    // change.
    if (!editable_ || !validLine(line) || !columnEditable(column) || text == before)
        return true;
    itiranSet& l = lineAt(line);
    const QString key = columnKey(column);
    if (key == QLatin1String("tekiyo")) {
        const QString field = QStringLiteral("%1行目の摘要").arg(line);
        // Problem texts name the line, e.g. "3行目の摘要"; returning false refuses the text.
        if (const QString problem = TextInputProblem(text, kDescriptionChars, field);
            !problem.isEmpty()) {
            ctx_.prompter().message(problem, kConfirm);
            return false;
        }
        l.Tekiyou = text;
    } else {
        const TypedAmount amount = ReadTypedAmount(text, kMaxAmountDigits);
        if (!amount.ok()) {
            QString message = TypedAmountMessage(amount.error, kMaxAmountDigits);
            // A negative amount gets a hint pointing at the other cash slip, or at swapping sides
            // on a transfer slip.
            if (amount.error == AmountTextError::Negative)
                message += QStringLiteral("\r\n") + negativeAmountHint();
            ctx_.prompter().message(message, kConfirm);
            return false;
        }
        // A typed amount goes on both sides; on a cash slip it is also the signed amount, and the
        // debit and credit ids are derived from it again.
        l.Kari_KingakuC = amount.value;
        l.Kasi_KingakuC = amount.value;
        if (key == QLatin1String("kingaku")) {
            l.SignedKingaku = amount.value;
            SetCashSides(l, kind_);
        }
    }
    markChanged();
    return true;
}

QString SlipEditor::negativeAmountHint() const {
    if (kind_ == kSlipCashReceipt)
        return QStringLiteral("払い出しは出金伝票で入力してください");
    if (kind_ == kSlipCashPayment)
        return QStringLiteral("受け入れは入金伝票で入力してください");
    return QStringLiteral("借方と貸方の科目を入れ替えて入力してください");
}

// Returns the next column, clamped to the last, or -1 when nothing changed; the department goes on
// both sides.
int SlipEditor::pickDepartment(int bumonid) {
    if (!editable_ || !validLine(curLine_))
        return -1;
    itiranSet& l = lineAt(curLine_);
    // A line marked deleted takes no department until the mark is undone.
    if (l.DeletedMark) {
        ctx_.prompter().message(
            QStringLiteral("この行は削除になっています\r\n削除を解除してから実行してください"),
            kConfirm);
        return -1;
    }
    const BumonData_r* dept = FindDepartment(ctx_, bumonid);
    if (!dept)
        return -1;
    SetLineDepartment(l, dept);
    curCol_ = std::min(curCol_ + 1, columnCount() - 1);
    changedIfContent();
    return curCol_;
}

int SlipEditor::pickAccount(int kamokuid) {
    if (!editable_ || !validLine(curLine_))
        return -1;
    const Kamokudata_Type* account = FindAccount(ctx_, kamokuid);
    if (!account)
        return -1;
    itiranSet& l = lineAt(curLine_);
    if (kind_ == kSlipTransfer) {
        // On a transfer slip the department, debit amount and debit account columns (0 to 2) pick
        // the debit side, later columns the credit side.
        const bool debitSide = curCol_ <= columnOf(QStringLiteral("karikata"));
        // An account already on the opposite side is refused.
        if ((debitSide && kamokuid == l.Kasiid) || (!debitSide && kamokuid == l.Kariid)) {
            ctx_.prompter().message(QStringLiteral("貸借が同じです"), kConfirm);
            return -1;
        }
        SetLineAccount(l, debitSide ? 0 : 1, *account);
    } else {
        if (kamokuid == kCashAccount) {
            ctx_.prompter().message(QStringLiteral("現金は選択できません"), kConfirm);
            return -1;
        }
        SetLineAccount(l, 2, *account);
        // The counter account sets the debit and credit ids through SetCashSides.
        SetCashSides(l, kind_);
        // Keep both sides' names in step with the ids for a later paste into a transfer slip.
        FillAccountFields(ctx_, l, kind_);
    }
    // A cut line that gets both accounts again loses its cut mark, so the next save stores it, in
    // its old row when that row is still this slip's, instead of deleting it.
    if (l.Kariid > 0 && l.Kasiid > 0)
        l.CutMark = false;
    curCol_ = std::min(curCol_ + 1, columnCount() - 1);
    changedIfContent();
    return curCol_;
}

QVector<TreeNode> SlipEditor::departmentTree() const {
    return FillDepartmentTree(ctx_, 2);
}

QVector<TreeNode> SlipEditor::accountTree() const {
    return FillAccountTree(ctx_, 2);
}

// ---------------------------------------------------------------------------------------------
// Descriptions

DictionaryAccounts SlipEditor::lineAccountsForDictionary(int line) const {
    // Cash slips file descriptions under cash and the counter account, for receipts and payments
    // alike.
    const itiranSet& l = lineAt(line);
    if (kind_ == kSlipTransfer)
        return DictionaryAccounts{l.Kariid, l.Kasiid};
    return DictionaryAccounts{kCashAccount, l.Aiteid};
}

void SlipEditor::loadLineDescriptions(int line) {
    const itiranSet& l = lineAt(line);
    if (kind_ == kSlipTransfer)
        descriptions_.dictionary().LoadDescriptions(l.Kariid, l.Kasiid, true);
    else
        descriptions_.dictionary().LoadAccountDescriptions(l.Aiteid);
}

DescriptionGrid SlipEditor::descriptionGrid() const {
    return descriptions_.grid();
}

bool SlipEditor::descriptionCellHasEntry(int row, int column) const {
    return descriptions_.cellHasEntry(row, column);
}

int SlipEditor::pickDescription(int row, int column) {
    if (!editable_ || !descriptions_.cellHasEntry(row, column) || !validLine(curLine_))
        return -1;
    // The cursor moves just right of the description column, or stays on the last column.
    lineAt(curLine_).Tekiyou = descriptions_.cellText(row, column);
    const int tekiyo = columnOf(QStringLiteral("tekiyo"));
    curCol_ = std::min(tekiyo + 1, columnCount() - 1);
    changedIfContent();
    return curCol_;
}

InputRequest SlipEditor::addDescriptionRequest() {
    return descriptions_.addRequest();
}

InputRequest SlipEditor::correctDescriptionRequest(int row, int column) {
    return descriptions_.correctRequest(row, column);
}

void SlipEditor::finishDescriptionDialog(const InputDialogModel& dialog) {
    if (!validLine(curLine_))
        return;
    // After a dictionary change the line's list is reloaded so the picker shows it.
    if (descriptions_.finishDialog(dialog, lineAccountsForDictionary(curLine_)))
        loadLineDescriptions(curLine_);
}

void SlipEditor::deleteDescription(int row, int column) {
    if (descriptions_.deleteEntry(row, column) && validLine(curLine_))
        loadLineDescriptions(curLine_);
}

InCellCommands SlipEditor::inCellCommands(bool canUndo, const QString& selectedText,
                                          bool allSelected, bool clipboardHasText) const {
    // Derived only from the text box's state; registering also needs an editable form and a text
    // the dictionary accepts.
    InCellCommands c;
    c.undo = canUndo;
    c.cut = c.copy = !selectedText.isEmpty();
    c.paste = clipboardHasText;
    c.selectAll = !allSelected;
    c.registerDescription = canRegisterSelection(selectedText);
    return c;
}

bool SlipEditor::canRegisterSelection(const QString& selected) const {
    return editable_ && descriptions_.canRegister(selected);
}

bool SlipEditor::registerSelection(const QString& selected) {
    if (!canRegisterSelection(selected) || !validLine(curLine_))
        return false;
    if (!descriptions_.registerText(selected, lineAccountsForDictionary(curLine_)))
        return false;
    loadLineDescriptions(curLine_);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Row commands

RowCommands SlipEditor::rowCommands() const {
    RowCommands rc;
    rc.cancelEdit = state_ == SlipState::Change;
    rc.removeCaption = QStringLiteral("行削除");
    rc.cutMenuCaption = QStringLiteral("行切り取り");
    if (!editable_ || !validLine(curLine_))
        return rc;
    const itiranSet& l = lineAt(curLine_);
    const bool text = rowShowsText(curLine_);
    // Stored lines with text can be cut, copied and removed, unstored ones with text only cleared;
    // the cut menu item of an unstored line reads "行クリア".
    const bool stored = l.id > 0;
    rc.clear = !stored && text;
    rc.cut = rc.copy = rc.remove = stored && text;
    rc.paste = !clipboard_.isEmpty();
    if (l.DeletedMark)
        rc.removeCaption = QStringLiteral("行削除取り消し");
    if (!stored)
        rc.cutMenuCaption = QStringLiteral("行クリア");
    return rc;
}

void SlipEditor::clearRows() {
    if (!editable_)
        return;
    // Only unstored lines of the selection are cleared; stored ones are left for delete.
    for (int line = first_; line <= last_; ++line)
        if (lineAt(line).id == 0)
            ClearLine(lineAt(line));
}

void SlipEditor::copyRows() {
    if (!editable_)
        return;
    QVector<itiranSet> copied;
    for (int line = first_; line <= last_; ++line)
        if (rowShowsText(line))
            copied.push_back(lineAt(line));
    // Lines showing no text are skipped; the copies go in as new lines (id 0) stamped with this
    // slip's kind, and an empty selection leaves the clipboard as it was.
    clipboard_.fill(copied, {false, kind_});
}

void SlipEditor::cutRows() {
    if (!editable_)
        return;
    QVector<itiranSet> cut;
    for (int line = first_; line <= last_; ++line) {
        if (!rowShowsText(line))
            continue;
        itiranSet& l = lineAt(line);
        cut.push_back(l);
        // The stored row stays marked so that the next save removes it, unless the line is
        // pasted back into this slip first.
        const int id = l.id;
        // ClearLine drops the marks too, so only the id and the cut mark are put back.
        ClearLine(l);
        if (id > 0) {
            l.id = id;
            l.CutMark = true;
        }
    }
    // When nothing was cut, the clipboard and the state stay as they were.
    if (clipboard_.fill(cut, {true, kind_}))
        markChanged();
}

void SlipEditor::normalisePasted(itiranSet& c) const {
    // Lines copied in the general ledger carry the amount on one side only; a slip line holds
    // it on both.
    const qint64 amount = c.Kari_KingakuC != 0 ? c.Kari_KingakuC : c.Kasi_KingakuC;
    c.Kari_KingakuC = c.Kasi_KingakuC = amount;
    if (c.KasiBumonid == 0 && c.KariBumonid > 0)
        c.KasiBumonid = c.KariBumonid;
    const int debitDept = c.KariBumonid;
    const int creditDept = c.KasiBumonid;
    // SetLineDepartment puts one department on both sides; a different credit department is then
    // looked up on a scratch line and its credit fields copied over.
    SetLineDepartment(c, FindDepartment(ctx_, debitDept));
    if (creditDept != debitDept) {
        itiranSet credit;
        SetLineDepartment(credit, FindDepartment(ctx_, creditDept));
        c.KasiBumonid = creditDept;
        c.KasiBumonBetu = credit.KasiBumonBetu;
        c.KasiSubNo = credit.KasiSubNo;
        c.KasiBumonBunName = credit.KasiBumonBunName;
        c.KasiBumonName = credit.KasiBumonName;
    }
    c.SignedKingaku = amount;
    if (isCashKind(kind_)) {
        // The counter account is the side that is not cash. A line copied in another account's
        // ledger names that ledger's other side as its counter account, which may be cash.
        int counter = c.Aiteid;
        bool reversed = false;
        // Cash on the debit side is a receipt's own layout; on a payment slip it is the other way
        // round and the amount shows negative. Example: debit cash, credit account 4, pasted into
        // a payment: counter 4, signed amount -amount.
        if (c.Kariid == kCashAccount && c.Kasiid > 0 && c.Kasiid != kCashAccount) {
            counter = c.Kasiid;
            reversed = kind_ == kSlipCashPayment;
        } else if (c.Kasiid == kCashAccount && c.Kariid > 0 && c.Kariid != kCashAccount) {
            counter = c.Kariid;
            reversed = kind_ == kSlipCashReceipt;
        }
        c.Aiteid = counter;
        if (reversed)
            c.SignedKingaku = -amount;
        // With no counter account the copied sides stay as they were.
        if (counter > 0)
            SetCashSides(c, kind_);
    }
    FillAccountFields(ctx_, c, kind_);
    c.CutMark = c.DeletedMark = false;
    c.NewLineMark = false;
    c.FurikaeBetu = 0;
}

bool SlipEditor::pasteRows() {
    if (!editable_ || clipboard_.isEmpty() || !validLine(curLine_))
        return false;
    // On cash slips one line stamped with another kind refuses the whole paste.
    if (isCashKind(kind_)) {
        for (const itiranSet& c : clipboard_.lines()) {
            if (c.FurikaeBetu != kind_) {
                ctx_.prompter().message(
                    QStringLiteral("振替の種別が違いますので貼り付けが出来ません"), kConfirm);
                return false;
            }
        }
    }
    // The lines as they land; a line that could not be stored is refused before anything moves.
    QVector<itiranSet> pasted;
    bool overwrites = false;
    const QVector<itiranSet>& clip = clipboard_.lines();
    for (int k = 0; k < clip.size() && curLine_ + k <= kSlipLines; ++k) {
        itiranSet c = clip.at(k);
        normalisePasted(c);
        // Each line is checked as it would land, after normalising.
        const QString problem = LineSidesProblem(c, kind_);
        if (!problem.isEmpty()) {
            ctx_.prompter().message(problem, kConfirm);
            return false;
        }
        overwrites = overwrites || rowShowsText(curLine_ + k);
        pasted.push_back(c);
    }
    // Pasting over lines that hold something replaces them: then No is the safe answer.
    if (ctx_.prompter().askWithDefault(QStringLiteral("コピーデータを貼り付けますか"), kConfirm,
                                       Buttons::YesNo,
                                       overwrites ? Answer::No : Answer::Yes) != Answer::Yes)
        return false;

    // The ids stored in the slip before the paste, and below the ids the clipboard brings.
    QSet<int> storedBefore;
    for (const itiranSet& l : lines_)
        if (l.id > 0)
            storedBefore.insert(l.id);
    QSet<int> clipIds;
    for (const itiranSet& c : clip)
        if (c.id > 0)
            clipIds.insert(c.id);

    // The paste is built on a copy, and lines_ changes only as a whole at the end.
    SlipLines out = lines_;
    QSet<int> targets;
    QSet<int> keptIds;
    // Lines that do not fit stay in the clipboard (and cut rows stay marked).
    for (int k = 0; k < pasted.size(); ++k) {
        const int line = curLine_ + k;
        itiranSet c = pasted.at(k);
        const int targetId = lineAt(line).id;
        if (targetId > 0 && !clipIds.contains(targetId)) {
            // Pasting over a stored line replaces its content in its own row; a moved line's
            // old row is then removed through its cut mark.
            c.id = targetId;
        } else if (c.id > 0) {
            keptIds.insert(c.id);
        }
        out[static_cast<size_t>(line - 1)] = c;
        targets.insert(line);
    }
    // A moved line keeps its row: the line it was cut from gives up the id and the cut mark.
    for (int line = 1; line <= kSlipLines; ++line) {
        itiranSet& l = out[static_cast<size_t>(line - 1)];
        if (!targets.contains(line) && l.id > 0 && keptIds.contains(l.id)) {
            l.id = 0;
            l.CutMark = false;
        }
    }
    // A stored row that no line holds any more (its line was pasted over) goes at the next save.
    for (const itiranSet& l : out)
        storedBefore.remove(l.id);
    // These ids go to SaveSlip with the next save.
    for (int id : storedBefore)
        displaced_.push_back(id);
    lines_ = out;
    markChanged();
    return true;
}

bool SlipEditor::deleteRows() {
    if (!editable_ || !validLine(curLine_))
        return false;
    // The current line's mark decides the question and its default: undoing defaults to Yes,
    // deleting to No.
    const bool undo = lineAt(curLine_).DeletedMark;
    const QString question =
        undo ? QStringLiteral("削除を取り消しますか")
             : QStringLiteral(
                   "登録した時点で削除されますが、削除しますか\r\n未登録データはクリアされます");
    if (!ConfirmRowCommand(ctx_.prompter(), question, QStringLiteral("削除確認"),
                           undo ? Answer::Yes : Answer::No))
        return false;
    // Unstored lines are cleared and each stored line's mark is toggled on its own, so a selection
    // of marked and unmarked lines flips each way.
    for (int line = first_; line <= last_; ++line) {
        itiranSet& l = lineAt(line);
        if (l.id == 0)
            ClearLine(l);
        else
            l.DeletedMark = !l.DeletedMark;
    }
    markChanged();
    return true;
}

bool SlipEditor::cancelEdit() {
    if (state_ != SlipState::Change)
        return false;
    if (ctx_.prompter().askWithDefault(QStringLiteral("編集をキャンセルしますか"), kConfirm,
                                       Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;
    // A copy goes back to viewing the slip it was made from; otherwise a new slip starts with a
    // fresh number.
    if (copyNo_ != 0) {
        // Back to the slip the copy was made from, as stored.
        slipNo_ = openNo_;
        buildGrid();
        enterView();
    } else {
        for (itiranSet& l : lines_)
            l.id = 0;
        enterNew();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Slip commands

bool SlipEditor::newSlipCommand() {
    // A copy not yet saved is given up by a new slip.
    const Answer safe = state_ == SlipState::Copy ? Answer::No : Answer::Yes;
    if (ctx_.prompter().askWithDefault(QStringLiteral("新規伝票を発行しますか"), kConfirm,
                                       Buttons::YesNo, safe) != Answer::Yes)
        return false;
    enterNew();
    return true;
}

QVector<int> SlipEditor::incompleteLines() const {
    // Lines the save would skip though they hold an account, an amount or a description; marked
    // and complete lines are left out, and numbers are 1-based.
    QVector<int> out;
    for (int line = 1; line <= kSlipLines; ++line) {
        const itiranSet& l = lineAt(line);
        if (l.DeletedMark || l.CutMark || LineComplete(l, kind_))
            continue;
        // A department alone is nothing to store; anything else is work the save would lose.
        const bool accounts = kind_ == kSlipTransfer ? l.Kariid > 0 || l.Kasiid > 0 : l.Aiteid > 0;
        if (accounts || l.Kari_KingakuC != 0 || l.Kasi_KingakuC != 0 || !l.Tekiyou.isEmpty())
            out.push_back(line);
    }
    return out;
}

QString SlipEditor::missingAccountText(int line) const {
    const itiranSet& l = lineAt(line);
    QString missing;
    if (kind_ != kSlipTransfer)
        missing = QStringLiteral("相手科目");
    else if (l.Kariid <= 0 && l.Kasiid <= 0)
        missing = QStringLiteral("借方科目と貸方科目");
    else if (l.Kariid <= 0)
        missing = QStringLiteral("借方科目");
    else
        missing = QStringLiteral("貸方科目");
    return QString::number(line) + QStringLiteral("行目：") + missing +
           QStringLiteral("がありません");
}

void SlipEditor::goToMissingAccount(int line) {
    const itiranSet& l = lineAt(line);
    // The selection shrinks to that line; on a transfer slip the debit account column is chosen
    // when it is missing, else the credit one.
    curLine_ = first_ = last_ = line;
    if (kind_ != kSlipTransfer)
        curCol_ = columnOf(QStringLiteral("aite"));
    else
        curCol_ = columnOf(l.Kariid <= 0 ? QStringLiteral("karikata") : QStringLiteral("kasikata"));
}

bool SlipEditor::confirmSave() {
    // The same lines SlipWriter::check looks at, so a refused line gets a message and the cursor
    // instead of an error from the write.
    for (int line = 1; line <= kSlipLines; ++line) {
        const itiranSet& l = lineAt(line);
        if (l.DeletedMark || l.CutMark || !LineComplete(l, kind_))
            continue;
        const QString problem = LineSidesProblem(l, kind_);
        if (!problem.isEmpty()) {
            ctx_.prompter().message(problem, kConfirm);
            goToMissingAccount(line);
            return false;
        }
    }
    const QVector<int> incomplete = incompleteLines();
    if (incomplete.isEmpty())
        return ctx_.prompter().ask(QStringLiteral("保存しますか"), QStringLiteral("保存確認"),
                                   Buttons::YesNo) == Answer::Yes;

    QStringList list;
    for (int line : incomplete)
        list << missingAccountText(line);
    const QString head = QStringLiteral("科目が選ばれていない行は保存できません\r\n") +
                         list.join(QStringLiteral("\r\n"));
    // With no complete line there is nothing to save: only a message, and the answer is No.
    bool anyComplete = false;
    for (const itiranSet& l : lines_)
        anyComplete = anyComplete || (!l.DeletedMark && !l.CutMark && LineComplete(l, kind_));
    bool saveComplete = false;
    // No is the default; answering it returns to the first incomplete line.
    if (anyComplete)
        saveComplete = ctx_.prompter().askWithDefault(
                           head + QStringLiteral("\r\n\r\n科目のそろった行だけを保存しますか\r\n"
                                                 "上の行は破棄されます\r\n"
                                                 "「いいえ」で入力に戻ります"),
                           QStringLiteral("保存確認"), Buttons::YesNo, Answer::No) == Answer::Yes;
    else
        ctx_.prompter().message(head, QStringLiteral("保存確認"));
    if (!saveComplete)
        goToMissingAccount(incomplete.first());
    return saveComplete;
}

SaveOutcome SlipEditor::save() {
    if (!editable_)
        return SaveOutcome::Declined;
    if (!confirmSave())
        return SaveOutcome::Declined;
    // SaveSlip throws on failure before the lines or displaced_ change, so a later save can try
    // again.
    SaveSlip(ctx_, lines_, slipNo_, kind_, date_, today_, displaced_);
    displaced_.clear();
    ctx_.hand.SlipChanged = true;
    // A saved copy closes the form; otherwise a new slip follows.
    if (copyNo_ > 0)
        return SaveOutcome::Close;
    for (itiranSet& l : lines_)
        l.id = 0;
    enterNew();
    return SaveOutcome::NewSlip;
}

bool SlipEditor::preparePrint() {
    // While printing_ is set no second print starts.
    if (printing_)
        return false;
    if (editable_ &&
        ctx_.prompter().ask(QStringLiteral("印刷前に登録しますか"), QStringLiteral("登録確認"),
                            Buttons::YesNo) == Answer::Yes) {
        SaveSlip(ctx_, lines_, slipNo_, kind_, date_, today_, displaced_);
        displaced_.clear();
        ctx_.hand.SlipChanged = true;
    }
    printing_ = true;
    return true;
}

void SlipEditor::beforeTrashWindow() {
    // Cleared before the trash window opens, so any text found afterwards was put there while it
    // was open, and a new slip then starts.
    ctx_.hand.HandOverText.clear();
}

void SlipEditor::afterTrashWindow() {
    if (!ctx_.hand.HandOverText.isEmpty())
        enterNew();
}

bool SlipEditor::trashSlipCommand() {
    if (!editable_)
        return false;
    if (ctx_.prompter().askWithDefault(
            QStringLiteral("伝票を削除しますか\r\n削除された伝票は伝票ゴミ箱に入ります"), kConfirm,
            Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;
    TrashSlip(ctx_, slipNo_);
    ctx_.hand.SlipChanged = true;
    // Outside the list a new slip follows the trash.
    if (state_ != SlipState::Extract) {
        enterNew();
        return true;
    }
    rebuildSlipList();
    if (list_.isEmpty()) {
        // With the list empty the form's own kind returns, since a listed slip may have changed
        // kind_.
        kind_ = ctx_.hand.FormMode >= 1 && ctx_.hand.FormMode <= 3 ? ctx_.hand.FormMode : 1;
        buildGrid();
        enterNew();
    } else {
        chooseMonth(0);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Slip list

void SlipEditor::rebuildSlipList() {
    QVector<SlipListEntry> slips;
    // One entry per live numbered slip within the accepted range: its earliest date, the smallest
    // kind of its rows and its debit total, ordered by date then number as GroupSlipsByFiscalMonth
    // needs.
    Statement st = ctx_.books.db().prepare(QStringLiteral(
        "SELECT DenNo, MIN(Hizuke), MIN(FurikaeBetu), SUM(Kari_KingakuC) FROM SiwakeTable "
        "WHERE DenNo>0 AND PASSWORDCHK=0 AND DelChk=0 AND Hizuke>=?1 AND Hizuke<=?2 "
        "GROUP BY DenNo ORDER BY 2, DenNo"));
    st.bind(1, rangeStart()).bind(2, rangeEnd());
    while (st.step()) {
        SlipListEntry e;
        e.slipNo = st.intValue(0);
        e.date = st.intValue(1);
        e.kind = st.intValue(2);
        e.total = st.int64(3);
        // Example: slip 7 of kind 1 reads " 0007 : " followed by its date, "振替" and the total.
        e.text = QStringLiteral(" ") + ZeroPad(e.slipNo, QLatin1Char('0'), 4) +
                 QStringLiteral(" : ") + DateText(e.date, QStringLiteral("/")) +
                 QStringLiteral(" ") + SlipKindName(e.kind) + QStringLiteral(" ") +
                 MoneyText(true, e.total);
        slips.push_back(e);
    }
    // The current period's months followed by the next period's.
    list_ = GroupSlipsByFiscalMonth(FiscalMonths(ctx_.Seti, PeriodKind::Current) +
                                        FiscalMonths(ctx_.Seti, PeriodKind::Next),
                                    slips);
    // Nothing is chosen until chooseMonth.
    listMonth_ = listSlip_ = -1;
}

bool SlipEditor::openSlipList() {
    rebuildSlipList();
    if (list_.isEmpty()) {
        ctx_.prompter().message(QStringLiteral("伝票が１件もありません"), kConfirm);
        return false;
    }
    // From now on Escape cancels an edit instead of closing the form.
    listOpened_ = true;
    chooseMonth(0);
    return true;
}

void SlipEditor::chooseMonth(int index) {
    if (index < 0 || index >= list_.size())
        return;
    listMonth_ = index;
    chooseSlip(0);
}

void SlipEditor::chooseSlip(int index) {
    if (listMonth_ < 0 || index < 0 || index >= list_.at(listMonth_).slips.size())
        return;
    listSlip_ = index;
    const SlipListEntry& e = list_.at(listMonth_).slips.at(index);
    slipNo_ = e.slipNo;
    // The kind comes from the slip so the columns fit it; an unknown kind falls back to transfer.
    kind_ = e.kind >= 1 && e.kind <= 3 ? e.kind : 1;
    enterExtract();
    // Set after enterExtract, so the list's earliest date replaces the first row's date that
    // LoadSlip gave.
    date_ = lastDate_ = e.date;
}

void SlipEditor::cancelSlipList() {
    buildGrid();
    enterNew();
}

// ---------------------------------------------------------------------------------------------
// Preferences

void SlipEditor::setTopColour(const QString& name) {
    // Each preference setter writes to the preference file at once.
    prefs_.setTopColour(ctx_.path(files::Haset), name);
}

void SlipEditor::setBottomColour(const QString& name) {
    prefs_.setBottomColour(ctx_.path(files::Haset), name);
}

void SlipEditor::setFontSize(int size) {
    prefs_.setFontSize(ctx_.path(files::Haset), size);
}

void SlipEditor::setCellsPerRow(int cells) {
    prefs_.setCellsPerRow(ctx_.path(files::Haset), cells);
}

bool SlipEditor::setPanelHeight(int height) {
    return prefs_.setPanelHeight(ctx_.path(files::Haset), height);
}

} // namespace sora
