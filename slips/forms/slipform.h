#pragma once
// The slip form "振替伝票 / 入金伝票 / 出金伝票": a view over SlipEditor. The top panel holds the
// date, the slip-trash, print, save and help buttons, the slip list of "伝票抽出" and the slip
// number; the grid shows the nine (or ten) lines with two-line department and account cells and
// the totals footer in the kind's colour; the bottom panel shows the picker of the current
// column: the department tree, the account tree or the description grid.

#include "slips/core/inputdialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QTableWidget;
class QToolButton;

namespace sora {

class AppContext;
class InputDialogForm;
class SlipEditor;
class TreePicker;
enum class Picker;

class TFurikaeF : public QDialog {
    Q_OBJECT

public:
    // `today` (yyyymmdd) stands for the system date; 0 takes it.
    explicit TFurikaeF(AppContext& ctx, QWidget* parent = nullptr, int today = 0);
    ~TFurikaeF() override;

    SlipEditor& editor() { return *editor_; }

    // The windows the form opens, replaceable for tests: the print preview (ShowPrintPreview by
    // default), the slip trash (OpenSlipTrash) and the description input dialog (exec).
    using WindowRunner = std::function<void(QWidget*, AppContext&)>;
    void setPreviewRunner(WindowRunner runner) { previewRunner_ = std::move(runner); }
    void setTrashRunner(WindowRunner runner) { trashRunner_ = std::move(runner); }
    void setInputDialogRunner(std::function<void(InputDialogForm&)> runner) {
        inputRunner_ = std::move(runner);
    }

    // The widgets, for tests.
    QWidget* topPanel() const { return top_; }
    QWidget* bottomPanel() const { return bottom_; }
    QTableWidget* grid() const { return grid_; }
    QTableWidget* footer() const { return footer_; }
    QDateEdit* dateEdit() const { return date_; }
    QLineEdit* slipNoBox() const { return slipNo_; }
    QLabel* stateLabel() const { return stateLabel_; }
    QLabel* notEditableLabel() const { return notEditable_; }
    QToolButton* trashButton() const { return trashButton_; }
    QToolButton* printButton() const { return printButton_; }
    QToolButton* saveButton() const { return saveButton_; }
    QToolButton* helpButton() const { return helpButton_; }
    QComboBox* monthList() const { return monthList_; }
    QComboBox* slipList() const { return slipList_; }
    TreePicker* departmentTree() const { return deptTree_; }
    TreePicker* accountTree() const { return accountTree_; }
    QTableWidget* descriptionGrid() const { return descriptions_; }
    QMenuBar* menuBar() const { return menuBar_; }
    QMenu* editMenu() const { return editMenu_; }
    QMenu* slipMenu() const { return slipMenu_; }
    QMenu* gridMenu() const { return gridMenu_; }
    QMenu* descriptionMenu() const { return descriptionMenu_; }
    // The open cell editor; nullptr when no cell is being edited.
    QLineEdit* cellEditor() const { return cellEditor_; }
    // A menu item by its caption (the first one found in the menu bar and the pop-up menus).
    QAction* action(const QString& caption) const;

    // Shows the model again.
    void refresh();
    // Puts the cursor on a cell (line from 1) as a click would.
    void goToCell(int line, int column);

public Q_SLOTS:
    void SaveClick();
    void PrintClick();
    void TrashClick();
    void HelpClick();
    void NewSlipClick();
    void CancelEditClick();
    void ExtractClick();
    void CancelExtractClick();
    void TrashSlipClick();
    void AddDescriptionClick();
    void CorrectDescriptionClick();
    void DeleteDescriptionClick();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SlipGrid;
    friend class SlipCellDelegate;
    friend class SlipDateEdit;

    void buildMenus();
    void buildTop();
    void buildGridArea(QWidget* area);
    void buildBottom();
    void fillGrid();
    void fillFooter();
    void fillSlipList();
    void applyColours();
    void applyPreferences();
    void applyColumnWidths();
    void layoutPickers();
    void showPicker(Picker picker);
    void fillDescriptions();
    void updateCommands();
    void updateRowCommands();
    void updateInCellCommands();
    void onCurrentCellChanged(int row, int column);
    void onSelectionChanged();
    void gridContextMenu(const QPoint& globalPos, const QPoint& viewportPos);
    void descriptionContextMenu(const QPoint& pos);
    void pickDescriptionAt(int row, int column);
    void runDescriptionDialog(const InputRequest& request);
    void nextCell();
    void focusPicker();
    void moveAfterPick(int column);
    bool escapePressed();
    // Cell editing: the grid's editor opened; an edited text waits for the editor to close and
    // then goes to the model; commands first finish an open edit.
    // A refused text reopens the editor on its cell with the text as typed; false then.
    void editorOpened(QLineEdit* editor, int line, int column);
    bool applyPendingEdit();
    bool finishEditing();
    // Runs a model command, reports an error of the books, shows the model again.
    void run(const std::function<void()>& command);
    void reportError(const std::exception& e);

    struct PendingEdit {
        int line = 0;
        int column = 0;
        QString text;
        bool advance = false; // committed with Enter: the cursor moves on once accepted
    };
    void reopenEditor(const PendingEdit& edit);

    AppContext& ctx_;
    // Held by pointer: this header stays free of the editor's declarations.
    std::unique_ptr<SlipEditor> editor_;
    std::optional<PendingEdit> pendingEdit_;
    std::optional<QString> refusedText_; // the text a reopened editor starts with
    WindowRunner previewRunner_;
    WindowRunner trashRunner_;
    std::function<void(InputDialogForm&)> inputRunner_;
    Picker picker_{};
    QStringList shownKeys_;
    bool syncing_ = false;
    bool widthsApplied_ = false;
    bool applyingWidths_ = false;
    bool widthsDirty_ = false;
    bool forceClose_ = false;

    QMenuBar* menuBar_ = nullptr;
    QWidget* top_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* gridArea_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QTableWidget* footer_ = nullptr;
    QWidget* bottom_ = nullptr;
    QDateEdit* date_ = nullptr;
    QLineEdit* slipNo_ = nullptr;
    QLabel* stateLabel_ = nullptr;
    QLabel* notEditable_ = nullptr;
    QLabel* monthLabel_ = nullptr;
    QLabel* slipLabel_ = nullptr;
    QComboBox* monthList_ = nullptr;
    QComboBox* slipList_ = nullptr;
    QToolButton* trashButton_ = nullptr;
    QToolButton* printButton_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QToolButton* helpButton_ = nullptr;
    TreePicker* deptTree_ = nullptr;
    TreePicker* accountTree_ = nullptr;
    QTableWidget* descriptions_ = nullptr;
    QPointer<QLineEdit> cellEditor_;

    QMenu* editMenu_ = nullptr;
    QMenu* slipMenu_ = nullptr;
    QMenu* gridMenu_ = nullptr;
    QMenu* descriptionMenu_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* newSlipAction_ = nullptr;
    QAction* cancelEditAction_ = nullptr;
    QAction* gridCancelEditAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* cutAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    QAction* registerAction_ = nullptr;
    QAction* rowClearAction_ = nullptr;
    QAction* rowCutAction_ = nullptr;
    QAction* gridRowCutAction_ = nullptr;
    QAction* rowCopyAction_ = nullptr;
    QAction* rowPasteAction_ = nullptr;
    QAction* rowDeleteAction_ = nullptr;
    QAction* cancelExtractAction_ = nullptr;
    QAction* extractAction_ = nullptr;
    QAction* trashSlipAction_ = nullptr;
    QAction* addDescriptionAction_ = nullptr;
    QAction* correctDescriptionAction_ = nullptr;
    QAction* deleteDescriptionAction_ = nullptr;
    QList<QAction*> fontActions_;
    QVector<QAction*> cellActions_;
};

// Opens the slip form modally from the hand-over values FormMode (slip kind 1 to 3), SlipOpenNo,
// SlipCopyNo and SlipOpenDate, and returns SlipChanged: whether a slip was saved or trashed.
bool OpenSlipForm(QWidget* parent, AppContext& ctx);
// The slip trash "伝票ゴミ箱", modally. HandOverText is not empty afterwards when slips were
// restored, deleted or the trash emptied.
void OpenSlipTrash(QWidget* parent, AppContext& ctx);
// The ledger-row trash for the range "from,to" (yyyymmdd) in HandOverText, modally; true when it
// reports a change ("変更" in HandOverText) for the ledger to reload.
bool OpenRowTrash(QWidget* parent, AppContext& ctx);

} // namespace sora
