#pragma once
// A tree of departments or accounts to pick from. Each node carries its image code (see
// TreeNode) and its place in the node list: the picker reports the code and the text of the
// node the user activates and makes it the current node, so that a caller whose codes repeat
// (an aggregation group's code is the same in every department kind) can tell the node itself
// by its place (currentNode).

#include "books/core/caches.h"

#include <QTreeWidget>

#include <functional>

namespace sora {

class TreePicker : public QTreeWidget {
    Q_OBJECT

public:
    explicit TreePicker(QWidget* parent = nullptr);

    // Replaces the tree with the nodes (a parent always comes before its children); nodes are
    // expanded as their `expanded` flag says. Nothing is selected afterwards.
    void setNodes(const QVector<TreeNode>& nodes);
    // Which nodes may be activated; the default accepts every node. Activating a node that is
    // not accepted opens or closes it instead.
    void setAcceptImage(std::function<bool(int image)> accept) { accept_ = std::move(accept); }
    bool accepts(int image) const { return !accept_ || accept_(image); }

    // Makes the first node with the image code current (opening its parents and scrolling to
    // it); false when there is none, and then the current node stays as it was.
    bool selectImage(int image);
    // Makes the node at that place of the node list current, as selectImage does; false when
    // there is none.
    bool selectNode(int node);
    // The image code, text and place in the node list of the current node; 0, "" and -1 when
    // there is none.
    int currentImage() const;
    QString currentText() const;
    int currentNode() const { return NodeOf(currentItem()); }
    // The item of the first node with the image code; nullptr when there is none.
    QTreeWidgetItem* itemOfImage(int image) const;
    // The item at that place of the node list; nullptr when there is none.
    QTreeWidgetItem* itemOfNode(int node) const;

    static int ImageOf(const QTreeWidgetItem* item);
    static int NodeOf(const QTreeWidgetItem* item);

Q_SIGNALS:
    // The user double-clicked an accepted node or pressed Enter on it.
    void nodeActivated(int image, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void activate(QTreeWidgetItem* item);
    void makeCurrent(QTreeWidgetItem* item);

    std::function<bool(int)> accept_;
};

} // namespace sora
