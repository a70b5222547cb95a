#pragma once
// The period bar of the books and monthly statements: the period buttons "≪今期", "来期≫" and
// "【年間】", one month button for each fiscal month (twelve for a twelve-month period) and the
// year labels above them. The
// widget renders a PeriodBarModel; the form reads the selection from model() or range() and
// reloads on periodChanged.

#include "books/core/period.h"

#include <QVector>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace sora {

class PeriodBarWidget : public QWidget {
    Q_OBJECT

public:
    // mode 0: 今期, 来期 and 年間 (年間 after the last month button), mode 1: 今期 and 来期, any
    // other mode: month buttons only.
    PeriodBarWidget(const Seti_r& seti, int mode, QWidget* parent = nullptr);

    PeriodBarModel& model() { return model_; }
    const PeriodBarModel& model() const { return model_; }
    // The dates of the selected period or month.
    DateRange range() const { return model_.range(); }

    // Shows or hides "来期≫" (never shown while the books may not be edited). Hiding it while
    // 来期 is selected goes back to 今期 without a signal.
    void setNextVisible(bool visible);

    // Selects a period kind and, for 今期 and 来期, a month (0 keeps the month last chosen in that
    // period). Emits nothing: for restoring a selection from code.
    void select(PeriodKind kind, int month = 0);
    // Shows the model's state again after the model was changed directly.
    void refresh();

    // The buttons and labels, for forms that place things beside them and for tests. nullptr
    // when the mode has no such button; months are numbered from 1 to monthButtonCount(), labels
    // from 1 (the first year; 2 and on: each new calendar year within the period).
    QAbstractButton* periodButton(PeriodKind kind) const;
    QAbstractButton* monthButton(int n) const;
    int monthButtonCount() const;
    QLabel* yearLabel(int n) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;

Q_SIGNALS:
    // The user chose a period or a month; the range is the new selection.
    void periodChanged(sora::DateRange range);

private:
    QToolButton* makeButton(const QString& text, const QColor& colour);
    void layoutButtons();
    void periodClicked(PeriodKind kind);
    void monthClicked(int n);
    static void setMarked(QAbstractButton* button, bool marked);

    PeriodBarModel model_;
    QVector<QToolButton*> periods_; // by position: 今期, 来期, 年間 as the mode has them
    QVector<QToolButton*> months_;  // one per fiscal month of the longer of 今期 and 来期
    QVector<QLabel*> years_;        // the first year, then one per new calendar year
    int buttonTop_ = 0;
    int buttonHeight_ = 0;
    int monthWidth_ = 0;
    QSize hint_;
};

} // namespace sora
