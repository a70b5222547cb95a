#pragma once
// The order's confirmation window `TtyumonkakuninF` "注文確認": the order text, editable, with
// "元に戻る" and "注文する". Ordering mails the text above its "{注釈}" line on a worker thread
// and keeps the whole text in "tyumonsumi.dat"; sent() tells the order form to close.

#include "online/forms/mail_form.h"

#include <QDialog>

#include <atomic>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sora {

class AppContext;

class TtyumonkakuninF : public QDialog {
    Q_OBJECT

public:
    TtyumonkakuninF(AppContext& ctx, const QString& orderText, QWidget* parent = nullptr);
    ~TtyumonkakuninF() override;

    bool sent() const { return sent_; }
    bool sending() const { return job_.running(); }
    QPlainTextEdit* textEdit() const { return text_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* orderButton() const { return order_; }

public Q_SLOTS:
    void OrderClick();
    void done(int result) override;

private:
    AppContext& ctx_;
    QPlainTextEdit* text_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* order_ = nullptr;
    bool sent_ = false;
    std::atomic<bool> cancelFlag_{false};
    BackgroundJob job_;
};

} // namespace sora
