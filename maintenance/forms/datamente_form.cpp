/*
 * Builds a two-page modal dialog for checking and repairing the data set's tables. The first page
 * runs CheckTables over the books and lists its lines, followed by the report lines of any repairs
 * it made. The second page lists the table files of the data set directory with check boxes. The
 * repair button is enabled only while one of them is ticked, and RepairTable runs on the base name
 * of each ticked file. Both actions show a wait cursor, let the window repaint between steps and
 * report a thrown error through the prompter.
 */
#include "maintenance/forms/datamente_form.h"

#include "books/core/books.h"
#include "books/core/context.h"
#include "maintenance/core/repair.h"
#include "maintenance/forms/backup_page.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sora {

namespace {

// Caption of the message shown after a successful forced repair.
const QString kCaption = QStringLiteral("確認");

// Makes the pale boxed note at the top of each page.
QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(false); // the lines are broken where they should be
    label->setStyleSheet(QStringLiteral("QLabel { background: #fffbe8; border: 1px solid #d8cfa0; "
                                        "padding: 8px; }"));
    return label;
}

} // namespace

TdatamenteF::TdatamenteF(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), ctx_(ctx) {
    setObjectName(QStringLiteral("TdatamenteF"));
    setWindowTitle(QStringLiteral("データメンテナンス"));
    resize(620, 420);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    pages_ = new QTabWidget(this);
    root->addWidget(pages_, 1);

    // データチェック
    auto* checkPage = new QWidget(pages_);
    auto* checkLayout = new QHBoxLayout(checkPage);
    auto* left = new QVBoxLayout;
    left->addWidget(note(QStringLiteral("データをベリファイ(データ不整合チェック)して\n"
                                        "異常があるときは修復します。\n"
                                        "結果は横のリストに表示されます。"),
                         checkPage));
    check_ = new QPushButton(QStringLiteral("データチェック(&C)"), checkPage);
    check_->setMinimumHeight(32);
    left->addWidget(check_);
    left->addStretch(1);
    checkLayout->addLayout(left, 1);
    results_ = new QListWidget(checkPage);
    results_->setObjectName(QStringLiteral("CheckResults"));
    checkLayout->addWidget(results_, 1);
    pages_->addTab(checkPage, QStringLiteral("データチェック"));

    // データ修復
    auto* repairPage = new QWidget(pages_);
    auto* grid = new QGridLayout(repairPage);
    grid->addWidget(note(QStringLiteral("強制修復\n修復するデータにチェックを入れて\n"
                                        "修復ボタンをクリックしてください"),
                         repairPage),
                    0, 0);
    files_ = new QListWidget(repairPage);
    files_->setObjectName(QStringLiteral("TableFiles"));
    grid->addWidget(files_, 0, 1, 3, 1);
    description_ = new QLabel(repairPage);
    description_->setObjectName(QStringLiteral("TableDescription"));
    description_->setStyleSheet(QStringLiteral("color: #1b4f8a; font-weight: bold;"));
    grid->addWidget(description_, 1, 0);
    repair_ = new QPushButton(QStringLiteral("修復(&R)"), repairPage);
    repair_->setMinimumHeight(32);
    grid->addWidget(repair_, 2, 0, Qt::AlignTop);
    report_ = new QPlainTextEdit(repairPage);
    report_->setReadOnly(true);
    report_->setPlaceholderText(QStringLiteral("修復の結果がここに表示されます"));
    report_->setMaximumHeight(110);
    grid->addWidget(report_, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    pages_->addTab(repairPage, QStringLiteral("データ修復"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setAutoDefault(false);
    buttons->addWidget(close);
    root->addLayout(buttons);

    check_->setAutoDefault(false);
    repair_->setAutoDefault(false);
    connect(check_, &QPushButton::clicked, this, &TdatamenteF::CheckClick);
    connect(repair_, &QPushButton::clicked, this, &TdatamenteF::RepairClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Shows the selected file's description. The row is -1 after the list is cleared, which
    // empties the label.
    connect(files_, &QListWidget::currentRowChanged, this, [this](int row) {
        description_->setText(row < 0 ? QString()
                                      : TableFileDescription(files_->item(row)->text()));
    });
    // Ticking or unticking a file re-evaluates the repair button. So does each tick set while the
    // list is filled.
    connect(files_, &QListWidget::itemChanged, this, [this] { updateRepairButton(); });
    fillFiles();
    check_->setFocus();
}

// Rebuilds the file list from the data set directory with every item unticked. It selects the
// first item so its description shows, then disables the repair button because nothing is ticked.
void TdatamenteF::fillFiles() {
    files_->clear();
    for (const QString& name : TableFilesOf(ctx_.books.datasetDir())) {
        auto* item = new QListWidgetItem(name, files_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (files_->count() > 0)
        files_->setCurrentRow(0);
    updateRepairButton();
}

void TdatamenteF::updateRepairButton() {
    bool any = false;
    for (int i = 0; i < files_->count(); ++i)
        any = any || files_->item(i)->checkState() == Qt::Checked;
    repair_->setEnabled(any);
}

void TdatamenteF::CheckClick() {
    results_->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        QVector<RepairResult> repairs;
        // Processes only repaint events. ExcludeUserInputEvents lets the list and the cursor
        // redraw while CheckTables works but keeps clicks and keys queued, so the buttons cannot
        // start a second run inside this one.
        const QStringList lines = CheckTables(ctx_, &repairs, [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        results_->addItems(lines);
        for (const RepairResult& r : repairs)
            results_->addItems(r.reportLines());
    } catch (const std::exception& e) {
        // The override cursor is restored before the error box so the box does not show the wait
        // cursor. Each path restores exactly once, matching the single set.
        QApplication::restoreOverrideCursor();
        ctx_.prompter().message(ErrorText(e), QStringLiteral("エラー"));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TdatamenteF::RepairClick() {
    QStringList ticked;
    for (int i = 0; i < files_->count(); ++i)
        if (files_->item(i)->checkState() == Qt::Checked)
            ticked << files_->item(i)->text().section(QLatin1Char('.'), 0, 0);
    // When nothing is ticked, or RepairAllowed refuses, the method ends here before the cursor
    // changes.
    if (ticked.isEmpty() || !RepairAllowed(ctx_))
        return;
    QStringList lines;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        for (const QString& table : ticked) {
            lines << RepairTable(ctx_, table).reportLines();
            // The report is rewritten after each table so the lines so far stay visible. On an
            // error, the catch shows those same partial lines before the message.
            report_->setPlainText(lines.join(QLatin1Char('\n')));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        report_->setPlainText(lines.join(QLatin1Char('\n')));
        ctx_.prompter().message(ErrorText(e), QStringLiteral("エラー"));
        // The list is refilled on both outcomes, which clears every tick and disables the repair
        // button again.
        fillFiles();
        return;
    }
    QApplication::restoreOverrideCursor();
    fillFiles();
    ctx_.prompter().message(QStringLiteral("チェックのあるデータを修復しました。"), kCaption);
}

void OpenDataMaintenance(QWidget* parent, AppContext& ctx) {
    // The dialog lives on the stack, and exec blocks until it closes.
    TdatamenteF form(ctx, parent);
    form.exec();
}

} // namespace sora
