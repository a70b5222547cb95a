#pragma once
// The fiscal set of the current period and its opening balances, without any window: the
// values and rules of the pages "会期設定" and "期首金額" of the environment settings, and the
// title of settlement documents printed for all departments.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace sora {

class AppContext;
struct KaikiType;

// The settlement title for all departments ("Kankyoset.ini" [決算タイトル] 全部門時タイトル,
// default "全ての部門").
QString ReadAllDepartmentsTitle(AppContext& ctx);
// Writes it; FileError when the file cannot be written (it then stays as it was).
void WriteAllDepartmentsTitle(AppContext& ctx, const QString& title);

// Whether some account of categories 1 to 9 has a non-zero opening balance in a department kind
// other than 1 that has departments.
bool OpeningBalancesOutsideKind1(const AppContext& ctx);

// The page "会期設定": the current period's dates, fiscal year and data set name, the input
// style, the unified balance option and the organisation's two name lines.
class FiscalSetModel {
public:
    enum class InputStyle { TransferOnly, SimpleInput }; // 振替伝票のみ / 簡易入力
    enum class RegisterResult {
        Registered,    // written; the books are open on the (renamed) data set
        Stopped,       // a question was answered other than Yes, or a check refused
        DataNameTaken, // the new data name exists: the focus belongs in "データ名"
    };

    // Renames a data set folder; true when done. Tests replace it to make a rename fail.
    using FolderRename = std::function<bool(const QString& from, const QString& to)>;

    explicit FiscalSetModel(AppContext& ctx);
    void setFolderRename(FolderRename rename);

    // Reads the values of the current period. Called when the form is first activated.
    void fill();

    int period() const;
    QDate start() const { return start_; }
    QDate end() const { return end_; }
    int fiscalYear() const { return fiscalYear_; }
    QString dataName() const { return dataName_; }
    InputStyle inputStyle() const;
    bool unified() const { return unified_; }
    QString orgName1() const { return orgName1_; }
    QString orgName2() const { return orgName2_; }

    // The dates and the fiscal year can be changed in the first period of editable books only.
    bool datesEnabled() const;
    // Everything else on the page needs editable books.
    bool editable() const;
    // "貸借を統一する" is offered in the first period of editable books with exactly two
    // department kinds that have departments.
    bool unifyVisible() const;
    // "会期登録" follows the changes of dates, year and data name; registering disables it.
    bool registerEnabled() const { return registerEnabled_; }

    // Each returns false (nothing changed) when the page does not allow the change.
    bool setStart(const QDate& date);
    bool setEnd(const QDate& date);
    bool setFiscalYear(int year); // 1..300
    bool setDataName(const QString& name);

    // "会期登録": asks, renames the data set folder when the data name changed, writes the
    // period's dates, year and data name to "KankyoSet.ini" and reopens the books. The folder is
    // renamed first and the settings written last; when the settings cannot be written the
    // folder gets its old name back and the books reopen on it, so that folder and settings
    // always agree. Errors of the files reach the caller after that.
    RegisterResult registerPeriod();

    // The input style radio buttons: sets SimpleEditMode and writes "KankyoSet.ini" [簡易編集]
    // 設定 ("する" / "しない"). False when the books are not editable.
    bool setInputStyle(InputStyle style);

    // The "貸借を統一する" check box was ticked or cleared by the user: refuses when another
    // department kind holds opening balances, asks, and on Yes merges every balance-sheet
    // account's opening balances into kind 1 (one transaction) and writes the period's 貸借統一.
    // Returns the state the check box shows afterwards.
    bool setUnified(bool on);

    // The organisation name lines. Pending texts are written by saveOrgNames() (when changed):
    // [団体名] of "KankyoSet.ini", as the initial set-up writes them. False when a text is
    // refused (with a message) or the books are not editable.
    void setOrgName1(const QString& text) { orgName1_ = text; }
    void setOrgName2(const QString& text) { orgName2_ = text; }
    bool orgNamesChanged() const;
    bool saveOrgNames();

private:
    KaikiType* currentPeriod();
    const KaikiType* currentPeriod() const;
    bool orgNameAcceptable(const QString& text, const QString& label);
    void reopenBooks();

    AppContext& ctx_;
    QDate start_;
    QDate end_;
    int fiscalYear_ = 1;
    QString dataName_;
    bool unified_ = false;
    QString orgName1_;
    QString orgName2_;
    bool registerEnabled_ = false;
    FolderRename rename_;
};

// The page "期首金額": one row per account of categories 1 to 9 in list order, then the totals,
// the difference and the balance carried over from the previous period, for one department kind.
class OpeningBalanceModel {
public:
    enum class RowKind { Account, Total, Difference, CarriedOver };
    struct Row {
        RowKind kind = RowKind::Account;
        QString name;
        int category = 0;
        int accountId = 0;  // the category-18 account on the carried-over row (0: none)
        bool debit = false; // debit-natured account
        qint64 debitAmount = 0;
        qint64 creditAmount = 0;
        bool hasDebit = false; // whether the debit / credit column shows an amount
        bool hasCredit = false;
    };
    enum class SetResult {
        Stored,   // written (or unchanged)
        Restored, // the text was too long: the old amount stays
        Refused,  // not a whole amount: the message was shown, nothing written
        NotEditable,
    };
    // Longest text an amount cell takes, and the most digits of an amount.
    static constexpr int kMaxCellText = 13;

    explicit OpeningBalanceModel(AppContext& ctx);

    // Rebuilds tabs and rows from the caches (after a change of the chart or the kinds) and
    // shows the selected kind again (kind 1 when the tabs are hidden or it is gone).
    void rebuild();

    // The kind tabs: shown unless the period keeps a unified balance sheet, with more than one
    // department kind that has departments; one tab per department kind.
    bool tabsVisible() const { return tabsVisible_; }
    QStringList tabNames() const { return tabNames_; }
    int kind() const { return kind_; }
    // Selects the department kind whose amounts are shown; false when it has no tab.
    bool selectKind(int kind);

    const QVector<Row>& rows() const { return rows_; }
    // "1,234" ("0" for zero) of an amount column (1 debit, 2 credit); empty when the column
    // shows nothing.
    QString cellText(int row, int column) const;
    // The row of an account (the carried-over row for the category-18 account); -1 when none.
    int rowOfAccount(int accountId) const;
    // Column 1 for a debit-natured account (and the totals), else 2.
    int naturalColumn(int row) const;
    // Whether the period's opening balances may be changed at all (期首金額更新 可, editable
    // books), and whether one cell may.
    bool editable() const;
    bool cellEditable(int row, int column) const;

    // The text typed into an amount cell: more than kMaxCellText characters keep the old
    // amount; otherwise it is read as the slip form reads amounts (a minus sign is allowed: a
    // deficit carried over) and stored for the selected kind, and the caches reload.
    SetResult setAmount(int row, int column, const QString& text);

private:
    void showAmounts();

    AppContext& ctx_;
    bool tabsVisible_ = false;
    QStringList tabNames_;
    int kind_ = 1;
    QVector<Row> rows_;
};

} // namespace sora
