#pragma once
// The data transfer "データ管理": copying all data to a removable drive or from it, the manual,
// and the way to the corrected copy ("USBデータ管理"). The drive list shows the removable drives
// by their mount names.

#include "maintenance/core/transfer.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace sora {

class AppContext;

// The drive grid of both transfer forms: a check box column and the drive's text.
QTableWidget* MakeDriveGrid(QWidget* parent);
void FillDriveGrid(QTableWidget* grid, const QVector<RemovableDrive>& drives);

class TdatakanriF : public QDialog {
    Q_OBJECT

public:
    TdatakanriF(AppContext& ctx, QWidget* parent = nullptr);

    QRadioButton* toDriveButton() const { return toDrive_; }
    QRadioButton* fromDriveButton() const { return fromDrive_; }
    QTableWidget* driveGrid() const { return grid_; }
    QWidget* runPanel() const { return runPanel_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* usbButton() const { return usb_; }
    QLabel* arrowLabel() const { return arrow_; }
    QLabel* directionText() const { return direction_; }
    // The selected drive's index in the list; -1 when none.
    int selectedDrive() const { return selected_; }

public Q_SLOTS:
    void RunClick();
    void ManualClick();
    void UsbClick();

private:
    void directionChanged();
    void driveTicked(QTableWidgetItem* item);

    AppContext& ctx_;
    QVector<RemovableDrive> drives_;
    int selected_ = -1;
    bool updating_ = false;
    QRadioButton* toDrive_ = nullptr;
    QRadioButton* fromDrive_ = nullptr;
    QLabel* arrow_ = nullptr;
    QLabel* direction_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QWidget* runPanel_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* usb_ = nullptr;
};

void OpenDataTransfer(QWidget* parent, AppContext& ctx);

} // namespace sora
