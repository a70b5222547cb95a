#pragma once
// Pieces of the book windows: the calendar panel of the general ledger, the one-line dialog that
// edits a dictionary description, and the small pictures of the icon buttons.

#include "books_reports/core/ledger.h"

#include <QIcon>
#include <QWidget>

class QLabel;

namespace sora {

class InputDialogModel;

// The days of one fiscal month under a header "2024年04月度", Sunday red and Saturday blue,
// today marked, the month number in small red figures where a fiscal month crosses into the
// next calendar month, and the label "今日:…" below. A double click on a day picks it; from the
// keyboard the arrow keys move the day cursor (a frame), Enter or Space picks the day and T
// stands for a click on the today label.
class CalendarPanel : public QWidget {
    Q_OBJECT

public:
    explicit CalendarPanel(QWidget* parent = nullptr);
    void setCalendar(const CalendarModel& calendar);
    void setTodayText(const QString& text);
    const CalendarModel& calendar() const { return cal_; }
    // The date of the day under a point of the day grid; 0 when there is none.
    int dateAt(const QPoint& pos) const;
    QRect dayRect(const CalendarDay& day) const;
    // The day under the keyboard cursor (0 before the first key).
    int cursorDate() const { return cursor_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void dayActivated(int date);
    void todayClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect gridRect() const;

    CalendarModel cal_;
    int cursor_ = 0;
    QLabel* header_ = nullptr;
    QLabel* today_ = nullptr;
};

// Shows the description dialog "摘要編集" of the model modally. True when a text was confirmed.
bool RunDescriptionDialog(QWidget* parent, InputDialogModel& model);

enum class BookIcon { Trash, Print, NewSlip, Cancel, Save };
QIcon BookIconOf(BookIcon icon);

} // namespace sora
