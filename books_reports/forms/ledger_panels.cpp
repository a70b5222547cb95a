/*
 * Implements the ledger's bottom-panel helpers: a month calendar widget painted from a
 * CalendarModel, a one-line description dialog that drives an InputDialogModel, and the painted
 * icons for the book buttons. The calendar keeps only its copy of the model and a cursor date.
 * Painting, hit testing and tooltips all derive cell rectangles from gridRect, so they always
 * agree. Picks leave the widget only as the dayActivated and todayClicked signals. The dialog
 * commits the edited text to the model on Enter, and RunDescriptionDialog reports the model's
 * confirmed flag once exec returns.
 */
#include "books_reports/forms/ledger_panels.h"

#include "slips/core/inputdialog.h"

#include <QDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace sora {

namespace {

// Cell sizes in pixels: the grid has 7 columns and up to 6 week rows under one weekday header row,
// so it is 7*30 = 210 wide and 18 + 6*20 = 138 tall.
constexpr int kCellWidth = 30;
constexpr int kCellHeight = 20;
constexpr int kHeadHeight = 18;

// Colours for column 0 and column 6, used both for the weekday header and for the day numbers in
// those columns.
const QColor kSunday(0xd0, 0x10, 0x10);
const QColor kSaturday(0x10, 0x30, 0xd0);

} // namespace

// ---------------------------------------------------------------------------------------------
// Calendar panel

CalendarPanel::CalendarPanel(QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 2, 4, 2);
    box->setSpacing(2);
    header_ = new QLabel(this);
    QFont hf = header_->font();
    hf.setBold(true);
    header_->setFont(hf);
    header_->setAlignment(Qt::AlignHCenter);
    box->addWidget(header_);
    // Reserves an empty gap as tall as the full grid (138 px) between the header and the today
    // link; paintEvent draws the grid into this gap, taking its top from the header's geometry.
    box->addSpacing(kHeadHeight + 6 * kCellHeight + 4);
    today_ = new QLabel(this);
    today_->setCursor(Qt::PointingHandCursor);
    today_->setToolTip(QStringLiteral("今日の月に移動します"));
    QPalette pal = today_->palette();
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x60, 0x30));
    today_->setPalette(pal);
    // The label gets clicks through eventFilter, which turns a mouse release into todayClicked.
    today_->installEventFilter(this);
    box->addWidget(today_);
    box->addStretch();
    setMouseTracking(true);
    // Strong focus lets the panel receive the arrow keys that move the cursor; the cursor frame is
    // drawn only while the panel has focus.
    setFocusPolicy(Qt::StrongFocus);
}

QSize CalendarPanel::sizeHint() const {
    // The extra 8 px of width covers the 4 px side margins, and the height beyond the grid leaves
    // room for the two labels.
    return QSize(7 * kCellWidth + 8, kHeadHeight + 6 * kCellHeight + 60);
}

void CalendarPanel::setCalendar(const CalendarModel& calendar) {
    cal_ = calendar;
    header_->setText(cal_.header);
    // The cursor stays on its day while the month shows it, else goes to today or the first day.
    bool kept = false;
    int todayDate = 0;
    for (const CalendarDay& d : cal_.days) {
        kept = kept || d.date == cursor_;
        if (d.today)
            todayDate = d.date;
    }
    // With no kept day and no day flagged today, the cursor moves to the first listed day; an
    // empty month sets it to 0, a date no arrow key can move from.
    if (!kept)
        cursor_ = todayDate > 0 ? todayDate : (cal_.days.isEmpty() ? 0 : cal_.days.first().date);
    update();
}

void CalendarPanel::keyPressEvent(QKeyEvent* event) {
    // Finds the cursor's index in the days list; it stays -1 when the cursor is 0 or not shown,
    // and then the arrow keys and Enter do nothing.
    int index = -1;
    for (int i = 0; i < cal_.days.size(); ++i)
        if (cal_.days.at(i).date == cursor_)
            index = i;
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -7;
        break;
    case Qt::Key_Down:
        step = 7;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (index >= 0)
            Q_EMIT dayActivated(cursor_);
        event->accept();
        return;
    case Qt::Key_T:
        Q_EMIT todayClicked();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (index >= 0 && !cal_.days.isEmpty()) {
        // The step moves through the list index, not the date, and is clamped to the list ends:
        // for example, index 3 with Up gives -4, which clamps to 0, the first day.
        index = std::clamp(index + step, 0, static_cast<int>(cal_.days.size()) - 1);
        cursor_ = cal_.days.at(index).date;
        update();
    }
    event->accept();
}

void CalendarPanel::setTodayText(const QString& text) {
    // The text is HTML-escaped before it goes inside the underline tag, so markup characters in it
    // show literally.
    today_->setText(QStringLiteral("<u>%1</u>").arg(text.toHtmlEscaped()));
}

QRect CalendarPanel::gridRect() const {
    // The grid starts 3 px below the header label and is centred horizontally; it must fit the gap
    // reserved in the constructor.
    const int top = header_->geometry().bottom() + 3;
    const int left = (width() - 7 * kCellWidth) / 2;
    return QRect(left, top, 7 * kCellWidth, kHeadHeight + 6 * kCellHeight);
}

QRect CalendarPanel::dayRect(const CalendarDay& day) const {
    const QRect g = gridRect();
    return QRect(g.left() + day.column * kCellWidth, g.top() + kHeadHeight + day.row * kCellHeight,
                 kCellWidth, kCellHeight);
}

// Returns 0 for a point outside every day cell, and callers treat 0 as no day.
int CalendarPanel::dateAt(const QPoint& pos) const {
    for (const CalendarDay& d : cal_.days)
        if (dayRect(d).contains(pos))
            return d.date;
    return 0;
}

void CalendarPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect g = gridRect();
    // Only the rows the month uses get a white background: with cal_.rows = 5 the fill is
    // shortened by one row (20 px), and a row count below 1 is treated as 1.
    p.fillRect(g.adjusted(0, 0, 0, -(6 - std::max(cal_.rows, 1)) * kCellHeight), Qt::white);
    for (int c = 0; c < cal_.weekdays.size(); ++c) {
        const QRect r(g.left() + c * kCellWidth, g.top(), kCellWidth, kHeadHeight);
        p.fillRect(r, QColor(0xe8, 0xec, 0xf2));
        p.setPen(c == 0 ? kSunday : c == 6 ? kSaturday : palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter, cal_.weekdays.at(c));
    }
    QFont dayFont = font();
    QFont markFont = font();
    markFont.setBold(true);
    // The month-mark font is bold and 70% of the widget's size, but never under 5 pt.
    markFont.setPointSizeF(std::max(5.0, font().pointSizeF() * 0.7));
    for (const CalendarDay& d : cal_.days) {
        const QRect r = dayRect(d);
        p.setPen(QColor(0xd8, 0xdc, 0xe2));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (d.today) {
            // today's marker: an orange ring behind the day number
            p.setPen(QPen(QColor(0xf0, 0x8c, 0x00), 2));
            p.setBrush(QColor(0xff, 0xf1, 0xd6));
            p.drawEllipse(QRectF(r).adjusted(5, 2, -5, -2));
            p.setBrush(Qt::NoBrush);
        }
        p.setFont(dayFont);
        p.setPen(d.column == 0   ? kSunday
                 : d.column == 6 ? kSaturday
                                 : palette().color(QPalette::WindowText));
        // Only the last two decimal digits of the date are drawn as the day number.
        p.drawText(r, Qt::AlignCenter, QString::number(d.date % 100));
        if (d.date == cursor_ && hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2));
            p.drawRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5));
        }
        // A positive monthMark is drawn small and red in the cell's top-left corner, over the day
        // number.
        if (d.monthMark > 0) {
            p.setFont(markFont);
            p.setPen(QColor(0xe0, 0x00, 0x00));
            p.drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                       QString::number(d.monthMark));
        }
    }
}

void CalendarPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    // Double-clicking outside the day cells gives date 0 and emits nothing.
    const int date = dateAt(event->position().toPoint());
    if (date > 0)
        Q_EMIT dayActivated(date);
}

bool CalendarPanel::event(QEvent* event) {
    // The tooltip is the hint of the day under the mouse; elsewhere any open tip is hidden, and
    // the event still counts as handled.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (const CalendarDay& d : cal_.days) {
            if (dayRect(d).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), d.hint, this);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

bool CalendarPanel::eventFilter(QObject* watched, QEvent* event) {
    // Releases on the today label are consumed here, so the label itself never sees them.
    if (watched == today_ && event->type() == QEvent::MouseButtonRelease) {
        Q_EMIT todayClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Description dialog

namespace {

class DescriptionDialog : public QDialog {
public:
    // Shows only field 0 of the model and its label; the model supplies the window title and
    // computes the height from the edit's size hint.
    DescriptionDialog(QWidget* parent, InputDialogModel& model) : QDialog(parent), model_(model) {
        setWindowTitle(model.caption());
        auto* box = new QVBoxLayout(this);
        auto* label = new QLabel(model.label(0), this);
        edit_ = new QLineEdit(model.field(0), this);
        edit_->setMinimumWidth(289);
        box->addWidget(label);
        box->addWidget(edit_);
        resize(InputDialogModel::kWidth, model.windowHeight(edit_->sizeHint().height()));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Enter copies the text into field 0 and lets the model judge it; the dialog closes only
        // when the model reports closed, so a refused entry leaves it open.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            model_.setField(0, edit_->text());
            model_.enter(0);
            if (model_.closed())
                accept();
            return;
        }
        // Escape is passed to the model before rejecting, so the model sees the cancel that
        // QDialog's own handling would bypass.
        if (event->key() == Qt::Key_Escape) {
            model_.escape();
            reject();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    // A reference: the model must outlive the dialog, which RunDescriptionDialog ensures by
    // keeping both within one call.
    InputDialogModel& model_;
    QLineEdit* edit_ = nullptr;
};

} // namespace

// The result is the model's confirmed flag, not the return code of exec.
bool RunDescriptionDialog(QWidget* parent, InputDialogModel& model) {
    DescriptionDialog dialog(parent, model);
    dialog.exec();
    return model.confirmed();
}

// ---------------------------------------------------------------------------------------------
// Icons

QIcon BookIconOf(BookIcon icon) {
    // Each icon is drawn with pen and brush on a transparent 64 px square pixmap; a value with no
    // case below yields a blank, transparent icon.
    const int s = 64;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x33, 0x44, 0x55);
    p.setPen(QPen(ink, 3));
    switch (icon) {
    case BookIcon::Trash: {
        p.setBrush(QColor(0xcf, 0xd8, 0xe3));
        QPainterPath can;
        can.moveTo(16, 20);
        can.lineTo(48, 20);
        can.lineTo(44, 58);
        can.lineTo(20, 58);
        can.closeSubpath();
        p.drawPath(can);
        p.drawLine(10, 16, 54, 16);
        p.drawRect(26, 8, 12, 8);
        for (int x : {26, 32, 38})
            p.drawLine(x, 26, x, 52);
        break;
    }
    case BookIcon::Print:
        p.setBrush(Qt::white);
        p.drawRect(18, 6, 28, 18);
        p.setBrush(QColor(0x7f, 0x9c, 0xc0));
        p.drawRoundedRect(6, 22, 52, 24, 4, 4);
        p.setBrush(Qt::white);
        p.drawRect(16, 38, 32, 20);
        p.drawLine(22, 46, 42, 46);
        p.drawLine(22, 52, 38, 52);
        break;
    case BookIcon::NewSlip:
        p.setBrush(QColor(0xe6, 0xf4, 0xe6));
        p.drawRect(10, 6, 36, 50);
        for (int y : {18, 28, 38})
            p.drawLine(16, y, 40, y);
        // A thick green plus over the page's bottom-right corner marks the new slip.
        p.setPen(QPen(QColor(0x10, 0x90, 0x30), 5));
        p.drawLine(48, 36, 48, 60);
        p.drawLine(36, 48, 60, 48);
        break;
    case BookIcon::Cancel:
        // Cancel is just a red cross drawn with a wide pen.
        p.setPen(QPen(QColor(0xc0, 0x30, 0x30), 7));
        p.drawLine(16, 16, 48, 48);
        p.drawLine(48, 16, 16, 48);
        break;
    case BookIcon::Save:
        p.setBrush(QColor(0x5d, 0x86, 0xc4));
        p.drawRoundedRect(8, 8, 48, 48, 4, 4);
        p.setBrush(Qt::white);
        p.drawRect(18, 8, 28, 16);
        p.drawRect(16, 34, 32, 22);
        break;
    }
    return QIcon(pm);
}

} // namespace sora
