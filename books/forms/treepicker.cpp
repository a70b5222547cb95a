/*
 * Fills a one-column tree from a flat node list and stores on each item, in two user roles, the
 * node's image code and its index in that list. Lookups by image or by index walk all items, and
 * selecting an item opens its ancestors and scrolls to it. Double-click and Enter both go through
 * activate, which emits nodeActivated for accepted nodes and otherwise opens or closes the node.
 */
#include "books/forms/treepicker.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace sora {

namespace {

// Both roles lie above Qt::UserRole, so they do not clash with the item's own text data.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kNodeRole = Qt::UserRole + 2;

} // namespace

TreePicker::TreePicker(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false); // mouseDoubleClickEvent decides
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { activate(item); });
}

int TreePicker::ImageOf(const QTreeWidgetItem* item) {
    // A null item gives image 0, the "none" code; NodeOf gives -1 in the same case.
    return item ? item->data(0, kImageRole).toInt() : 0;
}

int TreePicker::NodeOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kNodeRole).toInt() : -1;
}

void TreePicker::setNodes(const QVector<TreeNode>& nodes) {
    clear();
    QVector<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    for (const TreeNode& n : nodes) {
        // A parent index not yet built (negative, or this node's index or later) makes the node
        // top-level; node 3 with parent 5 becomes a root.
        QTreeWidgetItem* parent =
            n.parent >= 0 && n.parent < items.size() ? items[n.parent] : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, n.text);
        item->setData(0, kImageRole, n.image);
        // items grows in step with the loop, so its size is this node's index in `nodes`.
        item->setData(0, kNodeRole, static_cast<int>(items.size()));
        items.push_back(item);
    }
    // Expanding after every child exists, so that a node is only opened when it has children.
    for (int i = 0; i < nodes.size(); ++i)
        items[i]->setExpanded(nodes[i].expanded);
    // No item is current afterwards, so currentNode is -1 until something is selected.
    setCurrentItem(nullptr);
    clearSelection();
}

QTreeWidgetItem* TreePicker::itemOfImage(int image) const {
    // The iterator takes a non-const tree; the walk only reads.
    for (QTreeWidgetItemIterator it(const_cast<TreePicker*>(this)); *it; ++it)
        if (ImageOf(*it) == image)
            return *it;
    return nullptr;
}

QTreeWidgetItem* TreePicker::itemOfNode(int node) const {
    if (node < 0)
        return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<TreePicker*>(this)); *it; ++it)
        if (NodeOf(*it) == node)
            return *it;
    return nullptr;
}

void TreePicker::makeCurrent(QTreeWidgetItem* item) {
    // Every ancestor is opened so the item is visible before it becomes current.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
}

bool TreePicker::selectImage(int image) {
    QTreeWidgetItem* item = itemOfImage(image);
    if (!item)
        return false;
    makeCurrent(item);
    return true;
}

bool TreePicker::selectNode(int node) {
    QTreeWidgetItem* item = itemOfNode(node);
    if (!item)
        return false;
    makeCurrent(item);
    return true;
}

int TreePicker::currentImage() const {
    return ImageOf(currentItem());
}

QString TreePicker::currentText() const {
    const QTreeWidgetItem* item = currentItem();
    return item ? item->text(0) : QString();
}

void TreePicker::activate(QTreeWidgetItem* item) {
    if (!item)
        return;
    const int image = ImageOf(item);
    if (accepts(image)) {
        // The activated item is made current before the signal, so a listener reading currentNode
        // gets this node.
        if (currentItem() != item)
            setCurrentItem(item);
        Q_EMIT nodeActivated(image, item->text(0));
        return;
    }
    // A rejected node without children does nothing.
    if (item->childCount() > 0)
        item->setExpanded(!item->isExpanded());
}

void TreePicker::keyPressEvent(QKeyEvent* event) {
    // Keypad Enter carries KeypadModifier, which is masked out so it counts as plain Enter.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Taken here, so that Enter on the tree never also presses a dialog's default button.
        activate(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace sora
