#pragma once
// The page "年次更新" of the maintenance form: the current and the next fiscal period, the data
// names, the renewal and the cancel of a renewal (RenewalCancelDialog). A thin view over the
// renewal of maintenance/core: the checks and questions run on the window's thread, the copy and
// the carry-forward on a worker thread behind a modal progress window, so that the window keeps
// painting and nothing else can touch the books meanwhile.

#include <QDate>
#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace sora {

class AppContext;

class RenewalPage : public QWidget {
    Q_OBJECT
public:
    explicit RenewalPage(AppContext& ctx, QWidget* parent = nullptr);

    // The day the page works with (tests set it; the program leaves it at today).
    void setToday(const QDate& today);

    QPlainTextEdit* memo() const { return memo_; }
    QLineEdit* currentNameEdit() const { return currentName_; }
    QLineEdit* newNameEdit() const { return newName_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* cancelButton() const { return cancel_; }

public Q_SLOTS:
    // Enables the new name and the renewal for the latest period only (the data selection
    // switches periods); shows the current period's values again.
    void setEditable(bool editable);
    // Shows the current period's values (the proposal follows a change of data set).
    void refresh();
    // "年次更新の実行".
    void RunClick();
    // "年次更新の取り消し": the cancel window.
    void CancelClick();

Q_SIGNALS:
    // The books now hold the new period: the maintenance form closes.
    void renewed();
    // A renewal was cancelled: the previous period is current again, and the program ends as
    // the cancel's message says.
    void renewalCancelled();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& ctx_;
    QDate today_;
    bool editable_ = true;
    QString proposedFor_; // the data set the proposal was made for
    QPlainTextEdit* memo_ = nullptr;
    QLineEdit* currentName_ = nullptr;
    QLineEdit* newName_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The cancel window "年度更新のキャンセル": the settings file, the data folders, what the cancel
// does, and the button that carries it out.
class RenewalCancelDialog : public QDialog {
    Q_OBJECT
public:
    RenewalCancelDialog(AppContext& ctx, const QDate& today, QWidget* parent = nullptr);

    bool cancelDone() const { return done_; }
    QPlainTextEdit* settingsMemo() const { return settings_; }
    QListWidget* folderList() const { return folders_; }
    QPlainTextEdit* instructions() const { return instructions_; }
    QPushButton* runButton() const { return run_; }

public Q_SLOTS:
    // "年次更新をキャンセルの実行".
    void RunClick();

private:
    void showFiles();

    AppContext& ctx_;
    QDate today_;
    bool done_ = false;
    QPlainTextEdit* settings_ = nullptr;
    QListWidget* folders_ = nullptr;
    QPlainTextEdit* instructions_ = nullptr;
    QPushButton* run_ = nullptr;
};

} // namespace sora
