#pragma once
// The order form `TtyumonF` "商品注文", built from the maker's order definition over
// OrderModel: one captioned control per field key, "送信" (to the confirmation window) and
// "キャンセル". The entries are kept in "tyumonitiji.txt" when the form closes after a change.

#include "online/core/order.h"

#include <QDialog>
#include <QVector>

class QPushButton;
class QWidget;

namespace sora {

class AppContext;

class TtyumonF : public QDialog {
    Q_OBJECT

public:
    TtyumonF(AppContext& ctx, OrderDefinition def, QWidget* parent = nullptr);

    OrderModel& model() { return model_; }
    // The control of field i (nullptr for a caption-only field).
    QWidget* control(int i) const { return controls_.value(i); }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Opens the confirmation window with the order text; the test hook replaces it.
    std::function<bool(const QString& orderText)> confirm;

public Q_SLOTS:
    void SendClick();
    void done(int result) override;

private:
    void showSummary();

    AppContext& ctx_;
    OrderModel model_;
    QVector<QWidget*> controls_;
    QPushButton* send_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The download of the definition file (the program's HTTP client); until one is set, no
// definition can be fetched and the order says "データがありません".
void SetOrderDownload(OrderDownload download);

// The menu's "ソラマメ会計の注文": fetches the definition and opens the order form modally.
void OpenOrderForm(QWidget* parent, AppContext& ctx);

} // namespace sora
