/*
 * Builds the restore dialog: a combo box picks the manual or the automatic backup folder, a list
 * shows the backups found in that folder, and a button restores the chosen one. Both folder paths
 * are read once in the constructor. Changing the combo refills the list from the other folder.
 * Restoring joins the chosen item's stored file name to the folder and passes it to RestoreBackup
 * under a progress window. The dialog closes only when RestoreBackup returns true; an exception
 * becomes a message and the dialog stays open.
 */
#include "maintenance/forms/restore_form.h"

#include "books/core/context.h"
#include "maintenance/core/restore.h"
#include "maintenance/forms/backup_page.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace sora {

TRestoreF::TRestoreF(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), ctx_(ctx) {
    setObjectName(QStringLiteral("TRestoreF"));
    setWindowTitle(QStringLiteral("データのリストア"));
    resize(460, 420);
    // Both folders are looked up only here, so a change to the backup settings made while the form
    // is open is not seen until it is reopened.
    manual_ = ManualRestoreSource(ctx_);
    automatic_ = AutoRestoreSource(ctx_);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    auto* sourceLabel = new QLabel(QStringLiteral("リストア元データ(&S)"), this);
    source_ = new QComboBox(this);
    source_->addItems({QStringLiteral("手動バックアップ"), QStringLiteral("オートバックアップ")});
    sourceLabel->setBuddy(source_);
    auto* sourceLine = new QHBoxLayout;
    sourceLine->addWidget(sourceLabel);
    sourceLine->addWidget(source_, 1);
    root->addLayout(sourceLine);
    folderLabel_ = new QLabel(this);
    folderLabel_->setStyleSheet(QStringLiteral("color: #505860;"));
    folderLabel_->setWordWrap(true);
    root->addWidget(folderLabel_);
    auto* listLabel = new QLabel(QStringLiteral("バックアップ(&L)"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("RestoreList"));
    listLabel->setBuddy(list_);
    root->addWidget(listLabel);
    root->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    restore_ = new QPushButton(QStringLiteral("リストア(&R)"), this);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    restore_->setMinimumHeight(30);
    close->setMinimumHeight(30);
    buttons->addWidget(restore_);
    buttons->addWidget(close);
    root->addLayout(buttons);

    // addItems above has already set the index before this connection exists, so the constructor
    // fills the list itself further down.
    connect(source_, &QComboBox::currentIndexChanged, this, [this] { fillList(); });
    connect(restore_, &QPushButton::clicked, this, &TRestoreF::RestoreClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a row restores it, the same as pressing the button.
    connect(list_, &QListWidget::itemActivated, this, [this] { RestoreClick(); });
    restore_->setAutoDefault(false);
    close->setAutoDefault(false);
    fillList();
    list_->setFocus();
}

QString TRestoreF::sourceFolder() const {
    // Index 1 is "オートバックアップ" in the order given to addItems; any other index, including -1, gives
    // the manual folder.
    return source_->currentIndex() == 1 ? automatic_ : manual_;
}

void TRestoreF::fillList() {
    list_->clear();
    // The visible text comes from BackupListText, while Qt::UserRole keeps the bare file name that
    // RestoreClick joins to the folder.
    for (const QString& name : BackupsIn(sourceFolder())) {
        auto* item = new QListWidgetItem(BackupListText(name), list_);
        item->setData(Qt::UserRole, name);
    }
    // An empty path means no folder is set, and the label says so instead of staying blank.
    folderLabel_->setText(sourceFolder().isEmpty()
                              ? QStringLiteral("バックアップフォルダが設定されていません")
                              : QDir::toNativeSeparators(sourceFolder()));
    // Chooses the last row listed; with 3 backups, row 2 becomes current.
    if (list_->count() > 0)
        list_->setCurrentRow(list_->count() - 1);
    // With no backups the button is off, and RestoreClick still returns early when there is no
    // current item.
    restore_->setEnabled(list_->count() > 0);
}

void TRestoreF::RestoreClick() {
    const QListWidgetItem* item = list_->currentItem();
    if (!item)
        return; // nothing is restored without a chosen backup
    // For example, the folder "/b" and the stored name "x" give "/b/x".
    const QString backup = QDir(sourceFolder()).filePath(item->data(Qt::UserRole).toString());
    // The unique_ptr frees the progress window on every return path, including the early return in
    // the catch.
    std::unique_ptr<QProgressDialog> progress(
        MakeCopyProgress(this, QStringLiteral("リストアしています…")));
    bool done = false;
    try {
        done = RestoreBackup(ctx_, backup, ProgressIn(*progress));
    } catch (const std::exception& e) {
        progress->close();
        // The dialog stays open after an error, so another backup can be chosen.
        ctx_.prompter().message(ErrorText(e), QStringLiteral("確認"));
        return;
    }
    progress->close();
    if (done)
        accept();
}

void OpenRestoreForm(QWidget* parent, AppContext& ctx) {
    TRestoreF form(ctx, parent);
    form.exec();
}

} // namespace sora
