#pragma once
// The slip form as a window-free model: the slip being edited, its state ("新規", "閲覧", "抽出",
// "変更", "複写") with the caption and the commands each state shows, the nine grid lines and
// their cell texts, the date and its allowed range, the pickers, the row and slip commands with
// their questions, the slip list of "伝票抽出" grouped by fiscal month, the description grid and
// the preferences of "Haset.ini" [振替]. The form renders what the model says and forwards the
// user's input; every question goes through ctx.prompter().

#include "books/core/caches.h"
#include "books/core/formprefs.h"
#include "slips/core/celledit.h"
#include "slips/core/descriptionlist.h"
#include "slips/core/rowclipboard.h"
#include "slips/core/slip.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace sora {

class AppContext;

enum class SlipState { New, View, Extract, Change, Copy };
// "新規", "閲覧", "抽出", "変更", "複写".
QString SlipStateText(SlipState state);

// The colour of a slip kind: the grid's fixed row, lines and footer and the kind's entries in
// the slip list.
enum class KindColour { SystemLight, Aqua, Fuchsia };
KindColour SlipKindColour(int kind);

// The picker shown under the grid for a column.
enum class Picker { None, Department, Account, Description };

// Which commands of the form are visible (enabled where noted) in the current state.
struct SlipCommands {
    bool slipMenu = false;      // menu "伝票"
    bool newSlip = false;       // "新規伝票発行"
    bool print = false;         // print button and "印刷(&P)"
    bool trashSlip = false;     // "伝票一括削除"
    bool cancelExtract = false; // "伝票抽出キャンセル　　ESC"
    bool extractEnabled = true; // "伝票抽出" enabled
    bool slipList = false;      // the slip list boxes and their labels "年月" and "伝票No"
    bool save = false;          // save button and "登録"
    bool cancelEdit = false;    // both "編集キャンセル" items
    bool trashButton = false;   // slip-trash button
};

// The row commands for the current line.
struct RowCommands {
    bool clear = false;     // "行クリア"
    bool cut = false;       // "行切り取り"
    bool copy = false;      // "行コピー"
    bool paste = false;     // "行貼り付け"
    bool remove = false;    // "行削除" / "行削除取り消し"
    QString removeCaption;  // "行削除" or "行削除取り消し"
    QString cutMenuCaption; // the "編集(&E)" menu's cut item: "行切り取り", or "行クリア"
    bool cancelEdit = false; // "編集キャンセル"
};

// Preferences of "Haset.ini" [振替].
using SlipPreferences = FormPreferences;

// One slip of the slip list.
struct SlipListEntry {
    int date = 0;
    int slipNo = 0;
    int kind = 0;
    qint64 total = 0;
    QString text; // " 0012 : 2024/04/05 振替 12,000"
};

// One fiscal month of the slip list.
struct SlipListMonth {
    int key = 0;  // yyyymm of the month the fiscal month begins in
    QString text; // "2024年4月"
    QVector<SlipListEntry> slips;
};

// Puts slips (in date order) into the months (in date order, as FiscalMonths gives them);
// months without slips are left out, and so are slips of no month.
QVector<SlipListMonth> GroupSlipsByFiscalMonth(const QVector<DateRange>& months,
                                               const QVector<SlipListEntry>& slips);

// Where the cursor goes after entering a cell, and which picker is shown.
struct CellEntry {
    int column = 0;
    Picker picker = Picker::None;
};

// The commands of an open cell editor, enabled from the editor's own state.
struct InCellCommands {
    bool undo = false;                // "元に戻す"
    bool cut = false;                 // "切り取り"
    bool copy = false;                // "コピー"
    bool paste = false;               // "貼り付け"
    bool selectAll = false;           // "全て選択"
    bool registerDescription = false; // "摘要辞書登録"
};

enum class SaveOutcome { Declined, NewSlip, Close };

// What Esc does when no cell is being edited: it closes the form (which asks "破棄していいですか"
// when there are unsaved changes) until the slip list has been opened in it; from then on it
// leaves the slip list, cancels an edit, or does nothing.
enum class EscapeAction { None, Close, CancelExtract, CancelEdit };

class SlipEditor {
public:
    static constexpr int kGridLines = 9;
    static constexpr int kMinPanelHeight = FormPreferenceStore::kMinPanelHeight;

    // The row clipboard is shared with the general ledger and outlives the form.
    SlipEditor(AppContext& ctx, QVector<itiranSet>& ledgerClipboard);

    // Opens the form from the hand-over values FormMode, SlipOpenNo, SlipCopyNo and
    // SlipOpenDate. `today` (yyyymmdd) stands for the system date; 0 takes it.
    void open(int today = 0);

    // --- window ---
    QString caption() const;
    SlipState state() const { return state_; }
    // "新規" while a new slip is typed, "抽出" while the slip list is used.
    QString modeText() const { return modeText_; }
    const SlipCommands& commands() const { return commands_; }
    // DataEditable: the bottom panel, the "編集(&E)" menu and the grid's pop-up menu are shown;
    // otherwise the label "編集不可となっています" is shown and the date cannot be changed.
    bool editable() const { return editable_; }
    int kind() const { return kind_; }
    int slipNo() const { return slipNo_; }
    const SlipLines& lines() const { return lines_; }
    KindColour colour() const { return SlipKindColour(kind_); }
    // Esc closes the form unless the slip list has been opened in it.
    bool escapeClosesForm() const { return !listOpened_; }
    EscapeAction escapeAction() const;
    // Closing: with unsaved changes asks "破棄していいですか"; false keeps the form open.
    bool canClose();

    // --- grid ---
    QStringList columnKeys() const;
    QStringList columnCaptions() const;
    int columnCount() const { return static_cast<int>(columnKeys().size()); }
    int columnOf(const QString& key) const;
    bool columnIsAmount(int column) const;
    bool columnEditable(int column) const;
    // The input method is on only in the description column.
    bool inputMethodOn(int column) const;
    // Grid lines: nine, ten when the slip has a tenth line.
    int rowCount() const;
    // The text of a cell; line from 1. Department and account cells hold two lines ("\n").
    QString cellText(int line, int column) const;
    bool rowShowsText(int line) const;
    // The line is marked for deletion (drawn red).
    bool lineMarkedDeleted(int line) const;
    // The footer: the slip total under the amount columns.
    QString footerText(int column) const;
    // Column widths of "GridSize.dat" (grid "furika"); empty when none are stored. With the
    // grid's width, a column wider than the grid width - 20 is narrowed by 20.
    QVector<int> columnWidths(int gridWidth = 0) const;
    void saveColumnWidths(const QVector<int>& widths);

    // --- date ---
    int date() const { return date_; }
    // The date a new slip starts on: today when it lies in the current period, else the date of
    // the last slip of the period, else the period's end (or its start, before the period).
    int newSlipDate() const;
    int rangeStart() const;
    int rangeEnd() const;
    // A day picked in the calendar: outside the range shows "日付が範囲外(…)" and returns to the
    // last accepted date (false).
    bool pickDate(int date);
    // The date checked when the picker gets the focus or another control is used: outside the
    // range it silently returns to the last accepted date.
    bool checkDate(int date);

    // --- cursor, cells and pickers ---
    // Entering a cell: a cash slip line without counter account moves the cursor to the account
    // column; the picker of the column is shown (the description grid is filled for the line).
    CellEntry enterCell(int line, int column);
    int currentLine() const { return curLine_; }
    int currentColumn() const { return curCol_; }
    void setSelection(int firstLine, int lastLine);
    int firstSelected() const { return first_; }
    int lastSelected() const { return last_; }
    // The cell editor opens / closes on a cell; finishing applies the edit when the text differs
    // from the text the cell had when it was entered. A text that is refused (an amount that is
    // not a whole number of yen, a description too long) is told with a message and the line
    // keeps its value: false, and the typed text belongs back in the cell's editor.
    void beginCellEdit(int line, int column);
    bool finishCellEdit(int line, int column, const QString& text);
    // Picks from the trees for the current cell. Return the column the cursor moves to, or -1
    // when refused.
    int pickDepartment(int bumonid);
    int pickAccount(int kamokuid);
    QVector<TreeNode> departmentTree() const;
    QVector<TreeNode> accountTree() const;

    // --- description grid ---
    DescriptionGrid descriptionGrid() const;
    const DescriptionDictionary& dictionary() const { return descriptions_.dictionary(); }
    // Double click on a cell of the description grid: the text becomes the current line's
    // description. Returns the column the cursor moves to, or -1 for an empty cell.
    int pickDescription(int row, int column);
    // "摘要辞書訂正" and "適用辞書削除" are enabled on a cell with an entry.
    bool descriptionCellHasEntry(int row, int column) const;
    // "適用辞書追加" / "摘要辞書訂正": the request the input dialog opens with (the hand-over
    // values are set as well); after the dialog, finishDescriptionDialog stores a confirmed text.
    InputRequest addDescriptionRequest();
    InputRequest correctDescriptionRequest(int row, int column);
    void finishDescriptionDialog(const InputDialogModel& dialog);
    // "適用辞書削除"
    void deleteDescription(int row, int column);
    // The cell editor's commands from its state (refreshed while it is open).
    InCellCommands inCellCommands(bool canUndo, const QString& selectedText, bool allSelected,
                                  bool clipboardHasText) const;
    // "摘要辞書登録" of the cell editor: enabled for a non-empty selection not yet offered.
    bool canRegisterSelection(const QString& selected) const;
    // Asks and stores the selection; true when stored (the grid then selects its last row).
    bool registerSelection(const QString& selected);

    // --- row commands (on the selected lines) ---
    RowCommands rowCommands() const;
    void clearRows();
    void cutRows();
    void copyRows();
    bool pasteRows();
    bool deleteRows();
    bool cancelEdit();

    // --- slip commands ---
    bool newSlipCommand();
    // Save: a cash line whose counter account is cash is refused ("現金は選択できません"); lines
    // with content but without their accounts are named, and only the complete lines are saved
    // after a question whose default is No (the cursor goes to the first such line otherwise).
    SaveOutcome save();
    // The lines (from 1) that hold something but lack an account, so a save would not store them.
    QVector<int> incompleteLines() const;
    // Print: asks whether to save first. False while a print is in progress; when true the form
    // fills the print hand-over values (FillSlipPrint), shows the preview and calls
    // printFinished().
    bool preparePrint();
    void printFinished() { printing_ = false; }
    bool printing() const { return printing_; }
    // The slip-trash button: clears HandOverText before the trash window opens; afterwards a
    // non-empty HandOverText starts a new slip.
    void beforeTrashWindow();
    void afterTrashWindow();
    // "伝票一括削除"
    bool trashSlipCommand();

    // --- slip list ("伝票抽出") ---
    bool openSlipList();
    const QVector<SlipListMonth>& slipList() const { return list_; }
    int listMonth() const { return listMonth_; }
    int listSlip() const { return listSlip_; }
    void chooseMonth(int index);
    void chooseSlip(int index);
    void cancelSlipList();

    // --- preferences ---
    const SlipPreferences& preferences() const { return prefs_.values(); }
    void setTopColour(const QString& name);
    void setBottomColour(const QString& name);
    void setFontSize(int size);
    void setCellsPerRow(int cells);
    // The splitter: a height below 169 pixels is refused (false); an accepted one is stored.
    bool setPanelHeight(int height);

private:
    void loadPreferences();
    void buildGrid();
    void enterNew();
    void enterView();
    void enterExtract();
    void enterCopy();
    void markChanged();
    bool confirmSave();
    QString missingAccountText(int line) const;
    void goToMissingAccount(int line);
    QString negativeAmountHint() const;
    void changedIfContent();
    bool acceptDate(int date, bool fromCalendar);
    void loadLineDescriptions(int line);
    DictionaryAccounts lineAccountsForDictionary(int line) const;
    void normalisePasted(itiranSet& line) const;
    itiranSet& lineAt(int line);
    const itiranSet& lineAt(int line) const;
    bool validLine(int line) const { return line >= 1 && line <= kSlipLines; }
    QString columnKey(int column) const;
    void rebuildSlipList();

    AppContext& ctx_;
    RowClipboard clipboard_;
    SlipLines lines_;
    SlipState state_ = SlipState::New;
    SlipState captionState_ = SlipState::New; // "変更" keeps the caption of the state before
    SlipCommands commands_;
    FormPreferenceStore prefs_{QStringLiteral("振替"), QStringLiteral("上部分背景色"),
                               QStringLiteral("下部分背景色")};
    DescriptionList descriptions_{ctx_, prefs_};
    QString modeText_;
    bool editable_ = true;
    int kind_ = 1;
    int slipNo_ = 0;
    int openNo_ = 0;
    int copyNo_ = 0;
    int today_ = 0;
    int date_ = 0;
    int lastDate_ = 0;
    int curLine_ = 1;
    int curCol_ = 0;
    int first_ = 1;
    int last_ = 1;
    CellEditStart edit_;
    QVector<int> displaced_; // rows of this slip a paste replaced: removed at the next save
    bool listOpened_ = false;
    bool printing_ = false;
    QVector<SlipListMonth> list_;
    int listMonth_ = -1;
    int listSlip_ = -1;
};

} // namespace sora
