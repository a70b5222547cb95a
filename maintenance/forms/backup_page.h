#pragma once
// The page "バックアップ" of the maintenance form: the manual backup into the chosen folder with
// the list of its minute-stamped backups and the explanation, the automatic-backup options, and
// the button that opens the restore form.

#include "maintenance/core/backup.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace sora {

class AppContext;

// A progress callback that shows a copy in `dialog` and keeps the windows painted meanwhile.
CopyProgress ProgressIn(QProgressDialog& dialog);
// A progress dialog for a long copy over `parent` (application-modal, no cancel button).
QProgressDialog* MakeCopyProgress(QWidget* parent, const QString& label);
// The message of an error, as the user reads it.
QString ErrorText(const std::exception& e);

class BackupPage : public QWidget {
    Q_OBJECT

public:
    BackupPage(AppContext& ctx, QWidget* parent = nullptr);

    // The first activation of the form: options, backup folders (set and told on the very first
    // opening), explanation and list. The handlers of the fields act only after it.
    void activate();
    // The backup and restore buttons follow whether the books may be changed.
    void setEditable(bool editable);
    // Lists the backups of the current data set again (after another period was chosen).
    void refresh() { refillList(); }

    // The time a backup is stamped with (tests fix it).
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // The restore form, opened modally (tests replace it).
    void setRestoreOpener(std::function<void()> opener) { restoreOpener_ = std::move(opener); }

    QString root() const { return root_; }
    QLineEdit* folderField() const { return folder_; }
    QLineEdit* nameField() const { return name_; }
    QListWidget* backupList() const { return list_; }
    QPlainTextEdit* explanation() const { return memo_; }
    QPushButton* backupButton() const { return backupButton_; }
    QPushButton* restoreButton() const { return restoreButton_; }
    QSpinBox* historySpin() const { return history_; }
    QCheckBox* autoBox() const { return auto_; }
    QCheckBox* perDayBox() const { return perDay_; }

public Q_SLOTS:
    void BackupClick();
    void RestoreClick();
    // A folder chosen with the browse button (or typed), as the folder field's change.
    void FolderChosen(const QString& path);
    void NameEntered();

private:
    void refillList();

    AppContext& ctx_;
    bool active_ = false;
    QString root_;
    std::function<QDateTime()> clock_;
    std::function<void()> restoreOpener_;

    QLineEdit* folder_ = nullptr;
    QToolButton* browse_ = nullptr;
    QLineEdit* name_ = nullptr;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* backupButton_ = nullptr;
    QPushButton* restoreButton_ = nullptr;
    QSpinBox* history_ = nullptr;
    QCheckBox* auto_ = nullptr;
    QCheckBox* perDay_ = nullptr;
};

} // namespace sora
