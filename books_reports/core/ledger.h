#pragma once
// The general ledger "元帳" as a window-free model. For one account, one department scope and one
// period it lists every live journal row that has the account on either side, with the
// carried-forward balance ("前期残高" / "前月残高"), a running balance on every line and the
// totals row ("合計金額", whose balance cell is the period's net movement). With the simple-edit
// option it is also an entry screen for ledger rows (journal rows of no slip): date, department,
// counter account, description and amount are picked or typed per line and each line is stored
// in a transaction of its own; the row commands insert, add, cut, copy, paste and delete lines.
//
// Grid rows: 0 the caption row, 1 the carried-forward row, 2 … the lines (the last one the empty
// input line in simple-edit mode), then the totals row. Columns: 0 id, 1 slip number, 2 date,
// 3 department, 4 counter account, 5 description, 6 debit, 7 credit, 8 balance. Cells of two
// lines use "\n". Every question goes through ctx.prompter().

#include "books/core/caches.h"
#include "books/core/formprefs.h"
#include "books/core/itiranset.h"
#include "books/core/period.h"
#include "books_reports/core/slipopener.h"
#include "slips/core/celledit.h"
#include "slips/core/descriptionlist.h"
#include "slips/core/rowclipboard.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>
#include <unordered_map>

namespace sora {

class AppContext;

// The department scope of a book.
struct DeptScope {
    enum class Type {
        All,        // every row
        Kind,       // one department kind (rows without department count as kind 1)
        Group,      // one aggregation group (BumonSyukeySyu) of a kind
        SubGroup,   // one department group (SubNo)
        Department, // one department (Bumonid)
    };
    Type type = Type::All;
    int kind = 0;    // Kind, Group
    int group = 0;   // Group: BumonSyukeySyu
    int subNo = 0;   // SubGroup
    int bumonid = 0; // Department
    QString text; // the selector's text: "全部門", "<kind> (全て)", "<group> (全て)", name

    // The department kind whose opening balance the carried-forward balance takes: 99 for all,
    // the kind for a kind or a group, 0 (no carried-forward balance) for a group of departments
    // or a single department.
    int balanceKind() const;
};

// The scope a node of the department selector stands for (nodes of FillDepartmentTree mode 1).
// An index outside the list gives all departments.
DeptScope DeptScopeFromNode(const QVector<TreeNode>& nodes, int index);
// The node of a tree with that image code and text (the first with the image when no text
// matches); -1 when none.
int FindTreeNode(const QVector<TreeNode>& nodes, int image, const QString& text = QString());

// One day of the calendar panel.
struct CalendarDay {
    int date = 0;       // yyyymmdd
    int row = 0;        // week row from 0
    int column = 0;     // 0 Sunday … 6 Saturday
    bool today = false; // carries the marker picture
    int monthMark = 0;  // the month number shown on the first day of each calendar month of a
                        // fiscal month that spans two (0 = none)
    QString hint;       // "2024年04月01日(月)"
};

struct CalendarModel {
    QString header;            // "2024年04月度"
    QStringList weekdays;      // "日" … "土"
    QVector<CalendarDay> days; // every day of the fiscal month
    int rows = 0;
};

// Builds the calendar of the days from..to (one fiscal month).
CalendarModel BuildCalendar(int from, int to, int today);

// Per-form preferences of "Haset.ini" [元帳].
using LedgerPreferences = FormPreferences;

// The picker shown under the grid for the current cell.
enum class LedgerPicker { None, Calendar, Department, Account, Description };

// Availability of the row commands (and of the in-cell commands, which the form adds).
struct LedgerRowCommands {
    bool insert = false; // "行挿入"
    bool add = false;    // "行追加"
    bool cut = false;    // "行切り取り"
    bool copy = false;   // "行コピー"
    bool paste = false;  // "行貼り付け"
    bool remove = false; // "行削除"
};

// One line of the ledger as the model keeps it for every row: what the order, the running
// balance, the totals and the row commands need. The rest of the line (slip number, departments,
// counter account, description and their names) is read from the journal when the line is
// shown, printed or edited (LedgerModel::line). A line that is not as stored (the input line, an
// inserted line, a line being edited) keeps its whole record in `own`, which then rules.
struct LedgerLine {
    qint32 id = 0;
    qint32 Hizuke = 0;
    qint64 Kari_KingakuC = 0; // debit amount of the ledger account
    qint64 Kasi_KingakuC = 0; // credit amount of the ledger account
    qint64 Zandaka = 0;       // balance after the line
    std::shared_ptr<itiranSet> own;
};

class LedgerModel {
public:
    static constexpr int kColumns = 9;
    static constexpr int kMinPanelHeight = FormPreferenceStore::kMinPanelHeight;
    static constexpr int kMaxAmountDigits = 13;

    // The row clipboard is shared with the slip form and outlives the form.
    LedgerModel(AppContext& ctx, QVector<itiranSet>& clipboard);

    // Opens the form: the selectors, the period bar (今期, month 1), the account from
    // LedgerAccountId, then loads. `today` stands for the system date (0 takes it).
    void open(int today = 0);
    void setToday(int today);
    int today() const { return today_; }

    // Opening the slip form (nullptr: the slip commands are not available).
    void setSlipOpener(SlipOpener opener) { slipOpener_ = std::move(opener); }

    // --- window ---
    QString caption() const; // "今期 2024年04月01日～2024年04月30日"
    // Simple-edit option on and the fiscal set may be changed: the bottom panel, the "編集(&E)"
    // menu and the grid's pop-up menu are offered.
    bool simpleEdit() const;
    // Lines may be edited now: simple edit and the period is 今期 or 来期.
    bool editing() const;
    const LedgerPreferences& preferences() const { return prefs_.values(); }

    // --- account and department selectors ---
    int accountId() const { return account_; }
    bool debitNatured() const { return debitNatured_; }
    QString accountText() const; // "<category> <account>"
    const QVector<TreeNode>& departmentNodes() const { return deptNodes_; }
    const QVector<TreeNode>& accountNodes() const { return accountNodes_; }
    const DeptScope& scope() const { return scope_; }
    int departmentNode() const { return deptNode_; }
    // Chooses a node of the department selector (-1: nothing chosen, all departments) and
    // reloads.
    void chooseDepartmentNode(int index);
    // Sets the scope directly (the command line) and reloads.
    void setScope(const DeptScope& scope);
    // An account node of the account selector sets the ledger account and reloads; category and
    // sub-group nodes do nothing (false).
    bool chooseAccountNode(int index);
    // Sets the ledger account (an account id of the chart) and reloads.
    void setAccount(int id);

    // --- period bar and calendar ---
    const PeriodBarModel& periodBar() const { return bar_; }
    // A period button: refused with "変更は出来ません" while the period is fixed.
    bool selectPeriod(PeriodKind kind);
    bool selectMonth(int n);
    DateRange range() const { return bar_.range(); }
    CalendarModel calendar() const;
    QString todayLabel() const; // "今日:2024年04月15日"
    // Clicking the today label: selects the month of today (in 今期, or in 来期 while its button
    // is shown); otherwise "範囲外です,今日の日付に移動できませんでした。".
    bool gotoToday();

    // --- loading and the grid ---
    void reload();
    qint64 openingBalance() const { return opening_; }
    // "前期残高" when the period starts on the fiscal start date, else "前月残高".
    QString openingCaption() const;
    // The lines (the input line last in simple-edit mode for 今期 and 来期).
    const QVector<LedgerLine>& lines() const { return lines_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // The whole record of line `index` with its names and description (an empty record outside
    // the lines). Lines read one after another are read from the journal in batches.
    itiranSet line(int index) const;
    bool hasInputLine() const { return inputLine_; }
    int storedCount() const;
    qint64 debitTotal() const { return debitTotal_; }
    qint64 creditTotal() const { return creditTotal_; }
    // Debit minus credit total for a debit-natured account, the reverse otherwise.
    qint64 netMovement() const { return net_; }
    // The trash button: trashed ledger rows in the period and the fiscal set may be changed.
    // Asked of the journal on the first call after a load.
    bool trashVisible() const;

    static QStringList ColumnKeys(); // "id,den,hizuke,bumon,aite,tekiyo,kari,kasi,zan"
    static QStringList ColumnCaptions();
    int rowCount() const;
    int totalsRow() const; // -1 when the totals row is hidden
    bool isLineRow(int row) const { return lineIndex(row) >= 0; }
    int lineIndex(int row) const; // -1 for rows that hold no line
    int rowOfLine(int index) const { return index + 2; }
    QString cellText(int row, int column) const;
    // The balance cell of the row is negative (drawn red).
    bool negativeBalance(int row) const;

    // --- cursor and selection (grid rows) ---
    int currentRow() const { return curRow_; }
    int currentColumn() const { return curCol_; }
    int firstSelected() const { return first_; }
    int lastSelected() const { return last_; }
    void setSelection(int first, int last);
    // Entering a cell. On a ledger row being edited, a click right of the date on a row without
    // a date moves to the date column and a click right of column 4 on a row without a counter
    // account moves to column 4. Returns the column the cursor stays in.
    int enterCell(int row, int column);
    LedgerPicker picker() const;
    // A slip row is current: "伝票の行は直接編集が出来ません" is shown.
    bool slipRowSelected() const;
    bool cellEditable(int row, int column) const;
    // The input method is on in the description column of an editable row.
    bool inputMethodOn(int row, int column) const;

    // --- editing (the current row) ---
    QVector<TreeNode> departmentTree() const; // shown departments only
    QVector<TreeNode> accountTree() const;    // shown accounts only
    // A day of the calendar: asks before replacing another date; stores the line when complete.
    // Returns the column the cursor moves to, -1 when nothing changed.
    int pickDate(int date);
    int pickDepartment(int bumonid);
    // "科目が同じです" for the ledger account itself.
    int pickCounterAccount(int kamokuid);
    // Leaving an edited cell of column 5, 6 or 7 with its new text.
    void beginCellEdit(int row, int column);
    void finishCellEdit(int row, int column, const QString& text);

    // --- description list ---
    DescriptionGrid descriptionGrid() const;
    bool descriptionCellHasEntry(int row, int column) const;
    int pickDescription(int row, int column);
    InputRequest addDescriptionRequest();
    InputRequest correctDescriptionRequest(int row, int column);
    void finishDescriptionDialog(const InputDialogModel& dialog);
    void deleteDescription(int row, int column);
    bool canRegisterSelection(const QString& selected) const;
    bool registerSelection(const QString& selected);

    // --- row commands ---
    LedgerRowCommands rowCommands() const;
    void insertRow();
    void addRow();
    void copyRows();
    bool cutRows();
    bool deleteRows();
    bool pasteRows();

    // --- slips, trash, printing, column sums ---
    bool slipCommandsAvailable() const { return static_cast<bool>(slipOpener_); }
    bool rowOpensSlip(int row) const;
    // Double click / "振替別で伝票を開く" (the slip's own kind) and "振替伝票のみで開く" (kind 1).
    bool openSlip(int row, bool asTransfer = false);
    // "新規伝票を開く": a new transfer slip dated the period's first day.
    bool openNewSlip();
    // Before the ledger-row trash window: HandOverText = "from,to".
    void beforeTrashWindow();
    // After it: a non-empty HandOverText reloads.
    void afterTrashWindow();
    bool printAvailable() const;
    // "列合計計算" over the selected rows of column 6 or 7: "借方金額合計 12,000".
    QString columnSumText(int column) const;

    // --- preferences ---
    void setTopColour(const QString& name);
    void setBottomColour(const QString& name);
    void setFontSize(int size);
    void setCellsPerRow(int cells);
    bool setPanelHeight(int height);
    // Column widths of "GridSize.dat" (grid "mototyo"): a missing width is 50 and a width larger
    // than the grid width less 20 is reduced by 20. Empty when none are stored.
    QVector<int> columnWidths(int gridWidth = 0) const;
    void saveColumnWidths(const QVector<int>& widths);

private:
    void loadPreferences();
    void loadLines();
    void computeBalances();
    void placeCursorAfterLoad();
    // The line's whole record, valid until the next line is read from the journal.
    const itiranSet& lineRecord(int index) const;
    void readDetails(int index) const;
    // The line's own record (made from the journal on first use), to be changed.
    itiranSet& editLine(int index);
    void syncOwnedLines();
    itiranSet* currentLine();
    const itiranSet* lineAtRow(int row) const;
    bool lineEditable(int row) const;
    void setLineCounter(itiranSet& line, int kamokuid);
    void store(itiranSet& line, bool descriptionOnly);
    void storeIfComplete(itiranSet& line, bool respectMarker);
    void appendInputLine(bool marked);
    bool slipOpen(int kind, int slipNo, int date);
    QVector<int> selectedLineIndexes() const;
    void copySelectedToClipboard();
    bool markSelectedDeleted();
    // The accounts of the current line a dictionary entry is tied to: the ledger account and the
    // counter account (none without a counter account).
    std::optional<DictionaryAccounts> dictionaryAccounts();

    AppContext& ctx_;
    RowClipboard clipboard_;
    SlipOpener slipOpener_;
    FormPreferenceStore prefs_{QStringLiteral("元帳"), QStringLiteral("上部分背景"),
                               QStringLiteral("下部分背景色")};
    DescriptionList descriptions_{ctx_, prefs_};
    PeriodBarModel bar_;
    int calendarMonth_ = 1; // month of 今期/来期 the calendar shows in 年間
    int today_ = 0;

    int account_ = 1;
    bool debitNatured_ = true;
    QVector<TreeNode> deptNodes_;
    QVector<TreeNode> accountNodes_;
    int deptNode_ = -1;
    DeptScope scope_;

    qint64 opening_ = 0;
    QVector<LedgerLine> lines_;
    // Records of shown lines by journal id (a bounded cache, emptied on every load).
    mutable std::unordered_map<int, itiranSet> details_;
    bool inputLine_ = false;
    qint64 debitTotal_ = 0;
    qint64 creditTotal_ = 0;
    qint64 net_ = 0;
    mutable std::optional<bool> trashVisible_;

    int curRow_ = 2;
    int curCol_ = 2;
    int first_ = 2;
    int last_ = 2;
    CellEditStart edit_;
};

// Fills the print hand-over values of the general ledger as its print command does:
// ReportFamily "元帳", LedgerPrintLines, LedgerPrintOpening, LedgerPrintTotals, PrintPeriod and
// HandOverText (department selector text, ",", account selector text).
void PrepareLedgerPrint(AppContext& ctx, const LedgerModel& model);

// The date a pasted line takes: day `day` of the period from..to (the month of `from`, or the
// second calendar month of a fiscal month that spans two), reduced to the month's last day and
// kept inside the period; `from` when day is 0.
int PasteDate(int from, int to, int day);

} // namespace sora
