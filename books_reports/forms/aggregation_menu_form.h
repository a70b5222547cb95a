#pragma once
// The aggregation menu "集計メニュー": four picture buttons that open the journal book, the
// aggregation list, the monthly view and the settlement view.

#include "books/core/context.h"

#include <QDialog>

class QToolButton;

namespace sora {

class TSyukeiMenuF : public QDialog {
    Q_OBJECT

public:
    explicit TSyukeiMenuF(AppContext& ctx, QWidget* parent = nullptr);

    // The buttons in their order: journal book, aggregation list, monthly view, settlement.
    QToolButton* button(int index) const { return buttons_[index]; }

    void JournalClick();
    void AggregationClick();
    void MonthlyClick();
    void SettlementClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppContext& ctx_;
    QToolButton* buttons_[4] = {};
};

// Opens the aggregation menu modally (after the journal's departments and categories are made
// whole).
void OpenAggregationMenu(QWidget* parent, AppContext& ctx);

} // namespace sora
