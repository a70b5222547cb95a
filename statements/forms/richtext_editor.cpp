/*
 * Builds a formatting tool bar shared by any number of QTextEdits, plus an editor widget that
 * pairs it with one edit. The bar follows focus through its event filter: whichever attached edit
 * last got the focus or a Ctrl shortcut becomes target_. Every command merges a char format into
 * the target or sets its paragraph alignment, then marks the page changed. changed_, editable_ and
 * loading_ are shared by all attached edits. RichTextEditor::setText raises loading_ while it
 * refills the document and clears the changed state afterwards.
 */
#include "statements/forms/richtext_editor.h"

#include "statements/forms/richtext_document.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace sora {

namespace {

// The property the rich-text document keeps a run's own face name in (richtext_document.cpp):
// a new face must replace it as well as the family.
constexpr int kFaceProperty = QTextFormat::UserProperty + 1;

// The buttons take no focus, so clicking one leaves the focus, and with it the tool bar's target,
// in the text edit.
QToolButton* ToolButton(QToolBar* bar, const QString& text, const QString& tip, bool checkable) {
    auto* b = new QToolButton(bar);
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    b->setMinimumWidth(28);
    bar->addWidget(b);
    return b;
}

} // namespace

// Starts from the installed families and adds the documents' own faces. The contains check and
// removeDuplicates keep each name once after the case-insensitive sort.
QStringList DocumentFaces() {
    QStringList faces = QFontDatabase::families();
    for (const QString& own : {kRichDefaultFace, QStringLiteral("ＭＳ 明朝"),
                               QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("ＭＳ Ｐ明朝")})
        if (!faces.contains(own))
            faces << own;
    faces.sort(Qt::CaseInsensitive);
    faces.removeDuplicates();
    return faces;
}

QStringList DocumentSizes() {
    return {"8",  "10", "12", "14", "16", "18", "20", "22",
            "24", "26", "28", "30", "36", "48", "72"};
}

RichTextToolBar::RichTextToolBar(const QString& saveHint, QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    fontName_ = new QComboBox(this);
    fontName_->addItems(DocumentFaces());
    fontName_->setMinimumContentsLength(16);
    fontName_->setToolTip(QStringLiteral("フォント名"));
    fontName_->setFocusPolicy(Qt::ClickFocus);
    addWidget(fontName_);
    fontSize_ = new QComboBox(this);
    fontSize_->addItems(DocumentSizes());
    fontSize_->setToolTip(QStringLiteral("フォントサイズ"));
    fontSize_->setFocusPolicy(Qt::ClickFocus);
    addWidget(fontSize_);
    addSeparator();
    bold_ = ToolButton(this, QStringLiteral("B"), QStringLiteral("太字 (Ctrl+B)"), true);
    QFont f = bold_->font();
    f.setBold(true);
    bold_->setFont(f);
    italic_ = ToolButton(this, QStringLiteral("I"), QStringLiteral("斜体 (Ctrl+I)"), true);
    f = italic_->font();
    f.setItalic(true);
    italic_->setFont(f);
    underline_ = ToolButton(this, QStringLiteral("U"), QStringLiteral("下線 (Ctrl+U)"), true);
    f = underline_->font();
    f.setUnderline(true);
    underline_->setFont(f);
    addSeparator();
    left_ = ToolButton(this, QStringLiteral("左"), QStringLiteral("左揃え"), false);
    centre_ = ToolButton(this, QStringLiteral("中"), QStringLiteral("中央揃え"), false);
    right_ = ToolButton(this, QStringLiteral("右"), QStringLiteral("右揃え"), false);
    addSeparator();
    save_ = new QToolButton(this);
    save_->setText(QStringLiteral("保存"));
    save_->setToolTip(saveHint);
    save_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    save_->setFocusPolicy(Qt::NoFocus);
    // Save and cancel are hidden through the QActions that addWidget returns, because a widget in
    // a QToolBar is shown or hidden through its action.
    saveAction_ = addWidget(save_);
    cancel_ = new QToolButton(this);
    cancel_->setText(QStringLiteral("取消"));
    cancel_->setToolTip(QStringLiteral("変更を破棄して元に戻す"));
    cancel_->setFocusPolicy(Qt::NoFocus);
    cancelAction_ = addWidget(cancel_);
    saveAction_->setVisible(false);
    cancelAction_->setVisible(false);

    // activated fires only on a user choice, so the programmatic selection in setDocumentFont
    // never applies a face or size to the text.
    connect(fontName_, &QComboBox::activated, this,
            [this](int) { applyFace(fontName_->currentText()); });
    connect(fontSize_, &QComboBox::activated, this,
            [this](int) { applySize(fontSize_->currentText()); });
    connect(bold_, &QToolButton::clicked, this, &RichTextToolBar::toggleBold);
    connect(italic_, &QToolButton::clicked, this, &RichTextToolBar::toggleItalic);
    connect(underline_, &QToolButton::clicked, this, &RichTextToolBar::toggleUnderline);
    connect(left_, &QToolButton::clicked, this, [this] { applyAlignment(RichAlign::Left); });
    connect(centre_, &QToolButton::clicked, this, [this] { applyAlignment(RichAlign::Center); });
    connect(right_, &QToolButton::clicked, this, [this] { applyAlignment(RichAlign::Right); });
    connect(save_, &QToolButton::clicked, this, &RichTextToolBar::saveRequested);
    connect(cancel_, &QToolButton::clicked, this, &RichTextToolBar::cancelRequested);
}

QToolButton* RichTextToolBar::alignButton(RichAlign align) const {
    switch (align) {
    case RichAlign::Center:
        return centre_;
    case RichAlign::Right:
        return right_;
    case RichAlign::Left:
        break;
    }
    return left_;
}

// Each attached edit takes the current editable_ state, and the first one attached becomes the
// target.
void RichTextToolBar::attach(QTextEdit* edit) {
    edits_ << edit;
    edit->installEventFilter(this);
    edit->setReadOnly(!editable_);
    // Program fills (loading_) and events while read-only do not count as changes.
    connect(edit, &QTextEdit::textChanged, this, [this] {
        if (!loading_ && editable_)
            markChanged();
    });
    connect(edit, &QTextEdit::currentCharFormatChanged, this, [this, edit] {
        if (edit == target_)
            showCurrentFormat();
    });
    // Drops the edit on destruction, so that neither edits_ nor target_ keeps a pointer to a
    // deleted widget.
    connect(edit, &QObject::destroyed, this, [this, edit] {
        edits_.removeAll(edit);
        if (target_ == edit)
            target_ = nullptr;
    });
    if (!target_)
        setTarget(edit);
}

void RichTextToolBar::setTarget(QTextEdit* edit) {
    target_ = edit;
    showCurrentFormat();
}

void RichTextToolBar::setDocumentFont(const DocumentFont& font) {
    updatingBoxes_ = true;
    // A non-editable combo box only selects a text it already lists. A face or size missing from
    // the list is therefore added first; for example, "11" is appended after "72".
    if (fontName_->findText(font.face) < 0)
        fontName_->addItem(font.face);
    fontName_->setCurrentText(font.face);
    if (fontSize_->findText(font.size) < 0)
        fontSize_->addItem(font.size);
    fontSize_->setCurrentText(font.size);
    updatingBoxes_ = false;
}

DocumentFont RichTextToolBar::documentFont() const {
    return {fontName_->currentText(), fontSize_->currentText()};
}

void RichTextToolBar::setEditable(bool editable) {
    editable_ = editable;
    for (QTextEdit* e : edits_)
        e->setReadOnly(!editable);
    // Disabling the whole bar also disables save and cancel.
    setEnabled(editable);
}

bool RichTextToolBar::buttonsShown() const {
    return saveAction_->isVisible();
}

void RichTextToolBar::markChanged() {
    // The buttons are shown on every change, but changedChanged is emitted only on the step from
    // unchanged to changed.
    saveAction_->setVisible(true);
    cancelAction_->setVisible(true);
    if (!changed_) {
        changed_ = true;
        Q_EMIT changedChanged(true);
    }
}

void RichTextToolBar::clearChanged() {
    saveAction_->setVisible(false);
    cancelAction_->setVisible(false);
    if (changed_) {
        changed_ = false;
        Q_EMIT changedChanged(false);
    }
}

void RichTextToolBar::mergeFormat(const QTextCharFormat& format) {
    // The change is refused without a target or while read-only, and then nothing is marked
    // changed.
    if (!target_ || !editable_)
        return;
    // With a selection the selection changes; without one the attributes of what is typed next.
    target_->mergeCurrentCharFormat(format);
    markChanged();
}

void RichTextToolBar::applyFace(const QString& face) {
    if (face.isEmpty())
        return;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{face});
    f.setProperty(kFaceProperty, face);
    mergeFormat(f);
}

void RichTextToolBar::applySize(const QString& size) {
    bool ok = false;
    // "10.5" gives 10.5 pt. Text that does not parse, zero and negative values are ignored.
    const double pt = size.toDouble(&ok);
    if (!ok || pt <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(pt);
    mergeFormat(f);
}

void RichTextToolBar::toggleBold() {
    // Reads the target's current format to pick the opposite state. A weight of Bold or heavier
    // turns to Normal, and anything lighter turns to Bold.
    if (!target_)
        return;
    QTextCharFormat f;
    f.setFontWeight(target_->currentCharFormat().fontWeight() >= QFont::Bold ? QFont::Normal
                                                                             : QFont::Bold);
    mergeFormat(f);
    // Re-reading the format resets the checkable button, which toggled itself on click, to the
    // state the text actually has. This also holds when mergeFormat refused the change.
    showCurrentFormat();
}

void RichTextToolBar::toggleItalic() {
    if (!target_)
        return;
    QTextCharFormat f;
    f.setFontItalic(!target_->currentCharFormat().fontItalic());
    mergeFormat(f);
    showCurrentFormat();
}

void RichTextToolBar::toggleUnderline() {
    if (!target_)
        return;
    QTextCharFormat f;
    f.setFontUnderline(!target_->currentCharFormat().fontUnderline());
    mergeFormat(f);
    showCurrentFormat();
}

void RichTextToolBar::applyAlignment(RichAlign align) {
    if (!target_ || !editable_)
        return;
    // QTextEdit::setAlignment changes the paragraphs under the cursor or selection, not the whole
    // document.
    target_->setAlignment(align == RichAlign::Center  ? Qt::AlignHCenter
                          : align == RichAlign::Right ? Qt::AlignRight
                                                      : Qt::AlignLeft);
    markChanged();
}

// Keeps the three style buttons in step with the format at the target's cursor.
void RichTextToolBar::showCurrentFormat() {
    if (!target_)
        return;
    const QTextCharFormat f = target_->currentCharFormat();
    bold_->setChecked(f.fontWeight() >= QFont::Bold);
    italic_->setChecked(f.fontItalic());
    underline_->setChecked(f.fontUnderline());
}

bool RichTextToolBar::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QTextEdit*>(watched);
    // Focus decides the target, so the bar acts on the edit that was focused last.
    if (edit && event->type() == QEvent::FocusIn) {
        setTarget(edit);
    } else if (edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only plain Ctrl counts, so Ctrl+Shift+B passes through, and only while editable. The
        // edit that received the key becomes the target first.
        if (key->modifiers() == Qt::ControlModifier && editable_) {
            setTarget(edit);
            switch (key->key()) {
            case Qt::Key_B:
                toggleBold();
                // Consuming the key keeps the text edit from handling the same shortcut itself.
                return true;
            case Qt::Key_I:
                toggleItalic();
                return true;
            case Qt::Key_U:
                toggleUnderline();
                return true;
            default:
                break;
            }
        }
    }
    return QToolBar::eventFilter(watched, event);
}

RichTextEditor::RichTextEditor(const QString& saveHint, QWidget* parent)
    : QWidget(parent), toolBar_(new RichTextToolBar(saveHint, this)), edit_(new QTextEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolBar_);
    layout->addWidget(edit_, 1);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Pasted or dropped text arrives without formatting, so runs carry only the styles this tool
    // bar can set.
    edit_->setAcceptRichText(false);
    edit_->setAttribute(Qt::WA_InputMethodEnabled, true);
    toolBar_->attach(edit_);
    // Focusing the widget focuses the text edit, which the filter then makes the target.
    setFocusProxy(edit_);
}

void RichTextEditor::setText(const RichText& text, const DocumentFont& font) {
    // loading_ keeps the document rebuild from marking the page changed, and it is lowered again
    // before any user edit.
    toolBar_->setLoading(true);
    SetRichText(*edit_->document(), text);
    edit_->moveCursor(QTextCursor::Start);
    toolBar_->setLoading(false);
    // The font boxes are preselected after the fill. Setting the target then resyncs the style
    // buttons to the cursor at the start, and the changed state is cleared last.
    toolBar_->setDocumentFont(font);
    toolBar_->setTarget(edit_);
    toolBar_->clearChanged();
}

RichText RichTextEditor::text() const {
    return RichTextOf(*edit_->document());
}

} // namespace sora
