#pragma once
// "パスワード設定": sets, changes or removes the user's own password of the chart of accounts and
// the journal. It says plainly, before anything is set, that a forgotten password cannot be
// recovered; the change itself is the core's ChangePassword.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sora {

class AppContext;

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* currentEdit() const { return current_; }
    QLineEdit* newEdit() const { return new_; }
    QLineEdit* confirmEdit() const { return confirm_; }
    QLabel* warningLabel() const { return warning_; }
    QPushButton* okButton() const { return ok_; }

public Q_SLOTS:
    // Checks the entries, asks once more (No is the default) and changes the password; the
    // dialog closes when the password was changed.
    void apply();

private:
    AppContext& ctx_;
    QLineEdit* current_ = nullptr;
    QLineEdit* new_ = nullptr;
    QLineEdit* confirm_ = nullptr;
    QLabel* warning_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace sora
