/*
 * Builds and drives the slip entry window TFurikaeF, a Qt dialog over a SlipEditor model: a date
 * and slip list on top, a grid of lines with a totals footer in the middle, and department,
 * account and description pickers in a resizable bottom panel. Most user actions go through run(),
 * which calls the model, reports any exception and then has refresh() redraw the view from the
 * model; syncing_ is held during the redraw so the widgets' own signals do not feed back into the
 * model. Cell editing takes two steps: the delegate only records a PendingEdit, and
 * applyPendingEdit() hands it to the model after the editor has closed, reopening the editor with
 * the refused text if the model says no. The picker under the grid is chosen by the model each
 * time the cursor enters a cell, and a pick moves the cursor on through moveAfterPick().
 */
#include "slips/forms/slipform.h"

#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/forms/help.h"
#include "books/forms/messagebox_prompter.h"
#include "books/forms/panel_menu.h"
#include "books/forms/pictures.h"
#include "books/forms/treepicker.h"
#include "books/forms/windowstate.h"
#include "printing/forms/printpreview.h"
#include "slips/core/slipeditor.h"
#include "slips/core/slipprint.h"
#include "slips/forms/inputdialog_form.h"
#include "slips/forms/slip_icons.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace sora {

namespace {

// Topic number handed to ShowHelp by HelpClick.
constexpr int kHelpTopic = 10056;
// Pixel sizes of the top panel, of each grid line, of the footer row, of the two picker trees and
// of each description row; kPickerMargin is the gap layoutPickers keeps around a picker inside the
// bottom panel.
constexpr int kTopHeight = 65;
constexpr int kLineHeight = 35;
constexpr int kFooterHeight = 28;
constexpr int kTreeWidth = 257;
constexpr int kDescriptionRowHeight = 20;
constexpr int kPickerMargin = 4;
// Used both as the dialog's object name and as the key under which WindowState restores and saves
// the geometry, so the two must stay the same.
const QString kWindowName = QStringLiteral("TFurikaeF");

// The light 3D colour of the classic desktop scheme, aqua and fuchsia.
const QColor kSystemLight(0xe3, 0xe3, 0xe3);
const QColor kAqua(0x00, 0xff, 0xff);
const QColor kFuchsia(0xff, 0x00, 0xff);
// Lines the model marks deleted are painted on this red with white text by fillGrid.
const QColor kDeletedBack(0xe8, 0x1c, 0x1c);
// Text colour of the label that is shown when the slip cannot be edited.
const QColor kNotEditableText(0xc0, 0x00, 0x00);

// Any value that is neither Aqua nor Fuchsia, SystemLight included, leaves the switch and gets the
// light grey.
QColor ColourOf(KindColour colour) {
    switch (colour) {
    case KindColour::Aqua:
        return kAqua;
    case KindColour::Fuchsia:
        return kFuchsia;
    case KindColour::SystemLight:
        break;
    }
    return kSystemLight;
}

// Grid lines in the kind's colour; the light grey of transfer slips is drawn a shade darker so
// that the lines stay visible on white.
QColor LineColourOf(KindColour colour) {
    // QColor::darker(118) divides the brightness by 1.18, so the grey value 0xe3 (227) becomes
    // about 192; aqua and fuchsia lines keep the kind colour as it is.
    return colour == KindColour::SystemLight ? kSystemLight.darker(118) : ColourOf(colour);
}

// A colour named in "Haset.ini": "#rrggbb", a colour name, or the desktop forms "clAqua" and
// "$00BBGGRR". An unknown name gives an invalid colour (the panel keeps its own).
QColor ColourFromName(const QString& text) {
    // Spaces around the name are dropped first, so " clRed " still matches the table below.
    const QString name = text.trimmed();
    if (name.isEmpty())
        return QColor();
    // The '$' form stores the bytes blue, green, red from high to low: "$00FF0000" gives bgr
    // 0xFF0000, so red = 0x00, green = 0x00 and blue = 0xFF. Any byte above the lowest three is
    // ignored.
    if (name.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const uint bgr = name.mid(1).toUInt(&ok, 16);
        // A text after '$' that is not hexadecimal, or too large for a uint, gives an invalid
        // colour.
        if (!ok)
            return QColor();
        return QColor(static_cast<int>(bgr & 0xff), static_cast<int>((bgr >> 8) & 0xff),
                      static_cast<int>((bgr >> 16) & 0xff));
    }
    // The keys are lower case and the name is lowered before the lookup, so "clAqua", "CLAQUA" and
    // "claqua" all match.
    static const QHash<QString, QColor> desktop = {
        {QStringLiteral("clblack"), QColor(0, 0, 0)},
        {QStringLiteral("clmaroon"), QColor(128, 0, 0)},
        {QStringLiteral("clgreen"), QColor(0, 128, 0)},
        {QStringLiteral("clolive"), QColor(128, 128, 0)},
        {QStringLiteral("clnavy"), QColor(0, 0, 128)},
        {QStringLiteral("clpurple"), QColor(128, 0, 128)},
        {QStringLiteral("clteal"), QColor(0, 128, 128)},
        {QStringLiteral("clgray"), QColor(128, 128, 128)},
        {QStringLiteral("clsilver"), QColor(192, 192, 192)},
        {QStringLiteral("clred"), QColor(255, 0, 0)},
        {QStringLiteral("cllime"), QColor(0, 255, 0)},
        {QStringLiteral("clyellow"), QColor(255, 255, 0)},
        {QStringLiteral("clblue"), QColor(0, 0, 255)},
        {QStringLiteral("clfuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("claqua"), QColor(0, 255, 255)},
        {QStringLiteral("clwhite"), QColor(255, 255, 255)},
        {QStringLiteral("clmoneygreen"), QColor(192, 220, 192)},
        {QStringLiteral("clskyblue"), QColor(166, 202, 240)},
        {QStringLiteral("clcream"), QColor(255, 251, 240)},
        {QStringLiteral("clmedgray"), QColor(160, 160, 164)},
        {QStringLiteral("clbtnface"), QColor(240, 240, 240)},
        {QStringLiteral("clinfobk"), QColor(255, 255, 225)},
    };
    const auto it = desktop.constFind(name.toLower());
    if (it != desktop.constEnd())
        return *it;
    // Anything else is left to QColor::fromString, which reads "#rrggbb" and the SVG colour names
    // and otherwise gives an invalid colour.
    return QColor::fromString(name);
}

// An invalid colour falls back to the application's window colour, so an empty or unknown
// preference shows the default background. A plain QWidget paints its palette only with
// autoFillBackground set.
void SetPanelColour(QWidget* panel, const QColor& colour) {
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window,
                 colour.isValid() ? colour : QApplication::palette().color(QPalette::Window));
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
}

// A small caption above a control of the top panel.
QWidget* Captioned(QWidget* parent, QLabel* caption, QWidget* control) {
    // The box has no margins and a 2 px gap; the caption, created without a parent by its callers,
    // is reparented here, and addWidget takes the control into the box as well.
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    caption->setParent(box);
    v->addWidget(caption);
    v->addWidget(control);
    return box;
}

// Gives the state label a white bold caption on a rounded background, one colour for each slip
// state; refresh applies it whenever the state may have changed.
QString StateStyle(SlipState state) {
    QColor back;
    switch (state) {
    case SlipState::New:
        back = QColor(0x2e, 0x8b, 0x57);
        break;
    case SlipState::View:
        back = QColor(0x2f, 0x5f, 0xa8);
        break;
    case SlipState::Extract:
        back = QColor(0x6a, 0x4c, 0x9c);
        break;
    case SlipState::Change:
        back = QColor(0xd0, 0x6a, 0x10);
        break;
    case SlipState::Copy:
        back = QColor(0x1f, 0x7f, 0x86);
        break;
    }
    return QStringLiteral("QLabel { color: white; background: %1; border-radius: 4px; "
                          "padding: 2px 8px; font-weight: bold; }")
        .arg(back.name());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The grid and its cell editor

// The slip grid: Enter moves to the next cell, F2 does not open the editor, F4, Space or Alt+Down
// go into the picker of a department or account cell, Esc is left to the form.
class SlipGrid : public QTableWidget {
public:
    // form_ is not owned; the grid reads and calls the form's private members through it.
    SlipGrid(TFurikaeF* form, QWidget* parent) : QTableWidget(parent), form_(form) {}

    // Commits and closes an open cell editor.
    void finishEditing() {
        // commitData runs the delegate's setModelData, which only queues a PendingEdit, so the
        // model has not seen the text yet when this returns. NoHint keeps the closeEditor override
        // below from moving the cursor on.
        if (QWidget* editor = form_->cellEditor_.data()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    // While a cell editor is open the default handling runs, so Enter, Tab and Esc reach the
    // editor and the delegate rather than the rules below.
    void keyPressEvent(QKeyEvent* event) override {
        if (state() == QAbstractItemView::EditingState) {
            QTableWidget::keyPressEvent(event);
            return;
        }
        const int key = event->key();
        // Outside editing, Enter only moves the cursor; it never opens an editor.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            form_->nextCell();
            return;
        }
        // F2 is swallowed: with the edit triggers set in buildGridArea, editing starts only on a
        // double click or a typed key.
        if (key == Qt::Key_F2)
            return;
        // Space starts a description as any other character does.
        const bool space = key == Qt::Key_Space && form_->picker_ != Picker::Description;
        if (key == Qt::Key_F4 || space ||
            (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
            form_->focusPicker();
            return;
        }
        // Ignoring the key lets it reach the dialog's keyPressEvent, where escapePressed asks the
        // model what Esc means.
        if (key == Qt::Key_Escape) {
            event->ignore();
            return;
        }
        // Tab leaves the grid after its last cell, Shift+Tab before its first: to the date.
        const bool back = key == Qt::Key_Backtab ||
                          (key == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
        // With 3 rows and 6 columns, Tab on row 2, column 5 (the last cell) and Shift+Tab on row
        // 0, column 0 go to the date; every other Tab moves between cells by the default handling.
        if ((key == Qt::Key_Tab || back) &&
            ((back && currentRow() <= 0 && currentColumn() <= 0) ||
             (!back && currentRow() == rowCount() - 1 && currentColumn() == columnCount() - 1))) {
            form_->date_->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
        QTableWidget::keyPressEvent(event);
    }

    // The base class runs first so the editor is gone before the cursor moves on.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        QTableWidget::closeEditor(editor, hint);
        // Qt's delegate closes with SubmitModelCache after Enter; Tab, Esc and loss of focus end
        // here without moving the cursor.
        if (hint != QAbstractItemDelegate::SubmitModelCache)
            return;
        // Enter moves on once the model took the text; a refused text keeps the cursor.
        if (form_->pendingEdit_)
            form_->pendingEdit_->advance = true;
        else
            QTimer::singleShot(0, form_, [f = form_] { f->nextCell(); });
    }

private:
    // The form, not owned.
    TFurikaeF* form_;
};

// The slip date: Up and Down (and the wheel and the arrows) move it by a day, Page Up and Page
// Down by a month, so a key never changes the year at one stroke; Enter, Tab and Shift+Tab go
// back to the grid. Reached by keyboard it starts on the day.
class SlipDateEdit : public QDateEdit {
public:
    // form_ is used only to send the focus back to the grid.
    SlipDateEdit(TFurikaeF* form, QWidget* parent) : QDateEdit(parent), form_(form) {}

    // Every step is one day, whichever section is selected: on the last day of a month, Up gives
    // the first day of the next month, even with the year section selected.
    void stepBy(int steps) override { setDate(date().addDays(steps)); }

protected:
    // Read-only shows no usable arrows; otherwise each arrow is enabled only while the date has
    // room before the range limit on its side.
    StepEnabled stepEnabled() const override {
        if (isReadOnly())
            return StepNone;
        StepEnabled e = StepNone;
        if (date() < maximumDate())
            e |= StepUpEnabled;
        if (date() > minimumDate())
            e |= StepDownEnabled;
        return e;
    }

    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Read-only dates ignore the key but still consume it. QDate::addMonths keeps the day
            // inside the new month, so the 31st moves to the last day of a shorter month.
            if (!isReadOnly())
                setDate(date().addMonths(event->key() == Qt::Key_PageUp ? 1 : -1));
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The base class handles Enter first, so a typed date is taken before the focus goes
            // to the grid.
            QDateEdit::keyPressEvent(event);
            form_->grid_->setFocus();
            return;
        default:
            QDateEdit::keyPressEvent(event);
        }
    }

    // Both Tab and Shift+Tab lead back to the grid; returning true ends the focus chain here, so
    // the other top controls are never reached by Tab.
    bool focusNextPrevChild(bool) override {
        form_->grid_->setFocus();
        return true;
    }

    void focusInEvent(QFocusEvent* event) override {
        QDateEdit::focusInEvent(event);
        // A mouse click keeps the section under the pointer; any other arrival, such as Tab from
        // the grid or the mnemonic, selects the day so Up and Down act at once.
        if (event->reason() != Qt::MouseFocusReason)
            setSelectedSection(QDateTimeEdit::DaySection);
    }

private:
    TFurikaeF* form_;
};

// The cell editor: a line edit whose text goes to the model, never straight into the cell.
class SlipCellDelegate : public QStyledItemDelegate {
public:
    // The form is the delegate's parent and so owns it.
    explicit SlipCellDelegate(TFurikaeF* form) : QStyledItemDelegate(form), form_(form) {}

    // Called by the view when an edit starts. The input method follows the model's rule for the
    // column; amount columns get right alignment and a digits-only hint. The form learns of the
    // editor with a 1-based line number.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("CellEditor"));
        edit->setFrame(false);
        const int column = index.column();
        const SlipEditor& model = *form_->editor_;
        edit->setAttribute(Qt::WA_InputMethodEnabled, model.inputMethodOn(column));
        if (model.columnIsAmount(column)) {
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
        }
        form_->editorOpened(edit, index.row() + 1, column);
        return edit;
    }

    // Department and account cells show their two lines each cut to the cell; only the
    // description wraps.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base class sets WrapText from the grid's word wrap; every column except the one
        // keyed "tekiyo" has it removed again.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() != form_->editor_->columnOf(QStringLiteral("tekiyo")))
            option->features &= ~QStyleOptionViewItem::WrapText;
    }

    // Also called by reopenEditor while refusedText_ is set, so a refused value comes back for
    // correction instead of the model's value.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        const int column = index.column();
        // Amount cells lose their separators: "1,200" is edited as "1200".
        QString text = form_->editor_->cellText(index.row() + 1, column);
        // Amounts are edited without their separators.
        if (form_->editor_->columnIsAmount(column))
            text.remove(QLatin1Char(','));
        // A refused text comes back as typed, to be corrected.
        edit->setText(form_->refusedText_ ? *form_->refusedText_ : text);
        // The model's text (without separators) is kept on the editor; setModelData compares
        // against it to tell whether anything was typed.
        edit->setProperty("startText", text);
        edit->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        const QString text = edit->text();
        if (text == edit->property("startText").toString())
            return; // nothing typed: the cell keeps its value
        // The line is 1-based as everywhere in the model; advance is left for closeEditor to set.
        // On Enter, Qt calls commitData (and so this) before closeEditor, so the edit is already
        // queued when closeEditor looks for it.
        form_->pendingEdit_ = TFurikaeF::PendingEdit{index.row() + 1, index.column(), text};
        // The model is told once the editor is gone (a refusal may show a message).
        QTimer::singleShot(0, form_, [f = form_] { f->applyPendingEdit(); });
    }

    // The form's pointer is cleared only if it still points at this editor. The in-cell commands
    // are refreshed afterwards, which hides them once no editor is open.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        if (form_->cellEditor_ == editor)
            form_->cellEditor_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
        form_->updateInCellCommands();
    }

private:
    TFurikaeF* form_;
};

// ---------------------------------------------------------------------------------------------
// Building

TFurikaeF::TFurikaeF(AppContext& ctx, QWidget* parent, int today)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      ctx_(ctx), editor_(std::make_unique<SlipEditor>(ctx, ctx.hand.LedgerClipboard)),
      picker_(Picker::None) {
    // Builds menus, top panel, grid and bottom panel in that order, opens the model for the given
    // day, fills the trees, applies preferences and the stored window geometry, then draws the
    // model once.
    setObjectName(kWindowName);
    // PrintClick and TrashClick call through these members rather than the functions themselves.
    previewRunner_ = [](QWidget* p, AppContext& c) { ShowPrintPreview(p, c); };
    trashRunner_ = [](QWidget* p, AppContext& c) { OpenSlipTrash(p, c); };
    // Wide enough for the six columns and high enough for the nine lines above the pickers.
    resize(884, 640);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The menus come first: the row and in-cell actions they create are used by the grid's menu
    // and by updateCommands during refresh.
    buildMenus();
    root->setMenuBar(menuBar_);
    buildTop();
    root->addWidget(top_);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setChildrenCollapsible(false);
    gridArea_ = new QWidget(splitter_);
    buildGridArea(gridArea_);
    buildBottom();
    splitter_->addWidget(gridArea_);
    splitter_->addWidget(bottom_);
    // Extra window height goes to the grid area; the bottom panel keeps its height until the
    // splitter is dragged.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // Handle 1 lies between the grid area and the bottom panel and exists only once both are
    // added; eventFilter stores the panel height when it is released.
    splitter_->handle(1)->installEventFilter(this);
    root->addWidget(splitter_, 1);

    // F1 works anywhere in the window, including inside the cell editor.
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    connect(help, &QAction::triggered, this, &TFurikaeF::HelpClick);
    addAction(help);

    // A failure to open is reported and the form is still built, showing whatever state the model
    // is in.
    try {
        editor_->open(today);
    } catch (const std::exception& e) {
        reportError(e);
    }
    // The trees are filled only for an editable slip; otherwise updateCommands hides the whole
    // bottom panel.
    if (editor_->editable()) {
        deptTree_->setNodes(editor_->departmentTree());
        // Every department in view: kinds and groups are few.
        deptTree_->expandAll();
        accountTree_->setNodes(editor_->accountTree());
    }
    // Column widths are not set here: they depend on the viewport width, which is known only once
    // the window is shown (see showEvent).
    applyPreferences();
    WindowState(ctx_.appDir()).restore(this, kWindowName);
    refresh();
}

TFurikaeF::~TFurikaeF() = default;

void TFurikaeF::buildMenus() {
    menuBar_ = new QMenuBar(this);
    // Adds a menu entry connected to a member slot of this form and returns its action for later
    // enabling and hiding.
    auto add = [this](QMenu* menu, const QString& text, auto slot) {
        QAction* a = menu->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    QMenu* file = menuBar_->addMenu(QStringLiteral("ファイル(&F)"));
    saveAction_ = add(file, QStringLiteral("登録"), &TFurikaeF::SaveClick);
    saveAction_->setShortcut(QKeySequence(Qt::Key_F5));
    printAction_ = add(file, QStringLiteral("印刷(&P)"), &TFurikaeF::PrintClick);
    file->addSeparator();
    add(file, QStringLiteral("終了(&X)"), &QDialog::close);

    // The commands of an open cell editor.
    auto inCell = [this](const QString& text, const QKeySequence& key,
                         const std::function<void(QLineEdit*)>& act) {
        auto* a = new QAction(text, this);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, act] {
            if (QLineEdit* e = cellEditor_.data()) {
                act(e);
                e->setFocus();
                updateInCellCommands();
            }
        });
        return a;
    };
    undoAction_ =
        inCell(QStringLiteral("元に戻す"), QKeySequence::Undo, [](QLineEdit* e) { e->undo(); });
    cutAction_ =
        inCell(QStringLiteral("切り取り"), QKeySequence::Cut, [](QLineEdit* e) { e->cut(); });
    copyAction_ =
        inCell(QStringLiteral("コピー"), QKeySequence::Copy, [](QLineEdit* e) { e->copy(); });
    pasteAction_ =
        inCell(QStringLiteral("貼り付け"), QKeySequence::Paste, [](QLineEdit* e) { e->paste(); });
    selectAllAction_ =
        inCell(QStringLiteral("全て選択"), QKeySequence(), [](QLineEdit* e) { e->selectAll(); });
    registerAction_ = new QAction(QStringLiteral("摘要辞書登録"), this);
    // Hands the editor's selected text to the model; when it is stored, the description grid is
    // rebuilt and its last row selected.
    connect(registerAction_, &QAction::triggered, this, [this] {
        QLineEdit* e = cellEditor_.data();
        if (!e)
            return;
        bool stored = false;
        try {
            stored = editor_->registerSelection(e->selectedText());
        } catch (const std::exception& ex) {
            reportError(ex);
        }
        if (stored) {
            fillDescriptions();
            if (descriptions_->rowCount() > 0)
                descriptions_->selectRow(descriptions_->rowCount() - 1);
        }
        // Fetched again because the editor may have closed while an error was shown.
        if (QLineEdit* still = cellEditor_.data())
            still->setFocus();
        updateInCellCommands();
    });

    // Row commands first close the editor and apply the pending edit; if the model refuses that
    // text, the command is dropped and the editor reopens. run() then redraws.
    auto row = [this](const QString& text, const std::function<void()>& command) {
        auto* a = new QAction(text, this);
        connect(a, &QAction::triggered, this, [this, command] {
            if (auto* g = static_cast<SlipGrid*>(grid_))
                g->finishEditing();
            if (!applyPendingEdit())
                return;
            run(command);
        });
        return a;
    };
    rowClearAction_ = row(QStringLiteral("行クリア"), [this] { editor_->clearRows(); });
    rowCutAction_ = row(QStringLiteral("行切り取り"), [this] { editor_->cutRows(); });
    // A second action for the same command: updateRowCommands renames rowCutAction_ from the
    // model's caption, while this one keeps its fixed text in the grid's menu.
    gridRowCutAction_ = row(QStringLiteral("行切り取り"), [this] { editor_->cutRows(); });
    rowCopyAction_ = row(QStringLiteral("行コピー"), [this] { editor_->copyRows(); });
    rowPasteAction_ = row(QStringLiteral("行貼り付け"), [this] { editor_->pasteRows(); });
    rowDeleteAction_ = row(QStringLiteral("行削除"), [this] { editor_->deleteRows(); });

    editMenu_ = menuBar_->addMenu(QStringLiteral("編集(&E)"));
    newSlipAction_ = add(editMenu_, QStringLiteral("新規伝票発行"), &TFurikaeF::NewSlipClick);
    cancelEditAction_ =
        add(editMenu_, QStringLiteral("編集キャンセル   ESC"), &TFurikaeF::CancelEditClick);
    editMenu_->addSeparator();
    editMenu_->addActions({undoAction_, cutAction_, copyAction_, pasteAction_, selectAllAction_});
    editMenu_->addSeparator();
    editMenu_->addActions(
        {rowClearAction_, rowCutAction_, rowCopyAction_, rowPasteAction_, rowDeleteAction_});
    editMenu_->addSeparator();
    editMenu_->addAction(registerAction_);
    // Visibility and enabled state are recomputed just before the menu opens, so they match the
    // current selection and editor.
    connect(editMenu_, &QMenu::aboutToShow, this, [this] {
        updateRowCommands();
        updateInCellCommands();
    });

    slipMenu_ = menuBar_->addMenu(QStringLiteral("伝票"));
    cancelExtractAction_ =
        add(slipMenu_, QStringLiteral("伝票抽出キャンセル　　ESC"), &TFurikaeF::CancelExtractClick);
    extractAction_ = add(slipMenu_, QStringLiteral("伝票抽出"), &TFurikaeF::ExtractClick);
    slipMenu_->addSeparator();
    trashSlipAction_ = add(slipMenu_, QStringLiteral("伝票一括削除"), &TFurikaeF::TrashSlipClick);

    QMenu* settings = menuBar_->addMenu(QStringLiteral("設定"));
    // The callbacks read a panel's current background (top_ when the flag is true), store a colour
    // name or font size in the model, and re-apply the preferences so the change shows at once.
    fontActions_ = AddPanelMenuItems(
        settings, this,
        {QStringLiteral("上部分背景色"), QStringLiteral("下部分背景色"),
         [this](bool top) { return (top ? top_ : bottom_)->palette().color(QPalette::Window); },
         [this](bool top, const QString& name) {
             run([&] {
                 if (top)
                     editor_->setTopColour(name);
                 else
                     editor_->setBottomColour(name);
             });
             applyPreferences();
         },
         [this](int size) {
             run([this, size] { editor_->setFontSize(size); });
             applyPreferences();
         }});
    // Stores the number of description cells per row in the model and re-applies the preferences,
    // which refills an open description picker.
    cellActions_ = AddCellCountMenu(settings, this, [this](int cells) {
        run([this, cells] { editor_->setCellsPerRow(cells); });
        applyPreferences();
    });

    // The grid's menu reuses the very actions of the edit menu, so a change of visibility or
    // enabled state shows in both; only the cut and cancel entries have their own actions.
    gridMenu_ = new QMenu(this);
    gridMenu_->setObjectName(QStringLiteral("GridMenu"));
    gridCancelEditAction_ =
        add(gridMenu_, QStringLiteral("編集キャンセル"), &TFurikaeF::CancelEditClick);
    gridMenu_->addSeparator();
    gridMenu_->addActions(
        {rowClearAction_, gridRowCutAction_, rowCopyAction_, rowPasteAction_, rowDeleteAction_});
    gridMenu_->addSeparator();
    gridMenu_->addActions({undoAction_, cutAction_, copyAction_, pasteAction_, selectAllAction_});
    gridMenu_->addSeparator();
    gridMenu_->addAction(registerAction_);

    // Context menu of the description grid; correct and delete are enabled only on a cell holding
    // an entry.
    descriptionMenu_ = new QMenu(this);
    descriptionMenu_->setObjectName(QStringLiteral("DescriptionMenu"));
    addDescriptionAction_ =
        add(descriptionMenu_, QStringLiteral("適用辞書追加"), &TFurikaeF::AddDescriptionClick);
    correctDescriptionAction_ =
        add(descriptionMenu_, QStringLiteral("摘要辞書訂正"), &TFurikaeF::CorrectDescriptionClick);
    deleteDescriptionAction_ =
        add(descriptionMenu_, QStringLiteral("適用辞書削除"), &TFurikaeF::DeleteDescriptionClick);
}

void TFurikaeF::buildTop() {
    top_ = new QWidget(this);
    top_->setObjectName(QStringLiteral("TopPanel"));
    top_->setFixedHeight(kTopHeight);
    auto* line = new QHBoxLayout(top_);
    line->setContentsMargins(10, 4, 10, 4);
    line->setSpacing(6);

    date_ = new SlipDateEdit(this, top_);
    date_->setObjectName(QStringLiteral("DateEdit"));
    // The Japanese locale gives the weekday name in the display format and the calendar's day
    // names.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    date_->setLocale(japanese);
    date_->setDisplayFormat(QStringLiteral("yyyy年MM月dd日 (ddd)"));
    date_->setCalendarPopup(true);
    date_->setMinimumWidth(172);
    date_->setMinimumHeight(28);
    QCalendarWidget* calendar = date_->calendarWidget();
    calendar->setLocale(japanese);
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(true);
    // Changes made by refresh are ignored through syncing_; a date the user picks goes to the
    // model in its integer form and the view is redrawn.
    connect(date_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (syncing_)
            return;
        run([this, d] { editor_->pickDate(IntFromDate(d)); });
    });
    // The mnemonic on the caption moves the focus to its buddy, the date.
    auto* dateCaption = new QLabel(QStringLiteral("日付(&D)"));
    dateCaption->setBuddy(date_);
    line->addWidget(Captioned(top_, dateCaption, date_));
    line->addSpacing(6);

    // The tool buttons take no focus, so Tab stays in the cycle between the date and the grid.
    auto button = [this](const QString& name, const QString& text, const QString& hint,
                         const QIcon& icon) {
        auto* b = new QToolButton(top_);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setIcon(icon);
        b->setIconSize(QSize(26, 26));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(58);
        return b;
    };
    trashButton_ = button(QStringLiteral("TrashButton"), QStringLiteral("ゴミ箱"),
                          QStringLiteral("伝票ゴミ箱"), SlipIconOf(SlipIcon::Trash));
    printButton_ = button(QStringLiteral("PrintButton"), QStringLiteral("印刷"),
                          QStringLiteral("印刷"), SlipIconOf(SlipIcon::Print));
    saveButton_ = button(QStringLiteral("SaveButton"), QStringLiteral("保存"),
                         QStringLiteral("保存"), SlipIconOf(SlipIcon::Save));
    helpButton_ = button(QStringLiteral("HelpButton"), QStringLiteral("ヘルプ"),
                         QStringLiteral("ヘルプを開く"), QIcon(DrawPicture(Picture::Help, 52)));
    connect(trashButton_, &QToolButton::clicked, this, &TFurikaeF::TrashClick);
    connect(printButton_, &QToolButton::clicked, this, &TFurikaeF::PrintClick);
    connect(saveButton_, &QToolButton::clicked, this, &TFurikaeF::SaveClick);
    connect(helpButton_, &QToolButton::clicked, this, &TFurikaeF::HelpClick);
    for (QToolButton* b : {trashButton_, printButton_, saveButton_, helpButton_})
        line->addWidget(b);

    // Shown by updateCommands only when the model says the slip cannot be edited.
    notEditable_ = new QLabel(QStringLiteral("編集不可となっています"), top_);
    notEditable_->setObjectName(QStringLiteral("NotEditableLabel"));
    QPalette pal = notEditable_->palette();
    pal.setColor(QPalette::WindowText, kNotEditableText);
    notEditable_->setPalette(pal);
    line->addWidget(notEditable_);

    monthLabel_ = new QLabel(QStringLiteral("年月"));
    monthList_ = new QComboBox(top_);
    monthList_->setObjectName(QStringLiteral("MonthList"));
    monthList_->setMinimumWidth(104);
    slipLabel_ = new QLabel(QStringLiteral("伝票No"));
    slipList_ = new QComboBox(top_);
    slipList_->setObjectName(QStringLiteral("SlipList"));
    slipList_->setMinimumWidth(236);
    line->addSpacing(4);
    line->addWidget(Captioned(top_, monthLabel_, monthList_));
    line->addWidget(Captioned(top_, slipLabel_, slipList_));
    // activated is emitted only for a user choice, so the programmatic refills in fillSlipList do
    // not reach the model.
    connect(monthList_, &QComboBox::activated, this,
            [this](int index) { run([this, index] { editor_->chooseMonth(index); }); });
    connect(slipList_, &QComboBox::activated, this,
            [this](int index) { run([this, index] { editor_->chooseSlip(index); }); });
    line->addStretch(1);

    stateLabel_ = new QLabel(top_);
    stateLabel_->setObjectName(QStringLiteral("StateLabel"));
    stateLabel_->setAlignment(Qt::AlignCenter);
    line->addWidget(stateLabel_, 0, Qt::AlignBottom);
    line->addSpacing(4);
    // The slip number is shown only: read-only and never focused.
    slipNo_ = new QLineEdit(top_);
    slipNo_->setObjectName(QStringLiteral("SlipNoEdit"));
    slipNo_->setReadOnly(true);
    slipNo_->setAlignment(Qt::AlignCenter);
    slipNo_->setFocusPolicy(Qt::NoFocus);
    slipNo_->setFixedWidth(80);
    slipNo_->setMinimumHeight(28);
    QFont numberFont = slipNo_->font();
    numberFont.setBold(true);
    numberFont.setPointSizeF(numberFont.pointSizeF() + 1);
    slipNo_->setFont(numberFont);
    line->addWidget(Captioned(top_, new QLabel(QStringLiteral("伝票番号")), slipNo_));
}

void TFurikaeF::buildGridArea(QWidget* area) {
    auto* box = new QVBoxLayout(area);
    box->setContentsMargins(4, 2, 4, 0);
    box->setSpacing(0);

    // grid_ holds the SlipGrid as a plain table pointer; finishEditing casts it back.
    auto* grid = new SlipGrid(this, area);
    grid_ = grid;
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(kLineHeight);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setMinimumSectionSize(40);
    grid_->setWordWrap(true);
    // All cell editing goes through SlipCellDelegate, so typed text reaches the model only via
    // applyPendingEdit.
    grid_->setItemDelegate(new SlipCellDelegate(this));
    // Contiguous selection keeps the selection to one block, which onSelectionChanged turns into a
    // first and last line.
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing starts on a double click or a typed key; F2 and Enter are handled by SlipGrid.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    box->addWidget(grid_, 1);

    // The footer is a one-row table without headers, focus or selection; its column widths and
    // horizontal scroll follow the grid through the connections below.
    footer_ = new QTableWidget(1, 0, area);
    footer_->setObjectName(QStringLiteral("Footer"));
    footer_->horizontalHeader()->hide();
    footer_->verticalHeader()->hide();
    footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setSelectionMode(QAbstractItemView::NoSelection);
    footer_->setFocusPolicy(Qt::NoFocus);
    footer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer_->setRowHeight(0, kFooterHeight);
    footer_->setFixedHeight(kFooterHeight + 2);
    footer_->setFrameShape(QFrame::NoFrame);
    box->addWidget(footer_);
    // The footer stays right under the last line; spare height goes below it once the grid
    // shows every line.
    box->addStretch(0);

    // The footer copies each new width. widthsDirty_ is set only for a resize after the first
    // applyColumnWidths and not during one, so just the user's own drags get saved; the pickers
    // move because they stand under grid columns.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                footer_->setColumnWidth(column, size);
                if (!applyingWidths_ && widthsApplied_)
                    widthsDirty_ = true;
                layoutPickers();
            });
    // A mouse release on the header is where dragged widths get saved (see eventFilter).
    grid_->horizontalHeader()->viewport()->installEventFilter(this);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { layoutPickers(); });
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { onCurrentCellChanged(row, column); });
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &TFurikaeF::onSelectionChanged);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        gridContextMenu(grid_->viewport()->mapToGlobal(pos), pos);
    });
}

void TFurikaeF::buildBottom() {
    bottom_ = new QWidget(this);
    bottom_->setObjectName(QStringLiteral("BottomPanel"));
    // The panel never shrinks below the model's minimum, which setPanelHeight also enforces when
    // the splitter is let go.
    bottom_->setMinimumHeight(SlipEditor::kMinPanelHeight);
    bottom_->installEventFilter(this);

    deptTree_ = new TreePicker(bottom_);
    deptTree_->setObjectName(QStringLiteral("BumonTreeView"));
    // Only nodes whose image is 1000 or more can be picked; the offset is removed before the model
    // sees the number, so image 1005 reaches pickDepartment as 5.
    deptTree_->setAcceptImage([](int image) { return image >= 1000; });
    accountTree_ = new TreePicker(bottom_);
    accountTree_->setObjectName(QStringLiteral("KamokuTreeView"));
    accountTree_->setAcceptImage([](int image) { return image >= 1000; });
    descriptions_ = new QTableWidget(bottom_);
    descriptions_->setObjectName(QStringLiteral("TekiyoGrid"));
    descriptions_->horizontalHeader()->hide();
    descriptions_->verticalHeader()->hide();
    descriptions_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    descriptions_->verticalHeader()->setDefaultSectionSize(kDescriptionRowHeight);
    descriptions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    descriptions_->setSelectionMode(QAbstractItemView::SingleSelection);
    descriptions_->setContextMenuPolicy(Qt::CustomContextMenu);
    descriptions_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // All three pickers start hidden; showPicker shows at most one. The event filter gives them
    // Esc back to the grid and Enter in the description grid.
    for (QWidget* w : {static_cast<QWidget*>(deptTree_), static_cast<QWidget*>(accountTree_),
                       static_cast<QWidget*>(descriptions_)}) {
        w->hide();
        w->installEventFilter(this);
    }

    connect(deptTree_, &TreePicker::nodeActivated, this, [this](int image, const QString&) {
        int column = -1;
        // If the model throws, column stays -1 and moveAfterPick only sends the focus back to the
        // grid.
        run([&] { column = editor_->pickDepartment(image - 1000); });
        moveAfterPick(column);
    });
    connect(accountTree_, &TreePicker::nodeActivated, this, [this](int image, const QString&) {
        int column = -1;
        run([&] { column = editor_->pickAccount(image - 1000); });
        moveAfterPick(column);
    });
    connect(descriptions_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { pickDescriptionAt(row, column); });
    // Correct and delete follow the current description cell, enabled only on a cell with an
    // entry.
    connect(descriptions_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        const bool entry = editor_->descriptionCellHasEntry(row, column);
        correctDescriptionAction_->setEnabled(entry);
        deleteDescriptionAction_->setEnabled(entry);
    });
    connect(descriptions_, &QWidget::customContextMenuRequested, this,
            &TFurikaeF::descriptionContextMenu);
}

// ---------------------------------------------------------------------------------------------
// Showing the model

QAction* TFurikaeF::action(const QString& caption) const {
    // Searches breadth first through the menu bar's menus and their submenus, then the grid and
    // description menus, and returns the first action whose text is exactly the caption, or
    // nullptr. An action shared by several menus is found in the first menu listed.
    QList<QMenu*> menus;
    for (QAction* a : menuBar_->actions())
        if (a->menu())
            menus << a->menu();
    menus << gridMenu_ << descriptionMenu_;
    while (!menus.isEmpty()) {
        QMenu* m = menus.takeFirst();
        for (QAction* a : m->actions()) {
            if (a->menu())
                menus << a->menu();
            else if (a->text() == caption)
                return a;
        }
    }
    return nullptr;
}

void TFurikaeF::refresh() {
    // syncing_ stays set while the widgets are filled, so the date, current-cell and selection
    // signals they raise are ignored instead of being sent back to the model.
    syncing_ = true;
    setWindowTitle(editor_->caption());

    const QDate d = DateFromInt(editor_->date());
    if (editor_->editable()) {
        // The calendar offers the allowed range (and a stored slip's own date outside it).
        const int first =
            d.isValid() ? std::min(editor_->rangeStart(), editor_->date()) : editor_->rangeStart();
        const int last =
            d.isValid() ? std::max(editor_->rangeEnd(), editor_->date()) : editor_->rangeEnd();
        date_->setDateRange(DateFromInt(first), DateFromInt(last));
    } else {
        // A slip that cannot be edited shows its date without any limit.
        date_->clearMinimumDate();
        date_->clearMaximumDate();
    }
    // An invalid model date leaves the widget's previous date in place.
    if (d.isValid())
        date_->setDate(d);
    date_->setReadOnly(!editor_->editable());
    date_->setCalendarPopup(editor_->editable());
    date_->setButtonSymbols(editor_->editable() ? QAbstractSpinBox::UpDownArrows
                                                : QAbstractSpinBox::NoButtons);
    slipNo_->setText(QString::number(editor_->slipNo()));
    stateLabel_->setText(SlipStateText(editor_->state()));
    stateLabel_->setStyleSheet(StateStyle(editor_->state()));

    // Columns are rebuilt only when the model's column keys change; colours are re-applied and
    // widths computed again, at once if the window is visible, otherwise by showEvent.
    if (editor_->columnKeys() != shownKeys_) {
        shownKeys_ = editor_->columnKeys();
        grid_->setColumnCount(static_cast<int>(shownKeys_.size()));
        grid_->setHorizontalHeaderLabels(editor_->columnCaptions());
        footer_->setColumnCount(static_cast<int>(shownKeys_.size()));
        applyColours();
        widthsApplied_ = false;
        if (isVisible())
            applyColumnWidths();
    }
    fillGrid();
    fillFooter();
    fillSlipList();
    updateCommands();
    updateRowCommands();
    syncing_ = false;

    // The cursor follows the model (a new slip starts at column 0 of line 1).
    if (!cellEditor_ && editor_->currentLine() >= 1 &&
        editor_->currentLine() <= grid_->rowCount()) {
        const int row = editor_->currentLine() - 1;
        const int column = editor_->currentColumn();
        if (grid_->currentRow() != row || grid_->currentColumn() != column)
            grid_->setCurrentCell(row, column);
    }
}

// Items are reused and a text, flag or alignment is set only when it differs, so unchanged cells
// raise no change.
void TFurikaeF::fillGrid() {
    const int rows = editor_->rowCount();
    if (grid_->rowCount() != rows)
        grid_->setRowCount(rows);
    const QColor base = palette().color(QPalette::Base);
    const QColor text = palette().color(QPalette::Text);
    // The cell under an open editor is skipped, so its item is not touched while the user types.
    QModelIndex editing;
    if (cellEditor_)
        editing = grid_->currentIndex();
    for (int r = 0; r < rows; ++r) {
        const bool deleted = editor_->lineMarkedDeleted(r + 1);
        for (int c = 0; c < grid_->columnCount(); ++c) {
            if (editing.isValid() && editing.row() == r && editing.column() == c)
                continue;
            QTableWidgetItem* item = grid_->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                grid_->setItem(r, c, item);
            }
            const QString cell = editor_->cellText(r + 1, c);
            if (item->text() != cell)
                item->setText(cell);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Only columns the model calls editable get ItemIsEditable, so the delegate never
            // opens on the others.
            if (editor_->columnEditable(c))
                flags |= Qt::ItemIsEditable;
            if (item->flags() != flags)
                item->setFlags(flags);
            const Qt::Alignment align = editor_->columnIsAmount(c)
                                            ? Qt::AlignRight | Qt::AlignVCenter
                                            : Qt::AlignLeft | Qt::AlignVCenter;
            if (item->textAlignment() != static_cast<int>(align))
                item->setTextAlignment(align);
            item->setBackground(deleted ? kDeletedBack : base);
            item->setForeground(deleted ? QColor(Qt::white) : text);
        }
        grid_->setRowHeight(r, kLineHeight);
    }
    // As high as the header and the lines: the footer follows the last line.
    const int frame = 2 * grid_->frameWidth();
    const int scroll =
        grid_->horizontalScrollBar()->isVisible() ? grid_->horizontalScrollBar()->height() : 0;
    grid_->setMaximumHeight(grid_->horizontalHeader()->sizeHint().height() + rows * kLineHeight +
                            frame + scroll);
}

// Fills the single footer row from the model's footer texts, all bold on the kind's colour and
// right-aligned, except the centred column index 2 and the "tekiyo" column, which gets a fixed
// caption in place of its footer text.
void TFurikaeF::fillFooter() {
    const QColor colour = ColourOf(editor_->colour());
    const int tekiyo = editor_->columnOf(QStringLiteral("tekiyo"));
    for (int c = 0; c < footer_->columnCount(); ++c) {
        QString text = editor_->footerText(c);
        Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter;
        if (c == tekiyo) {
            text = QStringLiteral("合計金額");
            align = Qt::AlignCenter;
        } else if (c == 2) {
            align = Qt::AlignCenter;
        }
        auto* item = footer_->item(0, c);
        if (!item) {
            item = new QTableWidgetItem;
            // Footer items are enabled only: they cannot be selected or edited.
            item->setFlags(Qt::ItemIsEnabled);
            footer_->setItem(0, c, item);
        }
        item->setText(text);
        item->setTextAlignment(align);
        item->setBackground(colour);
        QFont f = footer_->font();
        f.setBold(true);
        item->setFont(f);
    }
}

// Grid lines use the kind's line colour, header sections the kind's colour with borders 135%
// darker, and the footer the same colour with a border 150% darker.
void TFurikaeF::applyColours() {
    const QColor colour = ColourOf(editor_->colour());
    const QColor line = LineColourOf(editor_->colour());
    grid_->setStyleSheet(
        QStringLiteral("QTableWidget#Grid { gridline-color: %1; }"
                       "QTableWidget#Grid QHeaderView::section { background-color: %2; "
                       "color: black; padding: 4px 2px; border: none; "
                       "border-right: 1px solid %3; border-bottom: 1px solid %3; }")
            .arg(line.name(), colour.name(), colour.darker(135).name()));
    footer_->setStyleSheet(
        QStringLiteral("QTableWidget#Footer { background-color: %1; "
                       "gridline-color: %2; border-top: 1px solid %3; }")
            .arg(colour.name(), colour.darker(135).name(), colour.darker(150).name()));
}

void TFurikaeF::fillSlipList() {
    // Nothing is refilled while the model hides the slip list.
    const bool shown = editor_->commands().slipList;
    if (!shown)
        return;
    // Both combo boxes are silenced while they are cleared and refilled.
    const QSignalBlocker b1(monthList_);
    const QSignalBlocker b2(slipList_);
    const QVector<SlipListMonth>& months = editor_->slipList();
    monthList_->clear();
    for (const SlipListMonth& m : months)
        monthList_->addItem(m.text);
    monthList_->setCurrentIndex(editor_->listMonth());
    slipList_->clear();
    // A month index outside the list leaves the slip list empty; each slip entry is painted in its
    // own kind's colour with black text.
    if (editor_->listMonth() >= 0 && editor_->listMonth() < months.size()) {
        const QVector<SlipListEntry>& slips = months.at(editor_->listMonth()).slips;
        for (int i = 0; i < slips.size(); ++i) {
            slipList_->addItem(slips[i].text);
            slipList_->setItemData(i, QBrush(ColourOf(SlipKindColour(slips[i].kind))),
                                   Qt::BackgroundRole);
            slipList_->setItemData(i, QBrush(Qt::black), Qt::ForegroundRole);
        }
    }
    slipList_->setCurrentIndex(editor_->listSlip());
    // The closed list shows the chosen slip on its kind's colour as well.
    slipList_->setStyleSheet(
        QStringLiteral("QComboBox#SlipList { background-color: %1; color: black; }")
            .arg(ColourOf(editor_->colour()).name()));
}

void TFurikaeF::updateCommands() {
    // Every widget and action here takes its state straight from the model's SlipCommands.
    const SlipCommands& c = editor_->commands();
    const bool editable = editor_->editable();
    slipMenu_->menuAction()->setVisible(c.slipMenu);
    newSlipAction_->setVisible(c.newSlip);
    printButton_->setVisible(c.print);
    printAction_->setVisible(c.print);
    trashSlipAction_->setVisible(c.trashSlip);
    cancelExtractAction_->setVisible(c.cancelExtract);
    extractAction_->setEnabled(c.extractEnabled);
    // Each combo box and its caption sit in one Captioned box, so hiding the parent hides the
    // pair.
    for (QWidget* w : {static_cast<QWidget*>(monthList_), static_cast<QWidget*>(slipList_),
                       static_cast<QWidget*>(monthLabel_), static_cast<QWidget*>(slipLabel_)})
        w->parentWidget()->setVisible(c.slipList);
    saveButton_->setVisible(c.save);
    saveAction_->setVisible(c.save);
    cancelEditAction_->setVisible(c.cancelEdit);
    gridCancelEditAction_->setVisible(c.cancelEdit);
    trashButton_->setVisible(c.trashButton);
    editMenu_->menuAction()->setVisible(editable);
    notEditable_->setVisible(!editable);
    // The bottom panel, with all three pickers, is shown only for an editable slip.
    bottom_->setVisible(editable);
    CheckFontSize(fontActions_, editor_->preferences().fontSize);
    CheckCellCount(cellActions_, editor_->preferences().cellsPerRow);
}

void TFurikaeF::updateRowCommands() {
    // refresh calls this after updateCommands, so the row commands' cancelEdit value decides the
    // visibility of the two cancel actions.
    const RowCommands rc = editor_->rowCommands();
    rowClearAction_->setVisible(rc.clear);
    rowCutAction_->setVisible(rc.cut);
    rowCutAction_->setText(rc.cutMenuCaption);
    gridRowCutAction_->setVisible(rc.cut);
    rowCopyAction_->setVisible(rc.copy);
    rowPasteAction_->setVisible(rc.paste);
    rowDeleteAction_->setVisible(rc.remove);
    rowDeleteAction_->setText(rc.removeCaption);
    cancelEditAction_->setVisible(rc.cancelEdit);
    gridCancelEditAction_->setVisible(rc.cancelEdit);
}

void TFurikaeF::updateInCellCommands() {
    // With no open editor the six in-cell actions are hidden rather than disabled.
    QLineEdit* e = cellEditor_.data();
    for (QAction* a :
         {undoAction_, cutAction_, copyAction_, pasteAction_, selectAllAction_, registerAction_})
        a->setVisible(e != nullptr);
    if (!e)
        return;
    const QString selected = e->selectedText();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // "All selected" is judged by length: a selection as long as the whole text. Paste counts only
    // when the clipboard holds non-empty text.
    const InCellCommands c =
        editor_->inCellCommands(e->isUndoAvailable(), selected, selected.size() == e->text().size(),
                                clip && clip->hasText() && !clip->text().isEmpty());
    undoAction_->setEnabled(c.undo);
    cutAction_->setEnabled(c.cut);
    copyAction_->setEnabled(c.copy);
    pasteAction_->setEnabled(c.paste);
    selectAllAction_->setEnabled(c.selectAll);
    registerAction_->setEnabled(c.registerDescription);
}

void TFurikaeF::applyPreferences() {
    const SlipPreferences& p = editor_->preferences();
    // A colour name the parser does not know yields an invalid colour, and the panel takes the
    // application's window colour.
    SetPanelColour(top_, ColourFromName(p.topColour));
    SetPanelColour(bottom_, ColourFromName(p.bottomColour));
    for (QWidget* w : {static_cast<QWidget*>(deptTree_), static_cast<QWidget*>(accountTree_),
                       static_cast<QWidget*>(descriptions_)}) {
        QFont f = w->font();
        f.setPointSize(p.fontPoints);
        w->setFont(f);
    }
    // The grid area gets what is left above the stored panel height: with sizes 450 and 150 and a
    // stored height of 200, the new sizes are 400 and 200. Before the splitter has a size, the
    // window height is offered for the grid area instead.
    const QList<int> sizes = splitter_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total > p.panelHeight)
        splitter_->setSizes({total - p.panelHeight, p.panelHeight});
    else
        splitter_->setSizes({height(), p.panelHeight});
    // An open description picker is refilled so a new font or cell count shows at once.
    if (picker_ == Picker::Description)
        fillDescriptions();
    updateCommands();
}

void TFurikaeF::applyColumnWidths() {
    const int n = grid_->columnCount();
    if (n == 0)
        return;
    // Widths come from the model for the grid viewport's width; a failure or a list of the wrong
    // length falls back to the shares below.
    const int width = grid_->viewport()->width();
    QVector<int> widths;
    try {
        widths = editor_->columnWidths(width);
    } catch (const std::exception& e) {
        reportError(e);
    }
    if (widths.size() != n) {
        // Amount columns a fixed share, department and account columns a larger one, the
        // description the rest.
        widths.clear();
        int used = 0;
        int tekiyo = -1;
        for (int c = 0; c < n; ++c) {
            const QString key = shownKeys_.value(c);
            // Example for six columns at width 800: two amount columns at 0.12 give 96 each, three
            // others at 0.17 give 136 each, used is 600, and the "tekiyo" column gets max(120, 800
            // − 600 − 2) = 198. With four columns the non-amount share is 0.2 and amounts take
            // 0.15.
            double share = 0.17;
            if (editor_->columnIsAmount(c))
                share = n == 6 ? 0.12 : 0.15;
            else if (n == 4)
                share = 0.2;
            if (key == QLatin1String("tekiyo")) {
                tekiyo = c;
                widths << 0;
                continue;
            }
            widths << static_cast<int>(std::lround(width * share));
            used += widths.last();
        }
        if (tekiyo >= 0)
            widths[tekiyo] = std::max(120, width - used - 2);
    }
    // applyingWidths_ keeps the sectionResized handler from marking these widths as the user's;
    // widthsApplied_ from then on lets a drag mark them.
    applyingWidths_ = true;
    for (int c = 0; c < n; ++c) {
        grid_->setColumnWidth(c, widths[c]);
        footer_->setColumnWidth(c, widths[c]);
    }
    applyingWidths_ = false;
    widthsApplied_ = true;
    layoutPickers();
}

// ---------------------------------------------------------------------------------------------
// Pickers

void TFurikaeF::layoutPickers() {
    // The grid's header can report resizes while the grid is built, before the bottom panel
    // exists.
    if (!bottom_)
        return;
    // Picker height is the panel height less the two margins, never below zero.
    const int h = std::max(0, bottom_->height() - 2 * kPickerMargin);
    // The grid viewport's left edge is measured in the bottom panel's coordinates (through the
    // window), so the pickers line up with the grid's columns even when the two sit in different
    // parents.
    const QPoint gridLeft = grid_->viewport()->mapTo(bottom_->window(), QPoint(0, 0)) -
                            bottom_->mapTo(bottom_->window(), QPoint(0, 0));
    const int gridX = std::max(kPickerMargin, gridLeft.x());
    const int panelWidth = bottom_->width();
    // A picker is narrowed to fit the panel and pushed back inside it: with a 600 px panel, a 257
    // px tree asked at x = 500 is moved to 600 − 4 − 257 = 339.
    auto fit = [&](int x, int w) {
        w = std::min(w, panelWidth - 2 * kPickerMargin);
        x = std::clamp(x, kPickerMargin, std::max(kPickerMargin, panelWidth - kPickerMargin - w));
        return QRect(x, kPickerMargin, w, h);
    };
    const int deptColumn = editor_->columnOf(QStringLiteral("bumon"));
    // The department tree stands under the "bumon" column, or under column 0 if there is none.
    deptTree_->setGeometry(
        fit(gridX + grid_->columnViewportPosition(std::max(0, deptColumn)), kTreeWidth));
    // The account tree stands under the cell it picks for.
    const int column = std::max(0, grid_->currentColumn());
    accountTree_->setGeometry(fit(gridX + grid_->columnViewportPosition(column), kTreeWidth));
    const int gridWidth = grid_->viewport()->width();
    descriptions_->setGeometry(fit(gridX, gridWidth));
    const int cells = std::max(1, descriptions_->columnCount());
    // The description cells share the grid width less 15 px: 815 px over 4 cells gives 200 px
    // each. This runs again on every resize and scroll.
    const int cellWidth = static_cast<int>(std::lround((gridWidth - 15) / double(cells)));
    for (int c = 0; c < descriptions_->columnCount(); ++c)
        descriptions_->setColumnWidth(c, cellWidth);
}

void TFurikaeF::showPicker(Picker picker) {
    // A slip that cannot be edited never shows a picker.
    if (!editor_->editable())
        picker = Picker::None;
    picker_ = picker;
    if (picker == Picker::Description)
        fillDescriptions();
    // Placed before it is shown, so the picker appears at its new place.
    layoutPickers();
    deptTree_->setVisible(picker == Picker::Department);
    accountTree_->setVisible(picker == Picker::Account);
    descriptions_->setVisible(picker == Picker::Description);
}

void TFurikaeF::fillDescriptions() {
    // The grid is rebuilt from scratch on each call; every item keeps the entry id in Qt::UserRole
    // and its full text as a tooltip for cells too narrow to show it.
    const DescriptionGrid g = editor_->descriptionGrid();
    descriptions_->clearContents();
    descriptions_->setColumnCount(g.columns);
    descriptions_->setRowCount(g.rows);
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            const DescriptionCell& cell = g.cell(r, c);
            auto* item = new QTableWidgetItem(cell.text);
            item->setData(Qt::UserRole, cell.id);
            item->setToolTip(cell.text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            descriptions_->setItem(r, c, item);
        }
        descriptions_->setRowHeight(r, kDescriptionRowHeight);
    }
    // Correct and delete stay disabled until a description cell is made current again.
    correctDescriptionAction_->setEnabled(false);
    deleteDescriptionAction_->setEnabled(false);
    layoutPickers();
}

void TFurikaeF::focusPicker() {
    QAbstractItemView* view = nullptr;
    if (picker_ == Picker::Department)
        view = deptTree_;
    else if (picker_ == Picker::Account)
        view = accountTree_;
    else if (picker_ == Picker::Description)
        view = descriptions_;
    // Nothing happens when no picker is open or it is hidden.
    if (!view || !view->isVisible())
        return;
    view->setFocus();
    // The first cell becomes current if none is, so the arrow keys and Enter work at once.
    if (!view->currentIndex().isValid() && view->model()->rowCount() > 0)
        view->setCurrentIndex(view->model()->index(0, 0));
}

void TFurikaeF::moveAfterPick(int column) {
    // A negative column means the pick gave no next cell; the focus returns to the grid all the
    // same.
    if (column >= 0)
        goToCell(editor_->currentLine(), column);
    grid_->setFocus();
}

void TFurikaeF::pickDescriptionAt(int row, int column) {
    int next = -1;
    // The model returns the column to move to, or the -1 set here stays when it throws.
    run([&] { next = editor_->pickDescription(row, column); });
    moveAfterPick(next);
}

void TFurikaeF::descriptionContextMenu(const QPoint& pos) {
    // The cell under the pointer becomes current; a click on empty space keeps the previous
    // current cell, and the entries are enabled for that cell.
    const QModelIndex index = descriptions_->indexAt(pos);
    if (index.isValid())
        descriptions_->setCurrentCell(index.row(), index.column());
    const bool entry = editor_->descriptionCellHasEntry(descriptions_->currentRow(),
                                                        descriptions_->currentColumn());
    correctDescriptionAction_->setEnabled(entry);
    deleteDescriptionAction_->setEnabled(entry);
    descriptionMenu_->popup(descriptions_->viewport()->mapToGlobal(pos));
}

void TFurikaeF::runDescriptionDialog(const InputRequest& request) {
    // The dialog stands 150 px left of the panel's centre, at the height of the current
    // description row.
    InputDialogForm dialog(ctx_, request, this);
    // Over the description grid, at the height of the current cell.
    const int cellTop =
        std::max(0, descriptions_->rowViewportPosition(std::max(0, descriptions_->currentRow())));
    const QPoint panel = bottom_->mapToGlobal(QPoint(0, 0));
    dialog.move(panel.x() + bottom_->width() / 2 - 150, panel.y() + cellTop);
    // inputRunner_, when set, runs the dialog in place of exec().
    if (inputRunner_)
        inputRunner_(dialog);
    else
        dialog.exec();
    // The model always gets the dialog's model back and decides from it what to store; the picker
    // is refilled in any case.
    try {
        editor_->finishDescriptionDialog(dialog.model());
    } catch (const std::exception& e) {
        reportError(e);
    }
    fillDescriptions();
}

void TFurikaeF::AddDescriptionClick() {
    runDescriptionDialog(editor_->addDescriptionRequest());
}

void TFurikaeF::CorrectDescriptionClick() {
    const int row = descriptions_->currentRow();
    const int column = descriptions_->currentColumn();
    // Nothing is opened on an empty cell.
    if (!editor_->descriptionCellHasEntry(row, column))
        return;
    runDescriptionDialog(editor_->correctDescriptionRequest(row, column));
}

void TFurikaeF::DeleteDescriptionClick() {
    const int row = descriptions_->currentRow();
    const int column = descriptions_->currentColumn();
    try {
        editor_->deleteDescription(row, column);
    } catch (const std::exception& e) {
        reportError(e);
    }
    // Rebuilt even when the model failed, so the grid shows what is stored.
    fillDescriptions();
}

// ---------------------------------------------------------------------------------------------
// The cursor and the cells

void TFurikaeF::goToCell(int line, int column) {
    // Lines are 1-based; a line or column outside the grid is ignored.
    if (line < 1 || line > grid_->rowCount() || column < 0 || column >= grid_->columnCount())
        return;
    // Setting the cell that is already current emits no signal, so the handler is called directly
    // to have the model enter the cell and show its picker again.
    if (grid_->currentRow() == line - 1 && grid_->currentColumn() == column) {
        onCurrentCellChanged(line - 1, column);
        return;
    }
    grid_->setCurrentCell(line - 1, column);
}

void TFurikaeF::onCurrentCellChanged(int row, int column) {
    // Cell changes made by refresh, and the -1 indexes of an emptied grid, are ignored.
    if (syncing_ || row < 0 || column < 0)
        return;
    CellEntry entry;
    try {
        entry = editor_->enterCell(row + 1, column);
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    // The model may send the cursor to another column; syncing_ keeps that second move from
    // re-entering this handler.
    if (entry.column != column) {
        // A cash slip line takes its account first.
        syncing_ = true;
        grid_->setCurrentCell(row, entry.column);
        syncing_ = false;
    }
    // The input method is on only in the description column, so a first key typed into an
    // amount starts as a plain digit.
    const bool ime = editor_->inputMethodOn(grid_->currentColumn());
    // The grid itself carries the attribute because the first key of an edit is typed into the
    // grid before the editor exists; update(Qt::ImEnabled) tells the platform input method of the
    // change.
    if (grid_->testAttribute(Qt::WA_InputMethodEnabled) != ime) {
        grid_->setAttribute(Qt::WA_InputMethodEnabled, ime);
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
    // The picker follows the model's choice for the cell just entered.
    showPicker(entry.picker);
    updateRowCommands();
}

void TFurikaeF::onSelectionChanged() {
    if (syncing_)
        return;
    const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
    int first = editor_->currentLine();
    int last = first;
    if (!ranges.isEmpty()) {
        first = ranges.first().topRow() + 1;
        last = ranges.first().bottomRow() + 1;
        for (const QTableWidgetSelectionRange& r : ranges) {
            first = std::min(first, r.topRow() + 1);
            last = std::max(last, r.bottomRow() + 1);
        }
    }
    editor_->setSelection(first, last);
    updateRowCommands();
}

// Moves right, or to column 0 of the next row after the last column; on the last cell of the last
// row the cursor stays.
void TFurikaeF::nextCell() {
    const int row = grid_->currentRow();
    const int column = grid_->currentColumn();
    if (row < 0 || column < 0)
        return;
    if (column + 1 < grid_->columnCount())
        grid_->setCurrentCell(row, column + 1);
    else if (row + 1 < grid_->rowCount())
        grid_->setCurrentCell(row + 1, 0);
    grid_->setFocus();
}

void TFurikaeF::editorOpened(QLineEdit* editor, int line, int column) {
    // The model is told which cell is being edited; the editor's context menu is the grid's menu,
    // and the in-cell commands follow every text, selection and cursor change.
    cellEditor_ = editor;
    editor_->beginCellEdit(line, column);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& p) {
        updateRowCommands();
        updateInCellCommands();
        gridMenu_->popup(editor->mapToGlobal(p));
    });
    auto refreshCommands = [this] { updateInCellCommands(); };
    connect(editor, &QLineEdit::textChanged, this, refreshCommands);
    connect(editor, &QLineEdit::selectionChanged, this, refreshCommands);
    connect(editor, &QLineEdit::cursorPositionChanged, this, refreshCommands);
    updateInCellCommands();
}

bool TFurikaeF::applyPendingEdit() {
    // Returns true when nothing is waiting, so callers go on.
    if (!pendingEdit_)
        return true;
    const PendingEdit edit = *pendingEdit_;
    // Taken out before the model runs, so a nested call cannot hand the same text over twice.
    pendingEdit_.reset();
    bool accepted = true;
    // accepted is false only when the model refuses; if it throws, run reports the error and the
    // edit counts as accepted.
    run([&] { accepted = editor_->finishCellEdit(edit.line, edit.column, edit.text); });
    // A refusal reopens the editor and returns false, which makes row commands, saving and
    // printing stop.
    if (!accepted) {
        reopenEditor(edit);
        return false;
    }
    // advance is true only when the editor was closed with Enter.
    if (edit.advance)
        nextCell();
    return true;
}

void TFurikaeF::reopenEditor(const PendingEdit& edit) {
    if (edit.line < 1 || edit.line > grid_->rowCount())
        return;
    goToCell(edit.line, edit.column);
    grid_->setFocus();
    // grid_->edit() creates the editor and calls setEditorData before it returns, so refusedText_
    // is set just for that call and later editors show the model's text.
    refusedText_ = edit.text;
    grid_->edit(grid_->model()->index(edit.line - 1, edit.column));
    refusedText_.reset();
}

bool TFurikaeF::finishEditing() {
    // Commits and closes any open editor, then hands its text to the model; false means the text
    // was refused and the editor reopened.
    static_cast<SlipGrid*>(grid_)->finishEditing();
    return applyPendingEdit();
}

void TFurikaeF::gridContextMenu(const QPoint& globalPos, const QPoint& viewportPos) {
    // A slip that cannot be edited has no grid menu.
    if (!editor_->editable())
        return;
    // With a single row selected, the row under the mouse becomes the one the menu acts on.
    if (editor_->firstSelected() == editor_->lastSelected()) {
        const QModelIndex index = grid_->indexAt(viewportPos);
        if (index.isValid())
            grid_->setCurrentCell(index.row(), index.column());
    }
    updateRowCommands();
    updateInCellCommands();
    gridMenu_->popup(globalPos);
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFurikaeF::run(const std::function<void()>& command) {
    // Every command's result is drawn by refresh, including after an error, so the view always
    // ends up matching the model.
    try {
        command();
    } catch (const std::exception& e) {
        reportError(e);
    }
    refresh();
}

void TFurikaeF::reportError(const std::exception& e) {
    ShowError(this, e);
}

void TFurikaeF::SaveClick() {
    // A refused edit stops the save and leaves the editor open.
    if (!finishEditing())
        return;
    if (!editor_->commands().save)
        return;
    SaveOutcome outcome = SaveOutcome::Declined;
    run([&] { outcome = editor_->save(); });
    // forceClose_ tells done() to skip the model's canClose check, since the model asked to close.
    if (outcome == SaveOutcome::Close) {
        forceClose_ = true;
        accept();
    }
}

void TFurikaeF::PrintClick() {
    // A print already under way is not started a second time.
    if (editor_->printing())
        return;
    if (!finishEditing())
        return;
    if (!editor_->commands().print)
        return;
    bool ready = false;
    try {
        // The print data is filled only when the model is ready; a failure in either step is
        // reported and no preview is shown.
        ready = editor_->preparePrint();
        if (ready)
            FillSlipPrint(ctx_, editor_->slipNo(), editor_->kind(), editor_->date(),
                          editor_->lines());
    } catch (const std::exception& e) {
        reportError(e);
    }
    if (ready) {
        try {
            previewRunner_(this, ctx_);
        } catch (const std::exception& e) {
            reportError(e);
        }
        // The model hears that printing ended once the preview has run, even if it failed.
        editor_->printFinished();
    }
    refresh();
}

void TFurikaeF::TrashClick() {
    finishEditing();
    // The model is told before and after the trash window; the after step goes through run so the
    // view is redrawn.
    editor_->beforeTrashWindow();
    trashRunner_(this, ctx_);
    run([this] { editor_->afterTrashWindow(); });
}

void TFurikaeF::HelpClick() {
    ShowHelp(this, kHelpTopic);
}

void TFurikaeF::NewSlipClick() {
    finishEditing();
    run([this] { editor_->newSlipCommand(); });
}

void TFurikaeF::CancelEditClick() {
    finishEditing();
    run([this] { editor_->cancelEdit(); });
}

void TFurikaeF::ExtractClick() {
    finishEditing();
    run([this] { editor_->openSlipList(); });
}

void TFurikaeF::CancelExtractClick() {
    run([this] { editor_->cancelSlipList(); });
}

void TFurikaeF::TrashSlipClick() {
    finishEditing();
    run([this] { editor_->trashSlipCommand(); });
}

bool TFurikaeF::escapePressed() {
    // The model decides what Esc means in the current state; the result tells whether anything was
    // done.
    switch (editor_->escapeAction()) {
    case EscapeAction::Close:
        close();
        return true;
    case EscapeAction::CancelExtract:
        CancelExtractClick();
        return true;
    case EscapeAction::CancelEdit:
        CancelEditClick();
        return true;
    case EscapeAction::None:
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Events

void TFurikaeF::done(int result) {
    // accept, reject and closing the window all end here; returning before QDialog::done keeps the
    // dialog open when the model declines to close.
    finishEditing();
    if (!forceClose_) {
        bool close = false;
        try {
            close = editor_->canClose();
        } catch (const std::exception& e) {
            reportError(e);
        }
        if (!close)
            return;
    }
    // Dragged widths not yet stored (the last drag's save failed, or no header release followed)
    // are saved on the way out.
    if (widthsDirty_) {
        QVector<int> widths;
        for (int c = 0; c < grid_->columnCount(); ++c)
            widths << grid_->columnWidth(c);
        try {
            editor_->saveColumnWidths(widths);
        } catch (const std::exception& e) {
            // The widths are a convenience: the failure is told and the form closes all the same.
            ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
        }
        widthsDirty_ = false;
    }
    // The geometry is stored under the same name it was restored from.
    WindowState(ctx_).save(this, kWindowName);
    QDialog::done(result);
}

void TFurikaeF::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        escapePressed();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Swallowing Enter keeps QDialog from treating it as accepting the dialog.
        return; // no default button
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFurikaeF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on the first show, and again after the columns changed while the window was hidden;
    // only now is the viewport width known for the column widths.
    if (!widthsApplied_) {
        // Preferences are applied again because the splitter has real sizes only once the window
        // is shown.
        applyPreferences();
        applyColumnWidths();
        // The cursor goes to the model's cell so the first picker is shown and the grid holds the
        // focus.
        goToCell(editor_->currentLine(), editor_->currentColumn());
        grid_->setFocus();
    }
}

void TFurikaeF::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Pickers are placed again because the grid columns may have moved with the new window size.
    layoutPickers();
}

bool TFurikaeF::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == bottom_ && type == QEvent::Resize) {
        layoutPickers();
    } else if (watched == grid_->horizontalHeader()->viewport() &&
               type == QEvent::MouseButtonRelease && widthsDirty_) {
        QVector<int> widths;
        for (int c = 0; c < grid_->columnCount(); ++c)
            widths << grid_->columnWidth(c);
        try {
            editor_->saveColumnWidths(widths);
            widthsDirty_ = false;
        } catch (const std::exception& e) {
            reportError(e);
        }
    } else if (watched == splitter_->handle(1) && type == QEvent::MouseButtonRelease) {
        // The panel height is stored once the splitter is let go; a height below the minimum
        // is refused and the panel goes back.
        const QList<int> sizes = splitter_->sizes();
        bool accepted = false;
        try {
            accepted = editor_->setPanelHeight(sizes.value(1));
        } catch (const std::exception& e) {
            reportError(e);
        }
        // A refused or failed height puts the splitter back at the stored panel height, giving the
        // rest to the grid area.
        if (!accepted) {
            const int total = sizes.value(0) + sizes.value(1);
            const int wanted = editor_->preferences().panelHeight;
            splitter_->setSizes({total - wanted, wanted});
        }
    } else if (type == QEvent::KeyPress &&
               (watched == deptTree_ || watched == accountTree_ || watched == descriptions_)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            grid_->setFocus();
            return true;
        }
        if (watched == descriptions_ &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            pickDescriptionAt(descriptions_->currentRow(), descriptions_->currentColumn());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Openers

bool OpenSlipForm(QWidget* parent, AppContext& ctx) {
    // The flag is cleared before the modal form runs and returned as it stands once the form has
    // closed.
    ctx.hand.SlipChanged = false;
    TFurikaeF form(ctx, parent);
    form.exec();
    return ctx.hand.SlipChanged;
}

} // namespace sora
