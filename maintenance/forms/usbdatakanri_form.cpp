/*
 * Lists removable drives in a grid with a check column. Ticking a drive that holds a transfer copy
 * makes it the only ticked drive. After a 200 ms single-shot timer, its contents are copied into a
 * working folder under a progress window and the working panel appears, showing a tree of the data
 * sets, the dictionary folder and the settings file, next to the settings text. selected_ holds
 * the opened drive's row, or -1, and each drive action checks it first. updating_ blocks
 * driveTicked while the code changes check states itself. The settings text is read-only until
 * "訂正", and "登録" saves it and makes it read-only again. The tree's context action deletes an
 * entry, and the put-back button sends the corrected copy back, closing the dialog on success.
 */
#include "maintenance/forms/usbdatakanri_form.h"

#include "books/core/context.h"
#include "maintenance/forms/backup_page.h"
#include "maintenance/forms/datakanri_form.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace sora {

namespace {
const QString kCaption = QStringLiteral("確認");
}

TUsbdatakanriF::TUsbdatakanriF(AppContext& ctx, const QString& driveRoot, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), ctx_(ctx) {
    setObjectName(QStringLiteral("TUsbdatakanriF"));
    setWindowTitle(QStringLiteral("USBのデータ管理"));
    resize(820, 520);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(12);

    auto* left = new QVBoxLayout;
    grid_ = MakeDriveGrid(this);
    grid_->setMaximumWidth(230);
    left->addWidget(grid_, 1);
    auto* putBack =
        new QPushButton(QStringLiteral("修正したデータを\nソラマメ会計に戻す(&B)"), this);
    putBack->setMinimumHeight(44);
    left->addWidget(putBack);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    left->addWidget(close);
    root->addLayout(left);

    work_ = new QWidget(this);
    auto* workLayout = new QHBoxLayout(work_);
    workLayout->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(work_);
    tree_->setObjectName(QStringLiteral("WorkingFolders"));
    tree_->setHeaderLabel(kCorrectedFolder);
    // Right-clicking the tree shows the actions added to it, here only "削除".
    tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* remove = new QAction(QStringLiteral("削除(&D)"), tree_);
    tree_->addAction(remove);
    workLayout->addWidget(tree_, 2);
    auto* memoBox = new QGroupBox(QStringLiteral("KankyoSet.ini編集"), work_);
    auto* memoLayout = new QVBoxLayout(memoBox);
    memo_ = new QPlainTextEdit(memoBox);
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoLayout->addWidget(memo_, 1);
    auto* memoButtons = new QHBoxLayout;
    memoButtons->addStretch(1);
    edit_ = new QPushButton(QStringLiteral("訂正(&E)"), memoBox);
    save_ = new QPushButton(QStringLiteral("登録(&S)"), memoBox);
    memoButtons->addWidget(edit_);
    memoButtons->addWidget(save_);
    memoLayout->addLayout(memoButtons);
    workLayout->addWidget(memoBox, 3);
    root->addWidget(work_, 1);
    // Hidden until a drive's working copy is open.
    work_->setVisible(false);
    for (QPushButton* b : {putBack, close, edit_, save_})
        b->setAutoDefault(false);

    // A timer fires only inside an event loop, so the copy starts after the grid's change is
    // handled, or after exec has shown the dialog when started from the constructor.
    openTimer_ = new QTimer(this);
    openTimer_->setSingleShot(true);
    openTimer_->setInterval(200);
    connect(openTimer_, &QTimer::timeout, this, &TUsbdatakanriF::openSelectedDrive);
    connect(grid_, &QTableWidget::itemChanged, this, &TUsbdatakanriF::driveTicked);
    connect(edit_, &QPushButton::clicked, this, &TUsbdatakanriF::EditClick);
    connect(save_, &QPushButton::clicked, this, &TUsbdatakanriF::SaveClick);
    connect(remove, &QAction::triggered, this, &TUsbdatakanriF::DeleteClick);
    connect(putBack, &QPushButton::clicked, this, &TUsbdatakanriF::PutBackClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Only typing in edit mode turns on "登録". setPlainText in openSelectedDrive runs while the
    // memo is read-only, so it does not turn it on.
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        if (!memo_->isReadOnly())
            save_->setEnabled(true);
    });

    drives_ = RemovableDrives();
    // Keeps the itemChanged signals raised by filling the grid and ticking the handed-over drive
    // away from driveTicked.
    updating_ = true;
    FillDriveGrid(grid_, drives_);
    // An empty driveRoot matches no drive, so nothing is ticked and no copy opens.
    for (int i = 0; i < drives_.size(); ++i)
        if (!driveRoot.isEmpty() && drives_.at(i).root == driveRoot) {
            grid_->item(i, 0)->setCheckState(Qt::Checked);
            selected_ = i;
        }
    updating_ = false;
    if (selected_ >= 0)
        openTimer_->start();
}

void TUsbdatakanriF::driveTicked(QTableWidgetItem* item) {
    // Ignores changes made by the code itself and changes outside the check column.
    if (updating_ || item->column() != 0)
        return;
    const int row = item->row();
    updating_ = true;
    if (item->checkState() == Qt::Checked) {
        // A drive without a transfer copy is unticked again and explained. selected_ is unchanged,
        // so a drive that is already open stays open.
        if (!HoldsTransferCopy(drives_.at(row))) {
            item->setCheckState(Qt::Unchecked);
            ctx_.prompter().message(NoTransferCopyText(), kCaption);
        } else {
            selected_ = row;
            // Unticks every other row so that at most one drive is ticked; these changes come back
            // through itemChanged and stop at updating_.
            for (int i = 0; i < grid_->rowCount(); ++i)
                if (i != row)
                    grid_->item(i, 0)->setCheckState(Qt::Unchecked);
            openTimer_->start();
        }
    } else if (row == selected_) {
        // Only unticking the opened drive hides the panel.
        selected_ = -1;
        work_->setVisible(false);
    }
    updating_ = false;
}

void TUsbdatakanriF::openSelectedDrive() {
    // The timer may fire after the tick was removed.
    if (selected_ < 0)
        return;
    std::unique_ptr<QProgressDialog> progress(
        MakeCopyProgress(this, QStringLiteral("作業用のコピーを作っています…")));
    try {
        // workingFolder_ is replaced only on success; after an error it keeps its previous value.
        workingFolder_ = OpenWorkingCopy(drives_.at(selected_), ProgressIn(*progress));
        progress->close();
        fillTree();
        // Resets the editing state for the new copy before the text changes, so textChanged does
        // not turn on "登録".
        memo_->setReadOnly(true);
        memo_->setPlainText(ReadWorkingSettings(workingFolder_)
                                .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        save_->setEnabled(false);
        edit_->setEnabled(true);
        grid_->selectRow(selected_);
        work_->setVisible(true);
    } catch (const std::exception& e) {
        progress->close();
        ctx_.prompter().message(ErrorText(e), QStringLiteral("エラー"));
    }
}

void TUsbdatakanriF::fillTree() {
    tree_->clear();
    // Data sets hang under the data folder node. DeleteClick passes only an item's own text, so a
    // data set is sent by its bare name.
    auto* dat = new QTreeWidgetItem(tree_, {files::DatFolder});
    for (const QString& name : WorkingDataSets(workingFolder_))
        new QTreeWidgetItem(dat, {name});
    new QTreeWidgetItem(tree_, {files::DicFolder});
    new QTreeWidgetItem(tree_, {files::KankyoSet});
    tree_->expandAll();
}

void TUsbdatakanriF::EditClick() {
    memo_->setReadOnly(false);
    edit_->setEnabled(false);
    // "登録" stays off until the text actually changes.
    save_->setEnabled(false);
    memo_->setFocus();
}

void TUsbdatakanriF::SaveClick() {
    try {
        // On false the memo stays editable and no message comes from here.
        if (!SaveWorkingSettings(ctx_, workingFolder_, memo_->toPlainText()))
            return;
    } catch (const std::exception& e) {
        ctx_.prompter().message(ErrorText(e), QStringLiteral("エラー"));
        return;
    }
    memo_->setReadOnly(true);
    save_->setEnabled(false);
    edit_->setEnabled(true);
}

void TUsbdatakanriF::DeleteClick() {
    QTreeWidgetItem* item = tree_->currentItem();
    // Nothing happens without a current item or before a working copy has been opened.
    if (!item || workingFolder_.isEmpty())
        return;
    try {
        // The tree item is removed only when DeleteWorkingFolder reports true.
        if (DeleteWorkingFolder(ctx_, workingFolder_, item->text(0)))
            delete item;
    } catch (const std::exception& e) {
        ctx_.prompter().message(ErrorText(e), QStringLiteral("エラー"));
    }
}

void TUsbdatakanriF::PutBackClick() {
    if (selected_ < 0)
        return;
    std::unique_ptr<QProgressDialog> progress(
        MakeCopyProgress(this, QStringLiteral("データを戻しています…")));
    try {
        const bool done = PutCorrectedCopyBack(ctx_, drives_.at(selected_), ProgressIn(*progress));
        progress->close();
        if (done)
            accept();
    } catch (const std::exception& e) {
        progress->close();
        ctx_.prompter().message(ErrorText(e), QStringLiteral("エラー"));
    }
}

void OpenCorrectedCopy(QWidget* parent, AppContext& ctx) {
    // The hand-over text is used as the drive's mount point; when it is empty, no drive is ticked
    // at start.
    TUsbdatakanriF form(ctx, ctx.hand.HandOverText, parent);
    form.exec();
}

} // namespace sora
