/*
 * Edits the settings of the current period and its opening balances. FiscalSetModel copies dates,
 * fiscal year, data-set name and organisation names out of ctx.Seti in fill(), lets the setters
 * change those copies while noting any difference, and registerPeriod writes them to the settings
 * file, renaming the data folder when the name changed. Input style, unified balance sheet and
 * organisation names are stored by their own calls. OpeningBalanceModel lists the balance-sheet
 * accounts and the total, difference and carried-over rows for one kind at a time; rebuild must
 * run before the cell queries.
 */
#include "settings/core/fiscal.h"

#include "books/core/amounttext.h"
#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/ini.h"
#include "books/core/money.h"
#include "books/core/settings.h"
#include "books/core/textfile.h"
#include "books/core/textutil.h"
#include "settings/core/initialsetup.h"

#include <QDir>

namespace sora {

namespace {

// Range accepted by setFiscalYear, both ends included.
constexpr int kMinFiscalYear = 1;
constexpr int kMaxFiscalYear = 300;
// Account category whose account backs the carried-over row of the opening-balance grid.
constexpr int kCarriedOverCategory = 18;
// Categories 1 up to this value count as balance-sheet ones in BalanceSheetCategory.
constexpr int kLastBalanceSheetCategory = 9;
// Number of opening-balance columns, KisyuKingaku_1 to KisyuKingaku_10, that setUnified rewrites.
constexpr int kOpeningColumns = 10;

const QString kConfirm = QStringLiteral("確認");
const QString kSettingConfirm = QStringLiteral("設定確認");
const QString kTitleSection = QStringLiteral("決算タイトル");
const QString kTitleKey = QStringLiteral("全部門時タイトル");
const QString kTitleDefault = QStringLiteral("全ての部門");
const QString kSimpleEditSection = QStringLiteral("簡易編集");
const QString kSettingKey = QStringLiteral("設定");
const QString kUnifiedKey = QStringLiteral("貸借統一");

bool BalanceSheetCategory(int category) {
    return category >= 1 && category <= kLastBalanceSheetCategory;
}

QString OpeningColumn(int kind) {
    return QStringLiteral("KisyuKingaku_%1").arg(kind);
}

// Characters accepted as a minus when setAmount reads a negative amount again: ASCII and
// full-width hyphen-minus, the minus sign and two triangle marks.
bool IsMinusSign(QChar c) {
    const char16_t u = c.unicode();
    return u == u'-' || u == u'－' || u == u'−' || u == u'▲' || u == u'△';
}

// Default rename through QDir::rename, giving whether it succeeded; setFolderRename falls back to
// it.
FiscalSetModel::FolderRename DefaultFolderRename() {
    return [](const QString& from, const QString& to) { return QDir().rename(from, to); };
}

} // namespace

QString ReadAllDepartmentsTitle(AppContext& ctx) {
    return ReadIni(ctx.path(files::KankyoSet), kTitleSection, kTitleKey, kTitleDefault);
}

void WriteAllDepartmentsTitle(AppContext& ctx, const QString& title) {
    WriteIni(ctx.path(files::KankyoSet), kTitleSection, kTitleKey, title);
}

bool OpeningBalancesOutsideKind1(const AppContext& ctx) {
    // Departments come in kind order: each kind other than 1 that has departments is looked at
    // once, when the scan reaches its first department.
    int previous = 1;
    for (const BumonData_r& d : ctx.cache.departments) {
        if (d.BumonBetu == previous)
            continue;
        previous = d.BumonBetu;
        // Starting previous at 1 skips kind 1, and kinds past the tenth have no opening column.
        // Kind n reads index n - 1, so kind 2 uses KisyuKingaku[1].
        if (d.BumonBetu < 2 || d.BumonBetu > kOpeningColumns)
            continue;
        // Stops at the first non-zero amount; accounts outside categories 1 to 9 do not count.
        for (const Kamokudata_Type& a : ctx.cache.accounts)
            if (BalanceSheetCategory(a.KamokuBun) &&
                a.KisyuKingaku[static_cast<size_t>(d.BumonBetu - 1)] != 0)
                return true;
    }
    return false;
}

// ------------------------------------------------------------------------------- FiscalSetModel

FiscalSetModel::FiscalSetModel(AppContext& ctx) : ctx_(ctx), rename_(DefaultFolderRename()) {}

void FiscalSetModel::setFolderRename(FolderRename rename) {
    // A null function restores the default, so rename_ is always callable.
    rename_ = rename ? std::move(rename) : DefaultFolderRename();
}

KaikiType* FiscalSetModel::currentPeriod() {
    const int n = ctx_.Seti.CurrentPeriod;
    // CurrentPeriod is 1-based, so period 3 is Periods[2]; 0 or a number past the list gives
    // nullptr.
    return n >= 1 && n <= ctx_.Periods.size() ? &ctx_.Periods[n - 1] : nullptr;
}

const KaikiType* FiscalSetModel::currentPeriod() const {
    const int n = ctx_.Seti.CurrentPeriod;
    return n >= 1 && n <= ctx_.Periods.size() ? &ctx_.Periods.at(n - 1) : nullptr;
}

void FiscalSetModel::fill() {
    const Seti_r& s = ctx_.Seti;
    start_ = DateFromInt(s.PeriodStart);
    end_ = DateFromInt(s.PeriodEnd);
    fiscalYear_ = s.FiscalYear;
    dataName_ = s.DataSetName;
    const KaikiType* p = currentPeriod();
    // The checkbox starts ticked only when the period is flagged unified and no kind other than 1
    // holds balance-sheet opening amounts.
    unified_ = p && p->UnifiedBalanceSheet && !OpeningBalancesOutsideKind1(ctx_);
    orgName1_ = s.OrgName1;
    orgName2_ = s.OrgName2;
    // A freshly filled model has nothing to register until a setter sees a different value.
    registerEnabled_ = false;
}

int FiscalSetModel::period() const {
    return ctx_.Seti.CurrentPeriod;
}

FiscalSetModel::InputStyle FiscalSetModel::inputStyle() const {
    return ctx_.Seti.SimpleEditMode ? InputStyle::SimpleInput : InputStyle::TransferOnly;
}

bool FiscalSetModel::editable() const {
    return ctx_.Seti.DataEditable;
}

bool FiscalSetModel::datesEnabled() const {
    // Dates and fiscal year can change only in the first period.
    return editable() && period() == 1;
}

bool FiscalSetModel::unifyVisible() const {
    // The unify option appears only in the first period, and only with exactly two kinds.
    return editable() && period() == 1 && KindCount(ctx_) == 2;
}

bool FiscalSetModel::setStart(const QDate& date) {
    if (!datesEnabled() || !date.isValid())
        return false;
    // registerEnabled_ turns on only for a different date and is never cleared here, so setting
    // the old value back keeps it on.
    if (date != start_)
        registerEnabled_ = true;
    start_ = date;
    return true;
}

bool FiscalSetModel::setEnd(const QDate& date) {
    if (!datesEnabled() || !date.isValid())
        return false;
    if (date != end_)
        registerEnabled_ = true;
    end_ = date;
    return true;
}

bool FiscalSetModel::setFiscalYear(int year) {
    // Outside 1 to 300 the year is refused and the stored one is kept.
    if (!datesEnabled() || year < kMinFiscalYear || year > kMaxFiscalYear)
        return false;
    if (year != fiscalYear_)
        registerEnabled_ = true;
    fiscalYear_ = year;
    return true;
}

bool FiscalSetModel::setDataName(const QString& name) {
    if (!editable())
        return false;
    if (name != dataName_)
        registerEnabled_ = true;
    dataName_ = name;
    return true;
}

void FiscalSetModel::reopenBooks() {
    OpenBooks(ctx_);
    LoadDepartmentKinds(ctx_);
    LoadDepartments(ctx_);
    LoadAccounts(ctx_);
}

FiscalSetModel::RegisterResult FiscalSetModel::registerPeriod() {
    Prompter& prompter = ctx_.prompter();
    if (!editable())
        return RegisterResult::Stopped;
    // The name is trimmed before the checks, so surrounding spaces never reach the folder name.
    dataName_ = dataName_.trimmed();
    // An end equal to the start passes; only an invalid date or an end before the start stops
    // here.
    if (!start_.isValid() || !end_.isValid() || end_ < start_) {
        prompter.message(QStringLiteral("終了年月日は開始年月日より後の日付にしてください"),
                         kSettingConfirm);
        return RegisterResult::Stopped;
    }
    // DataNameTaken tells the caller the name field needs attention, both for unusable and for
    // existing names.
    if (dataName_.isEmpty() || !IsSafeDataSetName(dataName_)) {
        prompter.message(QStringLiteral("データ名「%1」はフォルダー名に使えません").arg(dataName_),
                         kConfirm);
        return RegisterResult::DataNameTaken;
    }

    const QString question =
        QStringLiteral("会計年度 %1年\r\n開始年月日%2\r\n終了年月日%3\r\n\r\n"
                       "以上の設定でデータを作成しますか")
            .arg(fiscalYear_)
            .arg(JapaneseDateText(IntFromDate(start_)), JapaneseDateText(IntFromDate(end_)));
    // Only Yes goes on; No and Cancel both stop.
    if (prompter.ask(question, kSettingConfirm, Buttons::YesNoCancel) != Answer::Yes)
        return RegisterResult::Stopped;

    const QString dat = ctx_.path(files::DatFolder);
    // Compared with the stored name, so an unchanged name skips the folder checks and the rename.
    const bool rename = dataName_ != ctx_.Seti.DataSetName;
    if (rename) {
        if (PathExists(dat, dataName_)) {
            prompter.message(QStringLiteral("同じデータ名がありますのでデータ名を変更してください"),
                             kConfirm);
            return RegisterResult::DataNameTaken;
        }
        if (prompter.ask(QStringLiteral("データ名を変更しますか"), kConfirm, Buttons::YesNo) !=
            Answer::Yes)
            return RegisterResult::Stopped;
    }

    // The folder is renamed first and the settings written last, so that a failure of either
    // leaves folder and settings as they were. No table file may stay open across the rename.
    const QString oldFolder = ctx_.datasetDir();
    const QString newFolder = QDir(dat).filePath(dataName_);
    if (rename) {
        // endSession closes the tables before the folder moves; after a failed rename, reopenBooks
        // opens them again in the old folder.
        ctx_.books.endSession();
        if (!rename_(oldFolder, newFolder)) {
            reopenBooks();
            prompter.message(QStringLiteral("データ名の変更に失敗しました"), kConfirm);
            return RegisterResult::Stopped;
        }
    }
    try {
        WriteIniValues(ctx_.path(files::KankyoSet), QString::number(period()),
                       {{QStringLiteral("開始年月日"), QString::number(IntFromDate(start_))},
                        {QStringLiteral("終了年月日"), QString::number(IntFromDate(end_))},
                        {QStringLiteral("年度"), QString::number(fiscalYear_)},
                        {QStringLiteral("データ"), dataName_}});
    } catch (...) {
        // If writing the settings throws, the folder is renamed back, and the books are reopened
        // only when that succeeds; the exception is passed on either way.
        if (rename && rename_(newFolder, oldFolder))
            reopenBooks();
        throw;
    }

    Seti_r& s = ctx_.Seti;
    s.PeriodStart = IntFromDate(start_);
    s.PeriodEnd = IntFromDate(end_);
    // The next period starts on the day after end_.
    s.NextPeriodStart = IntFromDate(end_.addDays(1));
    s.FiscalYear = fiscalYear_;
    s.DataSetName = dataName_;
    // The period list entry follows Seti when the current period exists.
    if (KaikiType* p = currentPeriod()) {
        p->Start = s.PeriodStart;
        p->End = s.PeriodEnd;
        p->FiscalYear = s.FiscalYear;
        p->DataSetName = s.DataSetName;
    }
    registerEnabled_ = false;
    // Books and caches are reopened so they follow the folder, which may have been renamed.
    reopenBooks();
    return RegisterResult::Registered;
}

bool FiscalSetModel::setInputStyle(InputStyle style) {
    if (!editable())
        return false;
    const bool simple = style == InputStyle::SimpleInput;
    // The file is written before Seti changes, so a throwing write leaves the in-memory mode as it
    // was.
    WriteIni(ctx_.path(files::KankyoSet), kSimpleEditSection, kSettingKey,
             simple ? QStringLiteral("する") : QStringLiteral("しない"));
    ctx_.Seti.SimpleEditMode = simple;
    return true;
}

bool FiscalSetModel::setUnified(bool on) {
    Prompter& prompter = ctx_.prompter();
    KaikiType* p = currentPeriod();
    // When the option is hidden or there is no period, the current state comes back unchanged.
    if (!unifyVisible() || !p)
        return unified_;
    // Balances held by other kinds block unification and untick the box.
    if (OpeningBalancesOutsideKind1(ctx_)) {
        prompter.message(QStringLiteral("他の部門で期首金額の設定をしていますので\r\n"
                                        "統一する場合は、他の部門の期首金額をクリアしてください"),
                         kConfirm);
        unified_ = false;
        return unified_;
    }
    // Turning on defaults to No, because it zeroes the other kinds' columns; turning off only asks
    // for confirmation.
    const Answer a =
        on ? prompter.askWithDefault(
                 QStringLiteral("他の部門の期首金額を部門１にまとめます期首金額をまとめると"
                                "部門１以外の期首金額が0になり元に戻せなくなります。"),
                 kConfirm, Buttons::YesNo, Answer::No)
           : prompter.ask(QStringLiteral("先にチェックをしている場合は部門１以外の期首金額が0に"
                                         "なっています\r\n期首金額をすべて設定してください"),
                          kConfirm, Buttons::YesNo);
    if (a != Answer::Yes)
        return unified_;

    const QString file = ctx_.path(files::KankyoSet);
    const QString section = QString::number(period());
    // The old flag is kept so it can be written back if the commit fails.
    const QString oldValue = ReadIni(file, section, kUnifiedKey, QStringLiteral("0"));
    Database& db = ctx_.books.db();
    Transaction tx(db, tables::Kamoku, tables::Kamoku);
    // Column 1 of each balance-sheet account receives the total of all its opening amounts, and
    // columns 2 to 10 receive 0: 100 in column 1 and 50 in column 2 become 150 and 0. Turning off
    // changes no amounts.
    if (on) {
        QString sql = QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_1=?1");
        for (int k = 2; k <= kOpeningColumns; ++k)
            sql += QStringLiteral(", %1=?2").arg(OpeningColumn(k));
        sql += QStringLiteral(" WHERE Kamokuid=?3");
        for (const Kamokudata_Type& acc : ctx_.cache.accounts) {
            if (!BalanceSheetCategory(acc.KamokuBun))
                continue;
            qint64 total = 0;
            for (qint64 v : acc.KisyuKingaku)
                total = AddMoney(total, v);
            db.exec(sql, {total, 0, acc.Kamokuid});
        }
    }
    // The flag is written before the commit. If the commit throws, the old value is written back,
    // errors from that write are swallowed, and the commit's exception is rethrown.
    WriteIni(file, section, kUnifiedKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    try {
        tx.commit();
    } catch (...) {
        try {
            WriteIni(file, section, kUnifiedKey, oldValue);
        } catch (...) {
        }
        throw;
    }
    // Memory state changes only after a successful commit; accounts reload to show the moved
    // amounts.
    p->UnifiedBalanceSheet = on;
    unified_ = on;
    LoadAccounts(ctx_);
    return unified_;
}

bool FiscalSetModel::orgNamesChanged() const {
    // Compares the trimmed edits with the stored names, so added spaces alone count as no change.
    return orgName1_.trimmed() != ctx_.Seti.OrgName1 || orgName2_.trimmed() != ctx_.Seti.OrgName2;
}

bool FiscalSetModel::orgNameAcceptable(const QString& text, const QString& label) {
    const QString problem = TextInputProblem(text, 0, label);
    if (!problem.isEmpty()) {
        ctx_.prompter().message(problem, kSettingConfirm);
        return false;
    }
    const int maxBytes = InitialSetupModel::kOrgNameBytes;
    // Length counts CP932 bytes, where a full-width character takes two, so the message gives half
    // the byte limit as full-width characters.
    if (Cp932Length(text) > maxBytes) {
        ctx_.prompter().message(QStringLiteral("%1は全角%2文字（半角%3文字）以内で入力してください")
                                    .arg(label)
                                    .arg(maxBytes / 2)
                                    .arg(maxBytes),
                                kSettingConfirm);
        return false;
    }
    return true;
}

bool FiscalSetModel::saveOrgNames() {
    if (!editable())
        return false;
    // Unchanged names succeed without writing.
    if (!orgNamesChanged())
        return true;
    const QString org1 = orgName1_.trimmed();
    const QString org2 = orgName2_.trimmed();
    if (!orgNameAcceptable(org1, QStringLiteral("団体名1")) ||
        !orgNameAcceptable(org2, QStringLiteral("団体名2")))
        return false;
    // The trimmed values are stored and kept in the edits, so orgNamesChanged is false afterwards.
    WriteOrgNames(ctx_, org1, org2);
    orgName1_ = org1;
    orgName2_ = org2;
    return true;
}

// -------------------------------------------------------------------------- OpeningBalanceModel

OpeningBalanceModel::OpeningBalanceModel(AppContext& ctx) : ctx_(ctx) {}

void OpeningBalanceModel::rebuild() {
    const int n = ctx_.Seti.CurrentPeriod;
    const bool unified =
        n >= 1 && n <= ctx_.Periods.size() && ctx_.Periods.at(n - 1).UnifiedBalanceSheet;
    // Kind tabs appear only when the balance sheet is not unified and there are several kinds;
    // otherwise everything shows for kind 1.
    tabsVisible_ = !unified && KindCount(ctx_) > 1;
    tabNames_.clear();
    for (const BumonBunType& k : ctx_.cache.kinds)
        tabNames_ << k.BumonBunName;
    // A selection out of range, or made while tabs are hidden, falls back to kind 1.
    if (!tabsVisible_ || kind_ < 1 || kind_ > tabNames_.size())
        kind_ = 1;

    rows_.clear();
    int carriedOverId = 0;
    // Account rows keep cache order and come before the total, difference and carried-over rows;
    // showAmounts depends on that order, since it sums the accounts before it fills the total.
    for (const Kamokudata_Type& a : ctx_.cache.accounts) {
        // The carried-over account is taken even though its category lies outside the balance
        // sheet. With several such accounts the last one wins; 0 means none was found.
        if (a.KamokuBun == kCarriedOverCategory)
            carriedOverId = a.Kamokuid;
        if (!BalanceSheetCategory(a.KamokuBun))
            continue;
        Row r;
        r.name = a.KamokuName;
        r.category = a.KamokuBun;
        r.accountId = a.Kamokuid;
        r.debit = a.Taisyaku;
        rows_.push_back(r);
    }
    Row total;
    total.kind = RowKind::Total;
    total.name = QStringLiteral("合  計");
    rows_.push_back(total);
    Row difference;
    difference.kind = RowKind::Difference;
    difference.name = QStringLiteral("差  額");
    rows_.push_back(difference);
    Row carried;
    carried.kind = RowKind::CarriedOver;
    carried.name = QStringLiteral("前期繰越収支差額");
    carried.category = kCarriedOverCategory;
    carried.accountId = carriedOverId;
    rows_.push_back(carried);
    showAmounts();
}

bool OpeningBalanceModel::selectKind(int kind) {
    // Without tabs only kind 1 is accepted; selecting the current kind again does not recompute.
    const int last = tabsVisible_ ? static_cast<int>(tabNames_.size()) : 1;
    if (kind < 1 || kind > last)
        return false;
    if (kind != kind_) {
        kind_ = kind;
        showAmounts();
    }
    return true;
}

void OpeningBalanceModel::showAmounts() {
    qint64 debit = 0;
    qint64 credit = 0;
    for (Row& r : rows_) {
        switch (r.kind) {
        case RowKind::Account: {
            // Each account shows its amount on its own side only, so the other side stays blank.
            const qint64 v = OpeningBalance(ctx_, r.accountId, kind_);
            r.hasDebit = r.debit;
            r.hasCredit = !r.debit;
            r.debitAmount = r.debit ? v : 0;
            r.creditAmount = r.debit ? 0 : v;
            debit = AddMoney(debit, r.debitAmount);
            credit = AddMoney(credit, r.creditAmount);
            break;
        }
        case RowKind::Total:
            r.hasDebit = r.hasCredit = true;
            r.debitAmount = debit;
            r.creditAmount = credit;
            break;
        case RowKind::Difference:
            // The difference goes on the larger side: debit 500 and credit 300 give 200 on the
            // debit side. Equal totals show neither side.
            r.hasDebit = debit > credit;
            r.hasCredit = credit > debit;
            r.debitAmount = r.hasDebit ? SubMoney(debit, credit) : 0;
            r.creditAmount = r.hasCredit ? SubMoney(credit, debit) : 0;
            break;
        case RowKind::CarriedOver:
            r.hasDebit = false;
            r.hasCredit = true;
            // The carried-over amount comes from the category total for this kind and is left out
            // of the totals above.
            r.creditAmount = CategoryOpeningBalance(ctx_, kCarriedOverCategory, kind_);
            break;
        }
    }
}

QString OpeningBalanceModel::cellText(int row, int column) const {
    if (row < 0 || row >= rows_.size())
        return QString();
    const Row& r = rows_.at(row);
    // Column 1 is debit and column 2 is credit; a side without a value, or any other column, gives
    // an empty string.
    if (column == 1 && r.hasDebit)
        return MoneyText(true, r.debitAmount);
    if (column == 2 && r.hasCredit)
        return MoneyText(true, r.creditAmount);
    return QString();
}

int OpeningBalanceModel::rowOfAccount(int accountId) const {
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_.at(i);
        // Total and difference rows are skipped; -1 comes back when no row matches.
        if (r.accountId == accountId &&
            (r.kind == RowKind::Account || r.kind == RowKind::CarriedOver))
            return i;
    }
    return -1;
}

int OpeningBalanceModel::naturalColumn(int row) const {
    if (row < 0 || row >= rows_.size())
        return 1;
    const Row& r = rows_.at(row);
    switch (r.kind) {
    case RowKind::Account:
        return r.debit ? 1 : 2;
    case RowKind::Total:
        return 1;
    case RowKind::Difference:
        // The difference row points to its filled side, and to debit when both sides are empty.
        return r.hasCredit ? 2 : 1;
    case RowKind::CarriedOver:
        return 2;
    }
    return 1;
}

bool OpeningBalanceModel::editable() const {
    const int n = ctx_.Seti.CurrentPeriod;
    // Opening amounts are editable only when data may change and the current period allows opening
    // edits.
    return ctx_.Seti.DataEditable && n >= 1 && n <= ctx_.Periods.size() &&
           ctx_.Periods.at(n - 1).OpeningEditable;
}

bool OpeningBalanceModel::cellEditable(int row, int column) const {
    if (!editable() || row < 0 || row >= rows_.size())
        return false;
    const Row& r = rows_.at(row);
    if (r.kind == RowKind::Account)
        return column == naturalColumn(row);
    if (r.kind == RowKind::CarriedOver)
        return column == 2 && r.accountId > 0;
    return false;
}

OpeningBalanceModel::SetResult OpeningBalanceModel::setAmount(int row, int column,
                                                              const QString& text) {
    if (!cellEditable(row, column))
        return SetResult::NotEditable;
    // Text that is too long is refused without a message; Restored tells the caller to put the old
    // text back.
    if (text.size() > kMaxCellText)
        return SetResult::Restored;
    TypedAmount amount = ReadTypedAmount(text, kMaxCellText);
    // A negative result from ReadTypedAmount makes the code read the text after the first
    // minus-like character again and negate it: -1000 reads 1000 and becomes -1000.
    if (amount.error == AmountTextError::Negative) {
        // A deficit carried over (or a negative net property) is a negative opening balance.
        const QString t = text.trimmed();
        int minus = 0;
        while (minus < t.size() && !IsMinusSign(t.at(minus)))
            ++minus;
        amount = ReadTypedAmount(t.mid(minus + 1), kMaxCellText);
        if (amount.ok())
            amount.value = -amount.value;
    }
    if (!amount.ok()) {
        ctx_.prompter().message(TypedAmountMessage(amount.error, kMaxCellText), kConfirm);
        return SetResult::Refused;
    }
    const Row& r = rows_.at(row);
    const qint64 current = column == 1 ? r.debitAmount : r.creditAmount;
    // An unchanged value counts as stored without a write.
    if (amount.value == current)
        return SetResult::Stored;
    // Writes into the column of the selected kind, then reloads the accounts and recomputes, which
    // refreshes the total and the difference.
    ctx_.books.ExecSql(
        QStringLiteral("UPDATE KamokuTable SET %1=?1 WHERE Kamokuid=?2").arg(OpeningColumn(kind_)),
        {amount.value, r.accountId});
    LoadAccounts(ctx_);
    showAmounts();
    return SetResult::Stored;
}

} // namespace sora
