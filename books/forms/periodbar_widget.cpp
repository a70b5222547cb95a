/*
 * Shows a PeriodBarModel as a row of flat buttons: the period buttons, one button per month, and
 * purple year labels above the months. The constructor makes the buttons from the model's
 * captions. layoutButtons() then places them by hand and fixes the size hint, and refresh() copies
 * the model's state into the widgets: marks, texts, hidden buttons and labels. Clicks change the
 * model, refresh, and emit periodChanged with the model's range; select() and setNextVisible()
 * change the model without emitting.
 */
#include "books/forms/periodbar_widget.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace sora {

namespace {

constexpr int kPeriodWidth = 50; // at least; wider when the caption needs it
constexpr int kPeriodGap = 5;
constexpr int kMonthGap = 1;
constexpr int kLabelGap = 1; // between a year label and the buttons below it

const QColor kBlue(0x00, 0x00, 0xff);
const QColor kRed(0xe0, 0x00, 0x00);
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kPurple(0x80, 0x00, 0x80);

QFont MarkedFont(QFont f) {
    f.setBold(true);
    f.setUnderline(true);
    return f;
}

} // namespace

PeriodBarWidget::PeriodBarWidget(const Seti_r& seti, int mode, QWidget* parent)
    : QWidget(parent), model_(seti, mode) {
    const QStringList captions = model_.periodCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        QToolButton* b = makeButton(captions.at(i), i == 0 ? kBlue : kRed);
        // Period buttons in caption order stand for kinds 1, 2, 3; the first is blue and the
        // others red.
        const auto kind = static_cast<PeriodKind>(i + 1);
        connect(b, &QToolButton::clicked, this, [this, kind] { periodClicked(kind); });
        periods_.push_back(b);
    }
    for (int n = 1; n <= model_.monthButtonCount(); ++n) {
        QToolButton* b = makeButton(QString(), kGreen);
        connect(b, &QToolButton::clicked, this, [this, n] { monthClicked(n); });
        months_.push_back(b);
    }
    // The first year label, and one for every new calendar year the months can reach.
    const int labels = 2 + int(months_.size()) / 12;
    for (int i = 0; i < labels; ++i) {
        auto* label = new QLabel(this);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, kPurple);
        label->setPalette(pal);
        years_.push_back(label);
    }
    layoutButtons();
    refresh();
}

QToolButton* PeriodBarWidget::makeButton(const QString& text, const QColor& colour) {
    auto* b = new QToolButton(this);
    b->setAutoRaise(true);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, colour);
    pal.setColor(QPalette::WindowText, colour);
    b->setPalette(pal);
    return b;
}

void PeriodBarWidget::layoutButtons() {
    const QFontMetrics marked(MarkedFont(font()));
    // Sizes are measured with the bold, underlined font, so a marked caption fits without the
    // buttons moving.
    buttonHeight_ = std::max(22, marked.height() + 8);
    monthWidth_ = std::max(34, marked.horizontalAdvance(QStringLiteral("12月")) + 10);
    int periodWidth = kPeriodWidth;
    for (const QToolButton* b : periods_)
        periodWidth = std::max(periodWidth, marked.horizontalAdvance(b->text()) + 10);
    // The buttons sit below one year label's height; the constructor makes at least two labels, so
    // first() exists.
    const int labelHeight = years_.first()->sizeHint().height();
    buttonTop_ = labelHeight + kLabelGap;

    int x = 0;
    // 今期 and 来期 first; in mode 0 年間 goes behind the last month button.
    for (int i = 0; i < periods_.size() && i < 2; ++i) {
        periods_[i]->setGeometry(x, buttonTop_, periodWidth, buttonHeight_);
        x += periodWidth + kPeriodGap;
    }
    // The first year label starts above the first month button.
    years_.first()->move(x, 0);
    for (QToolButton* b : months_) {
        b->setGeometry(x, buttonTop_, monthWidth_, buttonHeight_);
        x += monthWidth_ + kMonthGap;
    }
    // After the last month the trailing month gap becomes a period gap. With three period buttons
    // of 50 and twelve months of 34, the width is 110 + 420 + 4 + 50 = 584.
    x += kPeriodGap - kMonthGap;
    if (periods_.size() > 2) {
        periods_[2]->setGeometry(x, buttonTop_, periodWidth, buttonHeight_);
        x += periodWidth;
    } else {
        // Without a third period button, the gap is taken off again.
        x -= kPeriodGap;
    }
    hint_ = QSize(x, buttonTop_ + buttonHeight_);
    // The minimum size equals the hint, so a layout never squeezes the bar.
    setMinimumSize(hint_);
    updateGeometry();
}

void PeriodBarWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A font change re-measures and re-lays out the bar; a bar without month buttons is left as it
    // is.
    if (event->type() == QEvent::FontChange && !months_.isEmpty()) {
        layoutButtons();
        refresh();
    }
}

QSize PeriodBarWidget::sizeHint() const {
    return hint_;
}

void PeriodBarWidget::setMarked(QAbstractButton* button, bool marked) {
    QFont f = button->font();
    f.setBold(marked);
    f.setUnderline(marked);
    button->setFont(f);
}

void PeriodBarWidget::refresh() {
    const PeriodKind kind = model_.kind();
    const bool year = kind == PeriodKind::Year;
    for (int i = 0; i < periods_.size(); ++i) {
        // A period button is marked when its position plus 1 equals the selected kind; the second
        // one is hidden whenever the model says it is not visible.
        setMarked(periods_[i], static_cast<int>(kind) == i + 1);
        if (i == 1)
            periods_[i]->setHidden(!model_.nextVisible());
    }
    const QStringList captions = model_.monthCaptions();
    const int selected = model_.month();
    for (int n = 1; n <= months_.size(); ++n) {
        QToolButton* b = months_[n - 1];
        b->setText(captions.value(n - 1));
        // In the year view every month button is hidden and none is marked.
        b->setHidden(year || !model_.monthVisible(n));
        setMarked(b, !year && n == selected);
    }

    QLabel* first = years_.first();
    first->setText(model_.firstYearLabel());
    first->adjustSize();
    // The first label is hidden in the year view and when the model gives it no text.
    first->setHidden(year || first->text().isEmpty());
    // Above the button of the month after each 12月, where a new calendar year begins.
    const QVector<PeriodBarModel::YearBreak> breaks =
        year ? QVector<PeriodBarModel::YearBreak>() : model_.yearBreaks();
    for (int i = 1; i < years_.size(); ++i) {
        QLabel* label = years_[i];
        // A break's `at` is a zero-based month index. A break beyond the buttons, and a label
        // without a break, leave the label cleared and hidden; the others move to the x of the
        // month button they head.
        if (i - 1 < breaks.size() && breaks[i - 1].at < months_.size()) {
            label->setText(breaks[i - 1].label);
            label->adjustSize();
            label->move(months_[breaks[i - 1].at]->x(), 0);
            label->show();
        } else {
            label->clear();
            label->hide();
        }
    }
}

void PeriodBarWidget::setNextVisible(bool visible) {
    model_.setNextVisible(visible);
    if (!model_.nextVisible() && model_.kind() == PeriodKind::Next)
        model_.selectKind(PeriodKind::Current);
    refresh();
}

void PeriodBarWidget::select(PeriodKind kind, int month) {
    model_.selectKind(kind);
    // The month is applied only when the model accepted the kind; a month of 0 or below keeps the
    // model's month.
    if (month > 0 && model_.kind() == kind)
        model_.selectMonth(month);
    refresh();
}

void PeriodBarWidget::periodClicked(PeriodKind kind) {
    model_.selectKind(kind);
    // A kind the model refuses changes nothing and emits nothing.
    if (model_.kind() != kind)
        return;
    refresh();
    Q_EMIT periodChanged(model_.range());
}

void PeriodBarWidget::monthClicked(int n) {
    // Month clicks in the year view or on a hidden month are ignored.
    if (model_.kind() == PeriodKind::Year || !model_.monthVisible(n))
        return;
    model_.selectMonth(n);
    refresh();
    Q_EMIT periodChanged(model_.range());
}

QAbstractButton* PeriodBarWidget::periodButton(PeriodKind kind) const {
    // Kinds count from 1, so kind 1 is periods_[0]; a kind out of range gives nullptr.
    const int i = static_cast<int>(kind) - 1;
    return i >= 0 && i < periods_.size() ? periods_[i] : nullptr;
}

QAbstractButton* PeriodBarWidget::monthButton(int n) const {
    return n >= 1 && n <= months_.size() ? months_[n - 1] : nullptr;
}

int PeriodBarWidget::monthButtonCount() const {
    return int(months_.size());
}

QLabel* PeriodBarWidget::yearLabel(int n) const {
    return n >= 1 && n <= years_.size() ? years_[n - 1] : nullptr;
}

} // namespace sora
