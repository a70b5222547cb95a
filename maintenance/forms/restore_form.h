#pragma once
// The restore form "データのリストア": the source (manual or automatic backups), the list of
// backups in it (the newest chosen) and the button "リストア".

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace sora {

class AppContext;

class TRestoreF : public QDialog {
    Q_OBJECT

public:
    TRestoreF(AppContext& ctx, QWidget* parent = nullptr);

    QComboBox* sourceBox() const { return source_; }
    QListWidget* backupList() const { return list_; }
    QPushButton* restoreButton() const { return restore_; }
    // The folder the chosen source lists.
    QString sourceFolder() const;

public Q_SLOTS:
    void RestoreClick();

private:
    void fillList();

    AppContext& ctx_;
    QString manual_;
    QString automatic_;
    QComboBox* source_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* restore_ = nullptr;
};

// Opens the restore form modally.
void OpenRestoreForm(QWidget* parent, AppContext& ctx);

} // namespace sora
