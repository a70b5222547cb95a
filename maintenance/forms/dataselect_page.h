#pragma once
// The page "データ選択" of the maintenance form: one check item per fiscal period; checking one
// makes the program work on that period (read-only when it is closed).

#include <QWidget>

class QListWidget;
class QListWidgetItem;

namespace sora {

class AppContext;

class DataSelectPage : public QWidget {
    Q_OBJECT

public:
    DataSelectPage(AppContext& ctx, QWidget* parent = nullptr);

    // The first activation of the form: one item per period, the current one ticked.
    void activate();
    QListWidget* periodList() const { return list_; }

public Q_SLOTS:
    // Chooses period `row` (0-based), as a click on its item does.
    void ChoosePeriod(int row);

Q_SIGNALS:
    // The period changed; `editable` tells whether its books may be changed.
    void periodChosen(bool editable);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTicks();

    AppContext& ctx_;
    QListWidget* list_ = nullptr;
};

} // namespace sora
