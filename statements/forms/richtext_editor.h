#pragma once
// The rich-text page editor of the settlement documents: a tool bar (font name and size, bold,
// italic, underline, left/centre/right, save and cancel) over one or more text edits. The tool bar
// acts on the text edit that last had the focus; save and cancel stay hidden until the first edit.
// While the books are not editable the text edits are read-only and the tool bar is disabled.

#include "books/core/richtext.h"
#include "statements/core/documents.h"

#include <QToolBar>
#include <QWidget>

class QComboBox;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

namespace sora {

class RichTextToolBar : public QToolBar {
    Q_OBJECT

public:
    // saveHint: the save button's tool tip ("確認書の更新" …).
    explicit RichTextToolBar(const QString& saveHint, QWidget* parent = nullptr);

    // A text edit the tool bar serves: it becomes the target when it gets the focus, its text
    // changes mark the page changed, and Ctrl+B/I/U toggle the styles in it.
    void attach(QTextEdit* edit);
    QTextEdit* target() const { return target_; }
    void setTarget(QTextEdit* edit);

    // Preselects the font boxes (without applying them).
    void setDocumentFont(const DocumentFont& font);
    // The font boxes' face and size.
    DocumentFont documentFont() const;

    // Read-only text edits and a disabled tool bar unless editable.
    void setEditable(bool editable);
    bool isEditable() const { return editable_; }

    // Text edits that are being filled by the program do not mark the page changed.
    void setLoading(bool loading) { loading_ = loading; }

    bool isChanged() const { return changed_; }
    // Whether save and cancel are shown (they are from the first change until save or cancel).
    bool buttonsShown() const;
    // Shows save and cancel and reports the change (once until cleared).
    void markChanged();
    // Hides save and cancel.
    void clearChanged();

    QComboBox* fontNameBox() const { return fontName_; }
    QComboBox* fontSizeBox() const { return fontSize_; }
    QToolButton* boldButton() const { return bold_; }
    QToolButton* italicButton() const { return italic_; }
    QToolButton* underlineButton() const { return underline_; }
    QToolButton* alignButton(RichAlign align) const;
    QToolButton* saveButton() const { return save_; }
    QToolButton* cancelButton() const { return cancel_; }

    // The tool bar's commands on the target (what its buttons do).
    void applyFace(const QString& face);
    void applySize(const QString& size);
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void applyAlignment(RichAlign align);

Q_SIGNALS:
    void changedChanged(bool changed);
    void saveRequested();
    void cancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mergeFormat(const QTextCharFormat& format);
    void showCurrentFormat();

    QComboBox* fontName_ = nullptr;
    QComboBox* fontSize_ = nullptr;
    QToolButton* bold_ = nullptr;
    QToolButton* italic_ = nullptr;
    QToolButton* underline_ = nullptr;
    QToolButton* left_ = nullptr;
    QToolButton* centre_ = nullptr;
    QToolButton* right_ = nullptr;
    QToolButton* save_ = nullptr;
    QToolButton* cancel_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* cancelAction_ = nullptr;
    QList<QTextEdit*> edits_;
    QTextEdit* target_ = nullptr;
    bool editable_ = true;
    bool changed_ = false;
    bool loading_ = false;
    bool updatingBoxes_ = false;
};

// The tool bar over one text edit filling the rest of the widget.
class RichTextEditor : public QWidget {
    Q_OBJECT

public:
    explicit RichTextEditor(const QString& saveHint, QWidget* parent = nullptr);

    // Replaces the text, preselects the font boxes and clears the changed state.
    void setText(const RichText& text, const DocumentFont& font);
    RichText text() const;

    RichTextToolBar* toolBar() const { return toolBar_; }
    QTextEdit* textEdit() const { return edit_; }

private:
    RichTextToolBar* toolBar_;
    QTextEdit* edit_;
};

// The font faces of the name box: every installed face, sorted, with the documents' own faces.
QStringList DocumentFaces();
// The sizes of the size box ("8" … "72").
QStringList DocumentSizes();

} // namespace sora
