#pragma once
// The contact form `TMailF` "開発元に問い合わせ": name, mail address, subject, text, the system
// and the data sets to send, over ContactModel. The mail goes out on a worker thread: the window
// stays usable and "キャンセル", enabled only while sending, stops the send. Also the helper that
// runs such a send off the window's thread for the order's confirmation window.

#include "online/core/contact.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <thread>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace sora {

class AppContext;

// Runs `work` on a thread of its own and then `done` on the owner's (the window's) thread. The
// destructor waits for a running work: raise its cancel flag first.
class BackgroundJob : public QObject {
    Q_OBJECT

public:
    explicit BackgroundJob(QObject* parent = nullptr) : QObject(parent) {}
    ~BackgroundJob() override;
    void start(std::function<void()> work, std::function<void()> done);
    bool running() const { return running_; }

private:
    std::thread thread_;
    bool running_ = false;
};

class TMailF : public QDialog {
    Q_OBJECT

public:
    explicit TMailF(AppContext& ctx, QWidget* parent = nullptr);
    ~TMailF() override;

    ContactModel& model() { return model_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* mailEdit() const { return mail_; }
    QLineEdit* subjectEdit() const { return subject_; }
    QPlainTextEdit* textEdit() const { return text_; }
    QComboBox* systemBox() const { return system_; }
    QListWidget* dataList() const { return data_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }
    bool sending() const { return job_.running(); }

public Q_SLOTS:
    void SendClick();
    void CancelClick();
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dataItemChanged(QListWidgetItem* item);
    void showChecks();
    void sendDone(const ContactOutcome& outcome);

    AppContext& ctx_;
    ContactModel model_;
    QLineEdit* name_ = nullptr;
    QLineEdit* mail_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QComboBox* system_ = nullptr;
    QListWidget* data_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::atomic<bool> cancelFlag_{false};
    BackgroundJob job_;
};

// Opens the contact form modally.
void OpenContactForm(QWidget* parent, AppContext& ctx);

} // namespace sora
