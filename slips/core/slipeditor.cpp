#include "slips/core/slipeditor.h"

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

QString twoLines(const QString& first, const QString& second) {
    if (first.isEmpty() && second.isEmpty())
        return QString();
    return first + QLatin1Char('\n') + second;
}

bool isCashKind(int kind) {
    return kind == kSlipCashReceipt || kind == kSlipCashPayment;
}

// Sets the sides of a cash slip line from its counter account: receipts debit cash and credit
// the counter account, payments the reverse.
void applyCashSides(itiranSet& l, int kind) {
    if (kind == kSlipCashReceipt) {
        l.Kariid = kCashAccount;
        l.Kasiid = l.Aiteid;
    } else if (kind == kSlipCashPayment) {
        l.Kariid = l.Aiteid;
        l.Kasiid = kCashAccount;
    }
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

QVector<SlipListMonth> GroupSlipsByFiscalMonth(const QVector<DateRange>& months,
                                               const QVector<SlipListEntry>& slips) {
    QVector<SlipListMonth> out;
    int month = 0;
    int listed = -1; // the month of the last list entry
    for (const SlipListEntry& s : slips) {
        while (month < months.size() && s.date > months.at(month).to)
            ++month;
        if (month >= months.size())
            break;
        if (s.date < months.at(month).from)
            continue;
        if (listed != month) {
            const int from = months.at(month).from;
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

SlipEditor::SlipEditor(AppContext& ctx, QVector<itiranSet>& ledgerClipboard)
    : ctx_(ctx), clipboard_(ledgerClipboard), dictionary_(ctx) {}

// ---------------------------------------------------------------------------------------------
// Opening and states

void SlipEditor::open(int today) {
    today_ = today > 0 ? today : IntFromDate(QDate::currentDate());
    kind_ = ctx_.hand.FormMode >= 1 && ctx_.hand.FormMode <= 3 ? ctx_.hand.FormMode : 1;
    editable_ = ctx_.Seti.DataEditable;
    date_ = today_;
    if (editable_) {
        if (date_ < rangeStart())
            date_ = rangeStart();
        else if (date_ > rangeEnd())
            date_ = rangeEnd();
    }
    loadPreferences();
    buildGrid();
    openNo_ = ctx_.hand.SlipOpenNo;
    copyNo_ = ctx_.hand.SlipCopyNo;
    if (openNo_ != 0 || copyNo_ != 0) {
        slipNo_ = openNo_;
        if (copyNo_ <= 0)
            enterView();
        else
            enterCopy();
    } else {
        if (ctx_.hand.SlipOpenDate > 0)
            date_ = ctx_.hand.SlipOpenDate;
        ctx_.hand.SlipOpenDate = today_;
        enterNew();
    }
    lastDate_ = date_;
}

QString SlipEditor::caption() const {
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
    slipNo_ = NewSlip(ctx_, lines_);
    state_ = captionState_ = SlipState::New;
    modeText_ = QStringLiteral("新規");
    curLine_ = first_ = last_ = 1;
    curCol_ = 0;
    commands_ = SlipCommands();
    commands_.slipMenu = true;
    commands_.trashButton =
        ctx_.books.QueryCount(QStringLiteral("SELECT 1 FROM SiwakeTable "
                                             "WHERE DenNo>0 AND DelChk=1 AND PASSWORDCHK=0")) > 0;
}

void SlipEditor::enterView() {
    displaced_.clear();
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
    commands_.extractEnabled = false;
}

void SlipEditor::enterCopy() {
    buildGrid();
    const int d = LoadSlip(ctx_, lines_, slipNo_, kind_);
    if (d > 0)
        ctx_.hand.SlipOpenDate = d;
    for (itiranSet& l : lines_)
        l.id = 0;
    if (ctx_.hand.SlipOpenDate > 0)
        date_ = lastDate_ = ctx_.hand.SlipOpenDate;
    slipNo_ = copyNo_;
    state_ = captionState_ = SlipState::Copy;
    commands_ = SlipCommands();
    commands_.newSlip = true;
    commands_.print = true;
    commands_.trashSlip = editable_;
}

void SlipEditor::markChanged() {
    if (state_ == SlipState::Change)
        return;
    state_ = SlipState::Change;
    commands_ = SlipCommands();
    commands_.save = true;
    commands_.cancelEdit = true;
}

void SlipEditor::changedIfContent() {
    if (SlipHasContent(lines_, kind_))
        markChanged();
}

bool SlipEditor::canClose() {
    if (!commands_.save)
        return true;
    return ctx_.prompter().ask(QStringLiteral("破棄していいですか"), QStringLiteral("破棄確認"),
                               Buttons::YesNo) == Answer::Yes;
}

// ---------------------------------------------------------------------------------------------
// Grid

QStringList SlipEditor::columnKeys() const {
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
    return columnKeys().value(column);
}

int SlipEditor::columnOf(const QString& key) const {
    return static_cast<int>(columnKeys().indexOf(key));
}

bool SlipEditor::columnIsAmount(int column) const {
    const QString key = columnKey(column);
    return key == QLatin1String("kari") || key == QLatin1String("kasi") ||
           key == QLatin1String("kingaku");
}

bool SlipEditor::columnEditable(int column) const {
    return editable_ && (columnIsAmount(column) || columnKey(column) == QLatin1String("tekiyo"));
}

bool SlipEditor::inputMethodOn(int column) const {
    return editable_ && columnKey(column) == QLatin1String("tekiyo");
}

int SlipEditor::rowCount() const {
    const itiranSet& tenth = lines_[kSlipLines - 1];
    return tenth.id > 0 || rowShowsText(kSlipLines) ? kSlipLines : kGridLines;
}

itiranSet& SlipEditor::lineAt(int line) {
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
    if (key == QLatin1String("bumon"))
        return twoLines(l.KariBumonBunName, l.KariBumonName);
    if (key == QLatin1String("kari"))
        return MoneyText(false, l.Kari_KingakuC);
    if (key == QLatin1String("kasi"))
        return MoneyText(false, l.Kasi_KingakuC);
    if (key == QLatin1String("karikata"))
        return l.Kariid > 0 ? twoLines(l.KariBunName, l.KariName) : QString();
    if (key == QLatin1String("kasikata"))
        return l.Kasiid > 0 ? twoLines(l.KasiBunName, l.KasiName) : QString();
    if (key == QLatin1String("aite"))
        return l.Aiteid > 0 ? twoLines(l.AiteBunName, l.AiteName) : QString();
    if (key == QLatin1String("kingaku"))
        return MoneyText(false, l.SignedKingaku);
    if (key == QLatin1String("tekiyo"))
        return l.Tekiyou;
    return QString();
}

bool SlipEditor::rowShowsText(int line) const {
    for (int c = 0; c < columnCount(); ++c)
        if (!cellText(line, c).isEmpty())
            return true;
    return false;
}

bool SlipEditor::lineMarkedDeleted(int line) const {
    return validLine(line) && lineAt(line).DeletedMark;
}

QString SlipEditor::footerText(int column) const {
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

int SlipEditor::rangeStart() const {
    return ctx_.Seti.PeriodStart;
}

int SlipEditor::rangeEnd() const {
    return MonthsAheadEnd(ctx_.Seti.PeriodEnd, 3);
}

bool SlipEditor::acceptDate(int date, bool fromCalendar) {
    if (!editable_)
        return date == date_;
    const bool valid = DateFromInt(date).isValid();
    if (!valid || date < rangeStart() || date > rangeEnd()) {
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
    if (isCashKind(kind_) && column > aite && lineAt(line).Aiteid <= 0)
        column = aite;
    curLine_ = line;
    curCol_ = column;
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
        loadLineDescriptions(line);
    }
    return entry;
}

void SlipEditor::setSelection(int firstLine, int lastLine) {
    first_ = std::max(1, std::min(firstLine, lastLine));
    last_ = std::min(kSlipLines, std::max(firstLine, lastLine));
}

void SlipEditor::beginCellEdit(int line, int column) {
    editLine_ = line;
    editCol_ = column;
    editStartText_ = cellText(line, column);
}

void SlipEditor::finishCellEdit(int line, int column, const QString& text) {
    const QString before =
        line == editLine_ && column == editCol_ ? editStartText_ : cellText(line, column);
    editLine_ = 0;
    editCol_ = -1;
    if (!editable_ || !validLine(line) || !columnEditable(column) || text == before)
        return;
    itiranSet& l = lineAt(line);
    const QString key = columnKey(column);
    if (key == QLatin1String("tekiyo")) {
        const QString field = QStringLiteral("%1行目の摘要").arg(line);
        if (const QString problem = TextInputProblem(text, kDescriptionChars, field);
            !problem.isEmpty()) {
            ctx_.prompter().message(problem, kConfirm);
            return;
        }
        l.Tekiyou = text;
    } else {
        // Anything but digits (with or without separators) keeps the previous amount.
        const std::optional<qint64> amount = ParseAmountInput(text);
        if (!amount)
            return;
        l.Kari_KingakuC = *amount;
        l.Kasi_KingakuC = *amount;
        if (key == QLatin1String("kingaku")) {
            l.SignedKingaku = *amount;
            applyCashSides(l, kind_);
        }
    }
    markChanged();
}

int SlipEditor::pickDepartment(int bumonid) {
    if (!editable_ || !validLine(curLine_))
        return -1;
    itiranSet& l = lineAt(curLine_);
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
        const bool debitSide = curCol_ <= columnOf(QStringLiteral("karikata"));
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
        applyCashSides(l, kind_);
        // Keep both sides' names in step with the ids for a later paste into a transfer slip.
        FillAccountFields(ctx_, l, kind_);
    }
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

void SlipEditor::lineAccountsForDictionary(int line, int& debit, int& credit) const {
    const itiranSet& l = lineAt(line);
    if (kind_ == kSlipTransfer) {
        debit = l.Kariid;
        credit = l.Kasiid;
    } else {
        debit = kCashAccount;
        credit = l.Aiteid;
    }
}

void SlipEditor::loadLineDescriptions(int line) {
    const itiranSet& l = lineAt(line);
    if (kind_ == kSlipTransfer)
        dictionary_.LoadDescriptions(l.Kariid, l.Kasiid, true);
    else
        dictionary_.LoadAccountDescriptions(l.Aiteid);
}

DescriptionGrid SlipEditor::descriptionGrid() const {
    return dictionary_.FillDescriptionGrid(prefs_.values().cellsPerRow);
}

bool SlipEditor::descriptionCellHasEntry(int row, int column) const {
    const DescriptionGrid grid = descriptionGrid();
    if (row < 0 || row >= grid.rows || column < 0 || column >= grid.columns)
        return false;
    return grid.cell(row, column).id > 0;
}

int SlipEditor::pickDescription(int row, int column) {
    if (!editable_ || !descriptionCellHasEntry(row, column) || !validLine(curLine_))
        return -1;
    const QString text = descriptionGrid().cell(row, column).text;
    lineAt(curLine_).Tekiyou = text;
    const int tekiyo = columnOf(QStringLiteral("tekiyo"));
    curCol_ = std::min(tekiyo + 1, columnCount() - 1);
    changedIfContent();
    return curCol_;
}

InputRequest SlipEditor::addDescriptionRequest() {
    pendingDescriptionId_ = 0;
    ctx_.hand.HandOverText.clear();
    return InputRequest{QString(), QStringLiteral("摘要追加"), QString(), true};
}

InputRequest SlipEditor::correctDescriptionRequest(int row, int column) {
    if (!descriptionCellHasEntry(row, column))
        return addDescriptionRequest();
    const DescriptionCell cell = descriptionGrid().cell(row, column);
    pendingDescriptionId_ = cell.id;
    ctx_.hand.HandOverText = cell.text;
    return InputRequest{QString(), QStringLiteral("摘要訂正"), cell.text, true};
}

void SlipEditor::finishDescriptionDialog(const InputDialogModel& dialog) {
    if (!dialog.confirmed() || !validLine(curLine_))
        return;
    int debit = 0, credit = 0;
    lineAccountsForDictionary(curLine_, debit, credit);
    SaveDescription(ctx_, pendingDescriptionId_, debit, credit, ctx_.hand.HandOverText);
    loadLineDescriptions(curLine_);
}

void SlipEditor::deleteDescription(int row, int column) {
    if (!descriptionCellHasEntry(row, column))
        return;
    const int id = descriptionGrid().cell(row, column).id;
    if (ctx_.prompter().ask(QStringLiteral("削除してもいいですか"), QStringLiteral("削除確認"),
                            Buttons::YesNo) != Answer::Yes)
        return;
    DeleteDescription(ctx_, id);
    if (validLine(curLine_))
        loadLineDescriptions(curLine_);
}

InCellCommands SlipEditor::inCellCommands(bool canUndo, const QString& selectedText,
                                          bool allSelected, bool clipboardHasText) const {
    InCellCommands c;
    c.undo = canUndo;
    c.cut = c.copy = !selectedText.isEmpty();
    c.paste = clipboardHasText;
    c.selectAll = !allSelected;
    c.registerDescription = canRegisterSelection(selectedText);
    return c;
}

bool SlipEditor::canRegisterSelection(const QString& selected) const {
    return editable_ && !selected.isEmpty() && !dictionary_.DescriptionExists(selected);
}

bool SlipEditor::registerSelection(const QString& selected) {
    if (!canRegisterSelection(selected) || !validLine(curLine_))
        return false;
    if (ctx_.prompter().ask(QStringLiteral("摘要辞書に登録しますか"), QString(), Buttons::YesNo) !=
        Answer::Yes)
        return false;
    if (const QString problem = DictionaryTextProblem(selected); !problem.isEmpty()) {
        ctx_.prompter().message(problem, kConfirm);
        return false;
    }
    int debit = 0, credit = 0;
    lineAccountsForDictionary(curLine_, debit, credit);
    SaveDescription(ctx_, 0, debit, credit, selected);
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
    for (int line = first_; line <= last_; ++line)
        if (lineAt(line).id == 0)
            ClearLine(lineAt(line));
}

void SlipEditor::copyRows() {
    if (!editable_)
        return;
    QVector<itiranSet> copied;
    for (int line = first_; line <= last_; ++line) {
        if (!rowShowsText(line))
            continue;
        itiranSet c = lineAt(line);
        c.id = 0;
        c.CutMark = c.DeletedMark = false;
        c.FurikaeBetu = kind_;
        copied.push_back(c);
    }
    if (!copied.isEmpty())
        clipboard_ = copied;
}

void SlipEditor::cutRows() {
    if (!editable_)
        return;
    QVector<itiranSet> cut;
    for (int line = first_; line <= last_; ++line) {
        if (!rowShowsText(line))
            continue;
        itiranSet& l = lineAt(line);
        itiranSet c = l;
        c.CutMark = c.DeletedMark = false;
        c.FurikaeBetu = kind_;
        cut.push_back(c);
        // The stored row stays marked so that the next save removes it, unless the line is
        // pasted back into this slip first.
        const int id = l.id;
        ClearLine(l);
        if (id > 0) {
            l.id = id;
            l.CutMark = true;
        }
    }
    if (cut.isEmpty())
        return;
    clipboard_ = cut;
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
    if (isCashKind(kind_) && c.Aiteid > 0)
        applyCashSides(c, kind_);
    FillAccountFields(ctx_, c, kind_);
    c.SignedKingaku = amount;
    c.CutMark = c.DeletedMark = false;
    c.NewLineMark = false;
    c.FurikaeBetu = 0;
}

bool SlipEditor::pasteRows() {
    if (!editable_ || clipboard_.isEmpty() || !validLine(curLine_))
        return false;
    if (isCashKind(kind_)) {
        for (const itiranSet& c : clipboard_) {
            if (c.FurikaeBetu != kind_) {
                ctx_.prompter().message(
                    QStringLiteral("振替の種別が違いますので貼り付けが出来ません"), kConfirm);
                return false;
            }
        }
    }
    if (ctx_.prompter().ask(QStringLiteral("コピーデータを貼り付けますか"), kConfirm,
                            Buttons::YesNo) != Answer::Yes)
        return false;

    QSet<int> storedBefore;
    for (const itiranSet& l : lines_)
        if (l.id > 0)
            storedBefore.insert(l.id);
    QSet<int> clipIds;
    for (const itiranSet& c : clipboard_)
        if (c.id > 0)
            clipIds.insert(c.id);

    SlipLines out = lines_;
    QSet<int> targets;
    QSet<int> keptIds;
    for (int k = 0; k < clipboard_.size(); ++k) {
        const int line = curLine_ + k;
        if (line > kSlipLines)
            break; // lines that do not fit stay in the clipboard (and cut rows stay marked)
        itiranSet c = clipboard_.at(k);
        normalisePasted(c);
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
    for (int id : storedBefore)
        displaced_.push_back(id);
    lines_ = out;
    markChanged();
    return true;
}

bool SlipEditor::deleteRows() {
    if (!editable_ || !validLine(curLine_))
        return false;
    const QString question =
        lineAt(curLine_).DeletedMark
            ? QStringLiteral("削除を取り消しますか")
            : QStringLiteral(
                  "登録した時点で削除されますが、削除しますか\r\n未登録データはクリアされます");
    if (ctx_.prompter().ask(question, QStringLiteral("削除確認"), Buttons::YesNo) != Answer::Yes)
        return false;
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
    if (ctx_.prompter().ask(QStringLiteral("編集をキャンセルしますか"), kConfirm, Buttons::YesNo) !=
        Answer::Yes)
        return false;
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
    if (ctx_.prompter().ask(QStringLiteral("新規伝票を発行しますか"), kConfirm, Buttons::YesNo) !=
        Answer::Yes)
        return false;
    enterNew();
    return true;
}

SaveOutcome SlipEditor::save() {
    if (!editable_)
        return SaveOutcome::Declined;
    if (ctx_.prompter().ask(QStringLiteral("保存しますか"), QStringLiteral("保存確認"),
                            Buttons::YesNo) != Answer::Yes)
        return SaveOutcome::Declined;
    SaveSlip(ctx_, lines_, slipNo_, kind_, date_, today_, displaced_);
    displaced_.clear();
    ctx_.hand.SlipChanged = true;
    if (copyNo_ > 0)
        return SaveOutcome::Close;
    for (itiranSet& l : lines_)
        l.id = 0;
    enterNew();
    return SaveOutcome::NewSlip;
}

bool SlipEditor::preparePrint() {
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
    ctx_.hand.ReportFamily = QStringLiteral("振替");
    ctx_.hand.HandOverText = QString::number(slipNo_) + QLatin1Char(',') + QString::number(kind_) +
                             QLatin1Char(',') + QString::number(date_);
    ctx_.hand.SlipPrintLines = QVector<itiranSet>(lines_.begin(), lines_.end());
    return true;
}

void SlipEditor::beforeTrashWindow() {
    ctx_.hand.HandOverText.clear();
}

void SlipEditor::afterTrashWindow() {
    if (!ctx_.hand.HandOverText.isEmpty())
        enterNew();
}

bool SlipEditor::trashSlipCommand() {
    if (!editable_)
        return false;
    if (ctx_.prompter().ask(
            QStringLiteral("伝票を削除しますか\r\n削除された伝票は伝票ゴミ箱に入ります"), kConfirm,
            Buttons::YesNo) != Answer::Yes)
        return false;
    TrashSlip(ctx_, slipNo_);
    ctx_.hand.SlipChanged = true;
    if (state_ != SlipState::Extract) {
        enterNew();
        return true;
    }
    rebuildSlipList();
    if (list_.isEmpty()) {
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
        e.text = QStringLiteral(" ") + ZeroPad(e.slipNo, QLatin1Char('0'), 4) +
                 QStringLiteral(" : ") + DateText(e.date, QStringLiteral("/")) +
                 QStringLiteral(" ") + SlipKindName(e.kind) + QStringLiteral(" ") +
                 MoneyText(true, e.total);
        slips.push_back(e);
    }
    list_ = GroupSlipsByFiscalMonth(FiscalMonths(ctx_.Seti, PeriodKind::Current) +
                                        FiscalMonths(ctx_.Seti, PeriodKind::Next),
                                    slips);
    listMonth_ = listSlip_ = -1;
}

bool SlipEditor::openSlipList() {
    rebuildSlipList();
    if (list_.isEmpty()) {
        ctx_.prompter().message(QStringLiteral("伝票が１件もありません"), kConfirm);
        return false;
    }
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
    kind_ = e.kind >= 1 && e.kind <= 3 ? e.kind : 1;
    enterExtract();
    date_ = lastDate_ = e.date;
}

void SlipEditor::cancelSlipList() {
    buildGrid();
    enterNew();
}

// ---------------------------------------------------------------------------------------------
// Preferences

void SlipEditor::setTopColour(const QString& name) {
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
