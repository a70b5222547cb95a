#pragma once
// The corrected copy "USBのデータ管理": a working copy of the transfer copy on the drive, whose
// settings file can be edited and whose data set folders can be removed before it is put back.

#include "maintenance/core/transfer.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QTreeWidget;

namespace sora {

class AppContext;

class TUsbdatakanriF : public QDialog {
    Q_OBJECT

public:
    // `driveRoot` is the mount point handed over by "データ管理" (may be empty).
    TUsbdatakanriF(AppContext& ctx, const QString& driveRoot, QWidget* parent = nullptr);

    QTableWidget* driveGrid() const { return grid_; }
    QWidget* workPanel() const { return work_; }
    QTreeWidget* folderTree() const { return tree_; }
    QPlainTextEdit* settingsMemo() const { return memo_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* saveButton() const { return save_; }
    QString workingFolder() const { return workingFolder_; }

public Q_SLOTS:
    void EditClick();
    void SaveClick();
    void DeleteClick();
    void PutBackClick();
    // Opens the selected drive's working copy (through the timer after a tick).
    void openSelectedDrive();

private:
    void driveTicked(QTableWidgetItem* item);
    void fillTree();

    AppContext& ctx_;
    QVector<RemovableDrive> drives_;
    int selected_ = -1;
    bool updating_ = false;
    QString workingFolder_;
    QTableWidget* grid_ = nullptr;
    QWidget* work_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* save_ = nullptr;
    QTimer* openTimer_ = nullptr;
};

// Opens the corrected copy modally for the drive in the hand-over text.
void OpenCorrectedCopy(QWidget* parent, AppContext& ctx);

} // namespace sora
