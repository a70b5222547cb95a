#pragma once
// A drop-down field over a tree of departments or accounts: it shows the chosen node's text and
// opens a TreePicker below itself. F4, Alt+Down or Space opens the tree, the arrow keys move in
// it, Enter or a double-click chooses a node and Esc closes it without a choice. The field keeps
// the chosen node's place in the node list (currentNode), which tells the node itself even where
// image codes and texts repeat.

#include "books/core/caches.h"

#include <QWidget>

#include <functional>

class QFrame;

namespace sora {

class TreePicker;

class TreeCombo : public QWidget {
    Q_OBJECT

public:
    explicit TreeCombo(QWidget* parent = nullptr);

    // Replaces the nodes of the tree. The shown text and image code stay as they were.
    void setNodes(const QVector<TreeNode>& nodes);
    // Which nodes may be chosen (by image code); the default accepts every node. Choosing a node
    // that is not accepted opens or closes it instead and leaves the field as it was.
    void setAcceptImage(std::function<bool(int image)> accept);

    // The image code of the chosen node (0 = none), its place in the node list (-1 = none) and
    // the shown text.
    int currentImage() const { return image_; }
    int currentNode() const { return node_; }
    QString currentText() const { return text_; }
    // Shows a text; the node becomes the first node with exactly this text, or none.
    void setText(const QString& text);
    // Shows the first node with the image code; false (and nothing changes) when there is none.
    bool selectImage(int image);
    // Shows the node at that place of the node list, with its own text or the text given;
    // false (and nothing changes) when there is none.
    bool selectNode(int node, const QString& shownText = QString());

    void showPopup();
    void hidePopup();
    bool popupVisible() const;
    // The tree inside the drop-down (for tests and for forms that look into it).
    TreePicker* picker() const { return picker_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user chose an accepted node; the field already shows it.
    void nodeChosen(int image, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chosen(int image, const QString& text);

    QFrame* popup_ = nullptr;
    TreePicker* picker_ = nullptr;
    int image_ = 0;
    int node_ = -1;
    QString text_;
};

} // namespace sora
