/*
 * Builds the maintenance form's backup page and ties its fields to the backup routines. The
 * constructor lays out the widgets and connects the handlers. activate loads the options from
 * ctx_.Seti and the stored backup folders once, then sets active_. The option handlers return
 * early until then, so filling the fields never writes settings back. The folder, name and backup
 * actions recompute root_ and refill the list from MinuteBackups. Each handler catches the
 * routines' exceptions and shows them through the prompter with ErrorText.
 */
#include "maintenance/forms/backup_page.h"

#include "books/core/context.h"
#include "books/core/sqlite_db.h"
#include "books/core/textfile.h"
#include "maintenance/forms/restore_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace sora {

// FileError and DbError are tried in that order and give their own message. Any other exception
// falls back to what(), read as UTF-8.
QString ErrorText(const std::exception& e) {
    if (const auto* f = dynamic_cast<const FileError*>(&e))
        return f->message();
    if (const auto* d = dynamic_cast<const DbError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

// The range 0..1000 lets ProgressIn show any byte total as per-mille. There is no cancel button.
// Auto close and reset are off, so reaching 1000 neither resets nor closes the dialog; ProgressIn
// hides it instead. With a 300 ms minimum duration, short copies never show it. The caller owns
// the returned dialog, and both callers hold it in a unique_ptr.
QProgressDialog* MakeCopyProgress(QWidget* parent, const QString& label) {
    auto* dialog = new QProgressDialog(label, QString(), 0, 1000, parent);
    dialog->setWindowTitle(QStringLiteral("コピー中"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setCancelButton(nullptr);
    dialog->setMinimumDuration(300);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumWidth(420);
    return dialog;
}

CopyProgress ProgressIn(QProgressDialog& dialog) {
    QProgressDialog* d = &dialog;
    return [d](qint64 done, qint64 total) {
        // Scales to per-mille in qint64 before narrowing: done 250 of total 4000 gives 62. A total
        // of 0 counts as finished (1000).
        const int value = total > 0 ? static_cast<int>(done * 1000 / total) : 1000;
        // setValue is skipped when the per-mille figure has not moved, so repeated calls within
        // one step cause no extra updates.
        if (value != d->value())
            d->setValue(value);
        // When done reaches total (and always when total is 0), the dialog is hidden and no events
        // are processed.
        if (done >= total) {
            d->hide(); // what follows (a message) is not shown under a finished bar
            return;
        }
        // Painting and timers keep running during the copy, but clicks and keys are held back, so
        // the form cannot be used mid-copy.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// clock_ stamps backups with the current time unless setClock replaces it.
BackupPage::BackupPage(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), clock_([] { return QDateTime::currentDateTime(); }) {
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(16);

    auto* left = new QVBoxLayout;
    auto* common = new QLabel(QStringLiteral("手動&ｵｰﾄﾊﾞｯｸｱｯﾌﾟ共通"), this);
    left->addWidget(common);
    auto* grid = new QGridLayout;
    auto* folderLabel = new QLabel(QStringLiteral("フォルダ(&F)"), this);
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("FolderEdit"));
    folder_->setReadOnly(true);
    folderLabel->setBuddy(folder_);
    browse_ = new QToolButton(this);
    browse_->setText(QStringLiteral("参照..."));
    browse_->setToolTip(QStringLiteral("バックアップ先のフォルダを選びます"));
    grid->addWidget(folderLabel, 0, 0);
    grid->addWidget(folder_, 0, 1);
    grid->addWidget(browse_, 0, 2);
    auto* nameLabel = new QLabel(QStringLiteral("バックアップフォルダ名(&N)"), this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("NameEdit"));
    name_->setToolTip(
        QStringLiteral("名前を変えて Enter を押すと、その名前のフォルダを作成します"));
    nameLabel->setBuddy(name_);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(name_, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    left->addLayout(grid);
    left->addSpacing(6);

    auto* listLabel = new QLabel(QStringLiteral("バックアップ履歴(&L)"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("BackupList"));
    listLabel->setBuddy(list_);
    left->addWidget(listLabel);
    left->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    backupButton_ = new QPushButton(QStringLiteral("バックアップ実行(&B)"), this);
    restoreButton_ = new QPushButton(QStringLiteral("リストア実行(&R)"), this);
    backupButton_->setMinimumHeight(32);
    restoreButton_->setMinimumHeight(32);
    buttons->addWidget(backupButton_);
    buttons->addWidget(restoreButton_);
    left->addLayout(buttons);
    root->addLayout(left, 5);

    auto* right = new QVBoxLayout;
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("MemoHyoji"));
    memo_->setReadOnly(true);
    memo_->setMinimumWidth(380);
    right->addWidget(memo_, 1);
    auto* historyLine = new QHBoxLayout;
    auto* historyLabel = new QLabel(QStringLiteral("バックアップ履歴数(&H)"), this);
    history_ = new QSpinBox(this);
    // The first value is the range minimum. activate later sets the stored value while active_ is
    // still false, so the spin box's handler does not save it.
    history_->setRange(kMinBackupHistory, kMaxBackupHistory);
    history_->setValue(kMinBackupHistory);
    historyLabel->setBuddy(history_);
    historyLine->addWidget(historyLabel);
    historyLine->addWidget(history_);
    historyLine->addStretch(1);
    right->addLayout(historyLine);
    auto* group = new QGroupBox(QStringLiteral("ｵｰﾄﾊﾞｯｸｱｯﾌﾟ設定"), this);
    auto* groupBox = new QVBoxLayout(group);
    auto_ = new QCheckBox(QStringLiteral("AutoBackUp"), group);
    perDay_ = new QCheckBox(QStringLiteral("1日単位にする"), group);
    groupBox->addWidget(auto_);
    groupBox->addWidget(perDay_);
    right->addWidget(group);
    root->addLayout(right, 4);

    connect(browse_, &QToolButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(
            this, QStringLiteral("バックアップ先のフォルダ"), folder_->text());
        if (!chosen.isEmpty())
            FolderChosen(chosen);
    });
    connect(name_, &QLineEdit::returnPressed, this, &BackupPage::NameEntered);
    connect(backupButton_, &QPushButton::clicked, this, &BackupPage::BackupClick);
    connect(restoreButton_, &QPushButton::clicked, this, &BackupPage::RestoreClick);
    connect(auto_, &QCheckBox::toggled, this, [this](bool on) {
        perDay_->setEnabled(on);
        // Before activation, a toggle only enables or disables perDay_. This keeps activate's
        // setChecked from storing the loaded value again.
        if (!active_)
            return;
        // When saving fails, the box keeps the user's state. The explanation is rebuilt from
        // ctx_.Seti after either outcome.
        try {
            SetAutoBackupOn(ctx_, on);
        } catch (const std::exception& e) {
            ctx_.prompter().message(ErrorText(e), QStringLiteral("確認"));
        }
        memo_->setPlainText(BackupExplanation(ctx_.Seti));
    });
    connect(perDay_, &QCheckBox::toggled, this, [this](bool on) {
        if (!active_)
            return;
        try {
            SetAutoBackupPerDay(ctx_, on);
        } catch (const std::exception& e) {
            ctx_.prompter().message(ErrorText(e), QStringLiteral("確認"));
        }
        memo_->setPlainText(BackupExplanation(ctx_.Seti));
    });
    connect(history_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!active_)
            return;
        try {
            SetBackupHistory(ctx_, value);
        } catch (const std::exception& e) {
            ctx_.prompter().message(ErrorText(e), QStringLiteral("確認"));
        }
        memo_->setPlainText(BackupExplanation(ctx_.Seti));
    });
    // The default opener shows the restore form; setRestoreOpener swaps it.
    restoreOpener_ = [this] { OpenRestoreForm(this, ctx_); };

    setTabOrder(folder_, browse_);
    setTabOrder(browse_, name_);
    setTabOrder(name_, list_);
    setTabOrder(list_, backupButton_);
    setTabOrder(backupButton_, restoreButton_);
    setTabOrder(restoreButton_, memo_);
    setTabOrder(memo_, history_);
    setTabOrder(history_, auto_);
    setTabOrder(auto_, perDay_);
}

// Only the first call does anything. If EnsureBackupFolders fails, the error is shown but the
// stored folders are still read and displayed.
void BackupPage::activate() {
    if (active_)
        return;
    auto_->setChecked(ctx_.Seti.AutoBackupOn);
    perDay_->setChecked(ctx_.Seti.AutoBackupPerDay);
    perDay_->setEnabled(ctx_.Seti.AutoBackupOn);
    history_->setValue(ctx_.Seti.BackupHistory);
    try {
        EnsureBackupFolders(ctx_);
    } catch (const std::exception& e) {
        ctx_.prompter().message(ErrorText(e), QStringLiteral("確認"));
    }
    const BackupFolders f = ReadBackupFolders(ctx_);
    memo_->setPlainText(BackupExplanation(ctx_.Seti));
    folder_->setText(QDir::toNativeSeparators(f.path1));
    name_->setText(f.path2);
    // root_ is the folder that the list and ManualBackup both work in. It is derived from the
    // folder pair.
    root_ = ManualBackupRoot(f);
    refillList();
    setEditable(ctx_.Seti.DataEditable);
    active_ = true;
}

void BackupPage::setEditable(bool editable) {
    backupButton_->setEnabled(editable);
    // Books read-only because of damaged files may be restored: that mends them.
    restoreButton_->setEnabled(editable || ctx_.books.readOnlyForDamageOnly());
}

// Each row shows BackupListText(name) and keeps the raw name under Qt::UserRole. The last row is
// selected; an empty list selects nothing.
void BackupPage::refillList() {
    list_->clear();
    for (const QString& name : MinuteBackups(root_, ctx_.Seti.DataSetName)) {
        auto* item = new QListWidgetItem(BackupListText(name), list_);
        item->setData(Qt::UserRole, name);
    }
    if (list_->count() > 0)
        list_->setCurrentRow(list_->count() - 1);
}

// A missing result from ChooseBackupFolder means nothing changed, so the fields and root_ stay as
// they were.
void BackupPage::FolderChosen(const QString& path) {
    if (!active_ || path.isEmpty())
        return;
    try {
        const std::optional<BackupFolders> f = ChooseBackupFolder(ctx_, path);
        if (!f)
            return;
        folder_->setText(QDir::toNativeSeparators(f->path1));
        name_->setText(f->path2);
        root_ = ManualBackupRoot(*f);
        refillList();
    } catch (const std::exception& e) {
        ctx_.prompter().message(ErrorText(e), QStringLiteral("確認"));
    }
}

void BackupPage::NameEntered() {
    if (!active_)
        return;
    // The field holds native separators for display, so they are turned back before use.
    const QString folder = QDir::fromNativeSeparators(folder_->text());
    try {
        if (CreateBackupSubFolder(ctx_, folder, name_->text().trimmed())) {
            root_ = ManualBackupRoot(ReadBackupFolders(ctx_));
            refillList();
            return;
        }
    } catch (const std::exception& e) {
        ctx_.prompter().message(ErrorText(e), QStringLiteral("確認"));
    }
    // When creation returns false or throws, the name field goes back to the stored name, so it
    // never shows a folder that was not created.
    name_->setText(ReadBackupFolders(ctx_).path2);
}

// The dialog lives until this method returns. beforeDoneMessage captures it by reference, which
// only holds while ManualBackup runs.
void BackupPage::BackupClick() {
    std::unique_ptr<QProgressDialog> progress(
        MakeCopyProgress(window(), QStringLiteral("バックアップしています…")));
    ManualBackupOptions options;
    options.progress = ProgressIn(*progress);
    // The bar is closed and the list and explanation are brought up to date before the completion
    // message. Restore is enabled because a backup now exists.
    options.beforeDoneMessage = [this, &progress] {
        progress->close();
        refillList();
        memo_->setPlainText(BackupDoneExplanation(QDir::fromNativeSeparators(folder_->text()),
                                                  name_->text(), ctx_.Seti.BackupHistory));
        restoreButton_->setEnabled(true);
    };
    try {
        ManualBackup(ctx_, root_, clock_(), options);
    } catch (const std::exception& e) {
        progress->close();
        // The list is refilled after a failure too, so it shows whatever backup folders exist on
        // disk.
        refillList();
        ctx_.prompter().message(ErrorText(e), QStringLiteral("確認"));
    }
}

void BackupPage::RestoreClick() {
    // This repeats the test from setEditable, because the slot can be called without the button.
    if (!ctx_.Seti.DataEditable && !ctx_.books.readOnlyForDamageOnly()) {
        ctx_.prompter().message(
            QStringLiteral("編集が出来ないようになっていますのでリストアが出来ません"),
            QStringLiteral("確認"));
        return;
    }
    if (restoreOpener_)
        restoreOpener_();
}

} // namespace sora
