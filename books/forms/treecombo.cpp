/*
 * Draws a combo-box-styled field with the chosen node's text and opens a popup frame holding a
 * TreePicker under or over it. The field keeps image_, node_ and text_ itself: setText,
 * selectImage and selectNode change them without touching the tree, and showPopup copies node_ (or
 * else image_) into the picker as its current item. When the picker emits nodeActivated, chosen
 * reads the picker's current node, hides the popup and emits nodeChosen. One event filter on the
 * picker and the popup handles the closing keys, a click on the field while the tree is open, and
 * the popup's Hide.
 */
#include "books/forms/treecombo.h"

#include "books/forms/treepicker.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace sora {

namespace {

// The popup is never narrower than this, even under a narrow field.
constexpr int kPopupMinWidth = 220;
// Upper bound of the popup height; taller trees scroll inside it.
constexpr int kPopupMaxHeight = 360;

} // namespace

TreeCombo::TreeCombo(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Qt::Popup makes the frame a top-level window that takes mouse and keyboard and closes on a
    // click outside it.
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setFrameShape(QFrame::Box);
    popup_->setLineWidth(1);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    picker_ = new TreePicker(popup_);
    picker_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(picker_);
    // Both filters go to eventFilter: key presses on the picker, mouse presses and Hide on the
    // popup.
    picker_->installEventFilter(this);
    popup_->installEventFilter(this);
    // The picker emits nodeActivated only for accepted nodes, so chosen never sees a rejected one.
    connect(picker_, &TreePicker::nodeActivated, this, &TreeCombo::chosen);
}

void TreeCombo::setNodes(const QVector<TreeNode>& nodes) {
    picker_->setNodes(nodes);
}

void TreeCombo::setAcceptImage(std::function<bool(int)> accept) {
    picker_->setAcceptImage(std::move(accept));
}

void TreeCombo::setText(const QString& text) {
    text_ = text;
    // With an empty text or no matching item the field shows the text with image 0 and node -1.
    image_ = 0;
    node_ = -1;
    if (!text.isEmpty()) {
        // The walk goes through the items in tree order from the top, so the first match in that
        // order wins.
        for (QTreeWidgetItemIterator it(picker_); *it; ++it) {
            if ((*it)->text(0) == text) {
                image_ = TreePicker::ImageOf(*it);
                node_ = TreePicker::NodeOf(*it);
                break;
            }
        }
    }
    update();
}

bool TreeCombo::selectImage(int image) {
    const QTreeWidgetItem* item = picker_->itemOfImage(image);
    if (!item)
        return false;
    image_ = image;
    node_ = TreePicker::NodeOf(item);
    text_ = item->text(0);
    update();
    return true;
}

bool TreeCombo::selectNode(int node, const QString& shownText) {
    const QTreeWidgetItem* item = picker_->itemOfNode(node);
    if (!item)
        return false;
    image_ = TreePicker::ImageOf(item);
    node_ = node;
    // An empty shownText falls back to the node's own text.
    text_ = shownText.isEmpty() ? item->text(0) : shownText;
    update();
    return true;
}

bool TreeCombo::popupVisible() const {
    return popup_->isVisible();
}

void TreeCombo::showPopup() {
    if (popupVisible() || !isEnabled())
        return;
    // The node place is tried first because image codes can repeat; image 0 means none and is not
    // looked up; failing both, the first top-level item becomes current, or none when the tree is
    // empty.
    if (!picker_->selectNode(node_) && (image_ == 0 || !picker_->selectImage(image_)))
        picker_->setCurrentItem(picker_->topLevelItem(0));

    // As tall as the open rows need, within limits; below the field, or above it when the
    // screen has no room below.
    const int rowHeight = std::max(picker_->sizeHintForRow(0), fontMetrics().height() + 4);
    // Counts only rows that are visible on screen: not hidden and with every ancestor expanded,
    // since the iterator also visits items inside collapsed branches.
    int rows = 0;
    for (QTreeWidgetItemIterator it(picker_, QTreeWidgetItemIterator::NotHidden); *it; ++it) {
        bool shown = true;
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            shown = shown && p->isExpanded();
        rows += shown ? 1 : 0;
    }
    // Example with rowHeight 20: 30 open rows give 606, cut to 360; 2 rows give 46, raised to the
    // four-row minimum of 80.
    const int height = std::clamp(rows * rowHeight + 6, rowHeight * 4, kPopupMaxHeight);
    const int width = std::max(this->width(), kPopupMinWidth);
    // Global position of the field's bottom-left corner, the popup's default top-left.
    QPoint at = mapToGlobal(QPoint(0, this->height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // Flips above only when the popup runs past the bottom and fits above; otherwise it stays
        // below.
        if (at.y() + height > area.bottom() && mapToGlobal(QPoint(0, 0)).y() - height >= area.top())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
        // Keeps the right edge on the screen; the inner max keeps the clamp range valid when the
        // popup is wider than the screen, which then pins it to the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width)));
    }
    popup_->setGeometry(QRect(at, QSize(width, height)));
    popup_->show();
    // The chosen node in the middle, with the nodes above it that tell where it belongs.
    if (QTreeWidgetItem* current = picker_->currentItem())
        picker_->scrollToItem(current, QAbstractItemView::PositionAtCenter);
    // Focus moves to the picker so its keys reach the tree and this filter.
    picker_->setFocus(Qt::PopupFocusReason);
    update();
}

void TreeCombo::hidePopup() {
    if (!popupVisible())
        return;
    popup_->hide();
    update();
}

void TreeCombo::chosen(int image, const QString& text) {
    image_ = image;
    // The picker's current node names the node itself where image codes repeat; activate makes the
    // item current before emitting.
    node_ = picker_->currentNode();
    text_ = text;
    hidePopup();
    // The popup is hidden, so focus is brought back to the field.
    setFocus(Qt::OtherFocusReason);
    update();
    Q_EMIT nodeChosen(image, text);
}

bool TreeCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picker_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt+Up and Alt+Down close the open tree, as they open it in keyPressEvent.
        const bool altArrow = (key->modifiers() & Qt::AltModifier) &&
                              (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down);
        // These keys close without a choice; returning true keeps the picker from also handling
        // them.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_F4 || altArrow) {
            hidePopup();
            setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    if (watched == popup_ && event->type() == QEvent::MouseButtonPress) {
        // A click on the field itself closes the tree; it must not reopen it right away.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        // When the click that closes the popup lies on the field, the press is not replayed to the
        // field, so mousePressEvent does not reopen the tree at once.
        popup_->setAttribute(Qt::WA_NoMouseReplay, rect().contains(mapFromGlobal(global)));
    }
    // The popup can also close by a click outside it, not through hidePopup, so the field is
    // repainted here to drop its pressed look.
    if (watched == popup_ && event->type() == QEvent::Hide)
        update();
    return QWidget::eventFilter(watched, event);
}

void TreeCombo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A left click toggles the tree.
    setFocus(Qt::MouseFocusReason);
    if (popupVisible())
        hidePopup();
    else
        showPopup();
}

void TreeCombo::keyPressEvent(QKeyEvent* event) {
    const bool altArrow = (event->modifiers() & Qt::AltModifier) &&
                          (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up);
    // Only a plain Space opens the tree.
    const bool space = event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier;
    if (event->key() == Qt::Key_F4 || altArrow || space) {
        showPopup();
        event->accept();
        return;
    }
    // Everything else (Enter, Tab, the arrows) belongs to the form around the field.
    event->ignore();
}

QSize TreeCombo::sizeHint() const {
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    const QFontMetrics fm = fontMetrics();
    // Room for ten "あ" characters; minimumSizeHint uses three.
    const QSize content(fm.horizontalAdvance(QStringLiteral("あ")) * 10, fm.height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, content, this);
}

QSize TreeCombo::minimumSizeHint() const {
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    const QFontMetrics fm = fontMetrics();
    const QSize content(fm.horizontalAdvance(QStringLiteral("あ")) * 3, fm.height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, content, this);
}

void TreeCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = false;
    opt.frame = true;
    opt.currentText = text_;
    // State_On draws the field pressed while the tree is open.
    if (popupVisible())
        opt.state |= QStyle::State_On;
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

} // namespace sora
