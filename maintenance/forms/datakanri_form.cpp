/*
 * A dialog that moves the data to or from a removable drive. The user first picks a direction with
 * the radio buttons, then ticks one drive in the grid, then Run calls CopyToDrive or
 * CopyFromDrive. drives_ is listed once, at construction, and grid rows match it index for index.
 * selected_ holds the ticked row, or -1 when none is ticked. updating_ makes driveTicked ignore
 * check changes made by code. Changing direction clears the ticks and hides Run, so a selection
 * always belongs to the direction shown.
 */
#include "maintenance/forms/datakanri_form.h"

#include "books/core/context.h"
#include "maintenance/forms/backup_page.h"
#include "maintenance/forms/usbdatakanri_form.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace sora {

namespace {
const QString kCaption = QStringLiteral("確認");
const QString kManual = QStringLiteral("ソラマメ会計のデータ管理");
} // namespace

// Column 0 is a fixed 28 px tick column; column 1 holds the drive text and stretches. Rows are
// selected whole, one at a time, and cells are not editable.
QTableWidget* MakeDriveGrid(QWidget* parent) {
    auto* grid = new QTableWidget(0, 2, parent);
    grid->setObjectName(QStringLiteral("DriveGrid"));
    grid->setHorizontalHeaderLabels({QString(), QStringLiteral("USBドライブ")});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 28);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setMinimumHeight(110);
    return grid;
}

// Only the column 0 item is user-checkable, so driveTicked only needs to look at column 0. Every
// tick starts unchecked.
void FillDriveGrid(QTableWidget* grid, const QVector<RemovableDrive>& drives) {
    grid->setRowCount(static_cast<int>(drives.size()));
    for (int i = 0; i < drives.size(); ++i) {
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        grid->setItem(i, 0, tick);
        auto* text = new QTableWidgetItem(DriveRowText(drives.at(i)));
        text->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        text->setToolTip(QDir::toNativeSeparators(drives.at(i).root));
        grid->setItem(i, 1, text);
    }
}

TdatakanriF::TdatakanriF(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), ctx_(ctx) {
    setObjectName(QStringLiteral("TdatakanriF"));
    setWindowTitle(QStringLiteral("データ管理"));
    resize(720, 470);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 12, 14, 12);
    root->setSpacing(10);

    auto* notice = new QLabel(QStringLiteral("※ USBメモリーを外すときは、ハードウェアの安全な\n"
                                             "  取り外しを行ってください"),
                              this);
    notice->setStyleSheet(QStringLiteral("color: #b00020;"));
    root->addWidget(notice);

    auto* middle = new QHBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("処理をチェックしてください。"), this);
    auto* groupLayout = new QVBoxLayout(group);
    toDrive_ = new QRadioButton(QStringLiteral("パソコンからUSBメモリにコピー(&T)"), group);
    fromDrive_ = new QRadioButton(QStringLiteral("パソコンにUSBメモリからコピー(&F)"), group);
    groupLayout->addWidget(toDrive_);
    groupLayout->addWidget(fromDrive_);
    middle->addWidget(group, 0, Qt::AlignTop);
    arrow_ = new QLabel(this);
    QFont arrowFont = arrow_->font();
    arrowFont.setPointSizeF(arrowFont.pointSizeF() * 3);
    arrowFont.setBold(true);
    arrow_->setFont(arrowFont);
    arrow_->setMinimumWidth(50);
    arrow_->setAlignment(Qt::AlignCenter);
    middle->addWidget(arrow_, 0, Qt::AlignTop);
    grid_ = MakeDriveGrid(this);
    middle->addWidget(grid_, 1);
    root->addLayout(middle);

    direction_ = new QLabel(this);
    direction_->setWordWrap(true);
    direction_->setMinimumHeight(90);
    direction_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    root->addWidget(direction_);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* manual = new QPushButton(QStringLiteral("説明書PDF(&M)"), this);
    usb_ = new QPushButton(QStringLiteral("USBデータ管理(&U)"), this);
    buttons->addWidget(manual);
    buttons->addWidget(usb_);
    buttons->addStretch(1);
    runPanel_ = new QWidget(this);
    auto* runLayout = new QHBoxLayout(runPanel_);
    runLayout->setContentsMargins(0, 0, 0, 0);
    run_ = new QPushButton(QStringLiteral("実行(&R)"), runPanel_);
    run_->setMinimumWidth(110);
    runLayout->addWidget(run_);
    buttons->addWidget(runPanel_);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addWidget(close);
    root->addLayout(buttons);
    for (QPushButton* b : {manual, usb_, run_, close}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(30);
    }

    connect(toDrive_, &QRadioButton::toggled, this, [this] { directionChanged(); });
    connect(fromDrive_, &QRadioButton::toggled, this, [this] { directionChanged(); });
    connect(grid_, &QTableWidget::itemChanged, this, &TdatakanriF::driveTicked);
    connect(run_, &QPushButton::clicked, this, &TdatakanriF::RunClick);
    connect(manual, &QPushButton::clicked, this, &TdatakanriF::ManualClick);
    connect(usb_, &QPushButton::clicked, this, &TdatakanriF::UsbClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // updating_ is raised while items are built, so the itemChanged signals from filling the grid
    // are not taken as ticks.
    drives_ = RemovableDrives();
    updating_ = true;
    FillDriveGrid(grid_, drives_);
    updating_ = false;
    // The grid and Run stay hidden until a direction is chosen.
    grid_->setVisible(false);
    runPanel_->setVisible(false);
    toDrive_->setFocus();
}

void TdatakanriF::directionChanged() {
    const bool to = toDrive_->isChecked();
    // When neither button is checked, as at first, nothing is shown.
    if (!to && !fromDrive_->isChecked())
        return;
    arrow_->setText(to ? QStringLiteral("→") : QStringLiteral("←"));
    arrow_->setStyleSheet(to ? QStringLiteral("color: magenta;") : QStringLiteral("color: blue;"));
    direction_->setText(
        to ? QStringLiteral("別のパソコンにデータを移す場合\n"
                            "USBメモリーを移す前のパソコンにをさしてください。\n"
                            "実行するとUSBメモリーにコピーされます。\n"
                            "コピーが完了しましたら、USBメモリーを外して新しいパソコンに\n"
                            "USBメモリをさしてください")
           : QStringLiteral("前のパソコンのデータが入ったUSBメモリーが刺さっていますか\n"
                            "実行するとUSBメモリーからこのパソコンにデータをコピーします。\n"
                            "コピーが完了しましたら、データが無事にコピーしたか\n"
                            "元帳などで確認してください"));
    grid_->setVisible(true);
    // The ticks keep their meaning only for the direction they were made in.
    updating_ = true;
    for (int i = 0; i < grid_->rowCount(); ++i)
        grid_->item(i, 0)->setCheckState(Qt::Unchecked);
    updating_ = false;
    // Nothing is selected, and Run stays hidden until a drive is ticked again.
    selected_ = -1;
    runPanel_->setVisible(false);
}

void TdatakanriF::driveTicked(QTableWidgetItem* item) {
    // updating_ filters out changes made by code, including the unticking done below. Unticking a
    // drive leaves selected_ at -1, which hides Run.
    if (updating_ || item->column() != 0)
        return;
    const int row = item->row();
    selected_ = -1;
    updating_ = true;
    if (item->checkState() == Qt::Checked) {
        // Copying from a drive needs a transfer copy on it. A drive without one is unticked again
        // and the user is told why.
        if (fromDrive_->isChecked() && !HoldsTransferCopy(drives_.at(row))) {
            item->setCheckState(Qt::Unchecked);
            ctx_.prompter().message(NoTransferCopyText(), kCaption);
        } else {
            selected_ = row;
            // Ticking one row unticks all the others, so at most one drive is selected.
            for (int i = 0; i < grid_->rowCount(); ++i)
                if (i != row)
                    grid_->item(i, 0)->setCheckState(Qt::Unchecked);
            grid_->selectRow(row);
        }
    }
    updating_ = false;
    runPanel_->setVisible(selected_ >= 0);
}

void TdatakanriF::RunClick() {
    if (selected_ < 0) {
        ctx_.prompter().message(QStringLiteral("USBドライブリストをチェックしてください"),
                                kCaption);
        return;
    }
    // The drive is copied out before the copy starts. It is taken from drives_, the list made at
    // construction.
    const RemovableDrive drive = drives_.at(selected_);
    std::unique_ptr<QProgressDialog> progress(
        MakeCopyProgress(this, QStringLiteral("データをコピーしています…")));
    try {
        const bool done = toDrive_->isChecked() ? CopyToDrive(ctx_, drive, ProgressIn(*progress))
                                                : CopyFromDrive(ctx_, drive, ProgressIn(*progress));
        progress->close();
        // The dialog closes only when the copy returns true. A refused question returns false and
        // leaves the form open for another try.
        if (done)
            accept();
    } catch (const std::exception& e) {
        progress->close();
        // After an exception the form stays open, and the error is shown with the caption "エラー".
        ctx_.prompter().message(ErrorText(e), QStringLiteral("エラー"));
    }
}

void TdatakanriF::ManualClick() {
    // The manual is looked for through ctx_.path. If it is not an existing file, the user gets a
    // message and nothing is opened.
    const QString file = ctx_.path(kManual + QStringLiteral(".pdf"));
    if (!QFileInfo(file).isFile()) {
        ctx_.prompter().message(kManual + QStringLiteral(".pdfがダウンロードが出来ませんでした。"),
                                kCaption);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TdatakanriF::UsbClick() {
    // Before the corrected-copy form opens, it is handed the ticked drive's mount point, or an
    // empty string when no drive is ticked.
    ctx_.hand.HandOverText = selected_ >= 0 ? drives_.at(selected_).root : QString();
    OpenCorrectedCopy(this, ctx_);
}

void OpenDataTransfer(QWidget* parent, AppContext& ctx) {
    // The form runs modally, and its result is not used.
    TdatakanriF form(ctx, parent);
    form.exec();
}

} // namespace sora
