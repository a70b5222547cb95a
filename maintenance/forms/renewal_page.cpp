/*
 * Drives the year-end renewal and its cancel from the maintenance form. The page shows the renewal
 * memo, the current data set name and a proposed new name. RunClick validates through
 * PrepareRenewal, then runs CarryOutRenewal on a worker thread while a modal progress window that
 * cannot be closed reports its steps. CancelClick opens a dialog that shows the settings file and
 * the year folders and calls CancelRenewal. After each attempt the page refreshes, and success is
 * announced through renewed or renewalCancelled.
 */
#include "maintenance/forms/renewal_page.h"

#include "books/core/books.h"
#include "books/core/context.h"
#include "books/core/fileops.h"
#include "books/core/textfile.h"
#include "maintenance/core/renewal.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace sora {

namespace {

// Makes a read-only line edit whose base colour is the window colour, so it looks different from
// an editable field.
QLineEdit* makeReadOnly(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    e->setPalette(pal);
    return e;
}

QPlainTextEdit* makeMemo(QWidget* parent, const QString& name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves the focus on instead of being typed into the memo.
    m->setTabChangesFocus(true);
    return m;
}

// Memo texts are kept with CR LF; the view shows lines.
QString shownText(QString text) {
    // For example, "a\r\nb" becomes "a\nb".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The window shown while the renewal works: a caption, what is being done and a bar. It cannot
// be closed until the work has ended.
class ProgressWindow : public QDialog {
public:
    explicit ProgressWindow(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("RenewalProgress"));
        setWindowTitle(QStringLiteral("年次更新"));
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        // With no close button, and with reject and closeEvent guarded below, the user cannot
        // dismiss the window before finish.
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        setModal(true);
        what_ = new QLabel(QStringLiteral("年次更新を実行しています"), this);
        bar_ = new QProgressBar(this);
        bar_->setRange(0, 100);
        bar_->setMinimumWidth(360);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 16, 20, 16);
        layout->addWidget(what_);
        layout->addWidget(bar_);
    }
    void showStep(int percent, const QString& what) {
        bar_->setValue(percent);
        what_->setText(what);
    }
    void finish() {
        // finished_ is set first, so from here on the guards in reject and closeEvent let the
        // window close.
        finished_ = true;
        accept();
    }
    // Esc calls reject, which does nothing until finish has run.
    void reject() override {
        if (finished_)
            QDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        if (!finished_)
            e->ignore();
    }

private:
    QLabel* what_ = nullptr;
    QProgressBar* bar_ = nullptr;
    bool finished_ = false;
};

const QStringList& cancelInstructions() {
    // Built once on first use. The dialog joins the lines with newlines, and the empty strings
    // become blank lines.
    static const QStringList lines{
        QStringLiteral("年度更新をやり直すには新しく出来た"),
        QStringLiteral("年度のフォルダをなくして"),
        QStringLiteral("Kankyoset.iniの内容を変更する必要があります。"),
        QString(),
        QStringLiteral("年度更新をキャンセルの実行を実行すると"),
        QStringLiteral("この上記の処理を自動で処理してくれます。"),
        QString(),
        QStringLiteral("処理後は設定を有効にするためソラマメ会計を"),
        QStringLiteral("終了しますので手動でソラマメ会計を"),
        QStringLiteral("起動してください。"),
        QString(),
        QStringLiteral("年度が年度更新をする前に戻っていれば"),
        QStringLiteral("正常に処理されています。"),
        QStringLiteral("編集後年度更新を実行してください。"),
    };
    return lines;
}

} // namespace

RenewalPage::RenewalPage(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), today_(QDate::currentDate()) {
    setObjectName(QStringLiteral("RenewalPage"));

    memo_ = makeMemo(this, QStringLiteral("RenewalMemo"));
    currentName_ = makeReadOnly(this, QStringLiteral("CurrentDataName"));
    newName_ = new QLineEdit(this);
    newName_->setObjectName(QStringLiteral("NewDataName"));
    newName_->setMaxLength(60);
    run_ = new QPushButton(QStringLiteral("年次更新の実行"), this);
    run_->setObjectName(QStringLiteral("RunButton"));
    cancel_ = new QPushButton(QStringLiteral("年次更新の取り消し"), this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    for (QPushButton* b : {run_, cancel_}) {
        b->setAutoDefault(false);
        b->setMinimumSize(170, 34);
    }

    auto* names = new QGroupBox(QStringLiteral("データ名"), this);
    auto* grid = new QGridLayout(names);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    auto* currentLabel = new QLabel(QStringLiteral("現在のデータ名"), names);
    auto* newLabel = new QLabel(QStringLiteral("更新後のデータ名"), names);
    currentLabel->setBuddy(currentName_);
    newLabel->setBuddy(newName_);
    grid->addWidget(currentLabel, 0, 0);
    grid->addWidget(currentName_, 0, 1);
    grid->addWidget(newLabel, 1, 0);
    grid->addWidget(newName_, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* note = new QLabel(QStringLiteral("更新後のデータは dat フォルダの中に、このデータ名の"
                                           "フォルダで作成されます。\n"
                                           "現在のデータはそのまま残り、データ選択で"
                                           "閲覧できます。"),
                            names);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #555;"));
    grid->addWidget(note, 2, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(run_);
    buttons->addSpacing(8);
    buttons->addWidget(cancel_);
    buttons->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(names);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addLayout(buttons);
    right->addLayout(buttonRow);
    right->addStretch();

    // The page keeps its natural size at the top left of the maintenance form.
    memo_->setFixedSize(430, 210);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(memo_, 0, Qt::AlignTop);
    auto* rightBox = new QWidget(this);
    rightBox->setLayout(right);
    rightBox->setMaximumWidth(520);
    right->setContentsMargins(0, 0, 0, 0);
    top->addWidget(rightBox, 1, Qt::AlignTop);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(top);
    layout->addStretch();

    setTabOrder(newName_, run_);
    setTabOrder(run_, cancel_);
    setTabOrder(cancel_, memo_);

    connect(run_, &QPushButton::clicked, this, &RenewalPage::RunClick);
    connect(cancel_, &QPushButton::clicked, this, &RenewalPage::CancelClick);
    // The page starts editable only when the settings allow changes and the books are not
    // read-only. The form later overrides this through setEditable.
    setEditable(ctx_.Seti.DataEditable && !ctx_.books.isReadOnly());
}

void RenewalPage::setToday(const QDate& today) {
    today_ = today;
    // Clearing proposedFor_ makes refresh propose a fresh name for the new date.
    proposedFor_.clear();
    refresh();
}

void RenewalPage::setEditable(bool editable) {
    editable_ = editable;
    refresh();
}

void RenewalPage::refresh() {
    const Seti_r& s = ctx_.Seti;
    memo_->setPlainText(shownText(RenewalMemoText(s)));
    currentName_->setText(s.DataSetName);
    // The proposed name is rewritten only when the data set differs from the one it was proposed
    // for, or when nothing has been proposed yet. This way a name the user typed survives the
    // refreshes from showEvent and setEditable.
    if (proposedFor_ != s.DataSetName || proposedFor_.isNull()) {
        // A null set name is stored as a non-null empty string. Qt compares that equal to the null
        // name, and its isNull is false, so the next refresh keeps the text instead of proposing
        // again.
        proposedFor_ = s.DataSetName.isNull() ? QStringLiteral("") : s.DataSetName;
        newName_->setText(ProposedRenewalName(s.DataSetName, today_));
    }
    newName_->setReadOnly(!editable_);
    // A name that cannot be changed looks like the other read-only field.
    QPalette pal = newName_->palette();
    // The colour comes from the page's palette, not newName_'s, so the field reverts correctly
    // when editing is allowed again.
    pal.setColor(QPalette::Base,
                 editable_ ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
    newName_->setPalette(pal);
    run_->setEnabled(editable_);
    // Period 1 never offers the cancel, whatever RenewalCancelOffered returns.
    cancel_->setVisible(RenewalCancelOffered(s, today_) && s.CurrentPeriod > 1);
    cancel_->setEnabled(editable_);
}

void RenewalPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void RenewalPage::RunClick() {
    if (!editable_)
        return;
    std::optional<RenewalPlan> plan;
    try {
        plan = PrepareRenewal(ctx_, newName_->text(), today_);
    } catch (const std::exception& e) {
        ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
        return;
    }
    // A thrown error is reported above and stops the method; an empty plan stops here without a
    // message.
    if (!plan)
        return;

    // The copy and the carry-forward run off the window's thread; the modal progress window
    // keeps the user away from the books until they are done.
    ProgressWindow progress(this);
    QString error;
    // The plan is copied into the thread's lambda. ctx, error and progress are captured by
    // reference and stay valid because this function waits for the thread before returning.
    const RenewalPlan work = *plan;
    AppContext& ctx = ctx_;
    std::unique_ptr<QThread> thread(QThread::create([&ctx, &error, &progress, work] {
        try {
            CarryOutRenewal(ctx, work, [&progress](int percent, const QString& what) {
                // The callback runs on the worker thread, so each step is posted, queued, to the
                // progress window and applied on that window's thread. percent and what are
                // captured by value because the call happens later.
                QMetaObject::invokeMethod(
                    &progress, [&progress, percent, what] { progress.showStep(percent, what); },
                    Qt::QueuedConnection);
            });
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            // Reports a non-standard exception too.
            error = QStringLiteral("年次更新を完了できませんでした");
        }
    }));
    // The thread's end finishes the progress window, which ends progress.exec below.
    connect(thread.get(), &QThread::finished, &progress, [&progress] { progress.finish(); });
    thread->start();
    progress.exec();
    // wait makes sure the worker has returned before error is read and before the captured locals
    // go out of scope. The unique_ptr then deletes the thread.
    thread->wait();

    // Clearing proposedFor_ makes the refresh propose a name for the data set now open.
    proposedFor_.clear();
    refresh();
    if (!error.isEmpty()) {
        ctx_.prompter().message(
            error +
                QStringLiteral("\r\n\r\n年次更新は行われていません。データと設定は元のままです。"),
            QStringLiteral("エラー"));
        return;
    }
    ctx_.prompter().message(RenewalDoneMessage(work), QStringLiteral("更新確認"));
    // The maintenance form closes on this signal.
    Q_EMIT renewed();
}

void RenewalPage::CancelClick() {
    RenewalCancelDialog dialog(ctx_, today_, this);
    dialog.exec();
    // The page refreshes however the dialog ended; only a completed cancel is announced.
    proposedFor_.clear();
    refresh();
    if (dialog.cancelDone())
        Q_EMIT renewalCancelled();
}

RenewalCancelDialog::RenewalCancelDialog(AppContext& ctx, const QDate& today, QWidget* parent)
    : QDialog(parent), ctx_(ctx), today_(today) {
    setObjectName(QStringLiteral("nendokousin_cancelF"));
    setWindowTitle(QStringLiteral("年度更新のキャンセル"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    settings_ = makeMemo(this, QStringLiteral("SettingsMemo"));
    folders_ = new QListWidget(this);
    folders_->setObjectName(QStringLiteral("FolderList"));
    instructions_ = makeMemo(this, QStringLiteral("Instructions"));
    instructions_->setPlainText(cancelInstructions().join(QLatin1Char('\n')));
    instructions_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    run_ = new QPushButton(QStringLiteral("年次更新をキャンセルの実行"), this);
    run_->setObjectName(QStringLiteral("RunButton"));
    run_->setAutoDefault(false);
    run_->setMinimumSize(240, 34);

    auto* settingsLabel = new QLabel(QStringLiteral("Kankyoset.iniの内容"), this);
    settingsLabel->setBuddy(settings_);
    auto* foldersLabel = new QLabel(QStringLiteral("各年度一覧"), this);
    foldersLabel->setBuddy(folders_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(settingsLabel, 0, 0);
    grid->addWidget(foldersLabel, 0, 1);
    grid->addWidget(settings_, 1, 0, 2, 1);
    grid->addWidget(folders_, 1, 1);
    grid->addWidget(instructions_, 2, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(2, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addLayout(grid, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(run_);
    layout->addLayout(row);
    resize(760, 560);

    connect(run_, &QPushButton::clicked, this, &RenewalCancelDialog::RunClick);
    showFiles();
}

void RenewalCancelDialog::showFiles() {
    settings_->setPlainText(ReadText(ctx_.path(files::KankyoSet)));
    folders_->clear();
    const QString dat = ctx_.path(files::DatFolder);
    // Lists each entry of the dat folder that is a directory without a dot in its name, in
    // brackets: a folder "abc" appears as "[abc]".
    for (const QString& name : ListFolder(dat))
        if (QFileInfo(QDir(dat).filePath(name)).isDir() && !name.contains(QLatin1Char('.')))
            folders_->addItem(QLatin1Char('[') + name + QLatin1Char(']'));
}

void RenewalCancelDialog::RunClick() {
    bool done = false;
    try {
        // An exception leaves done false after its message, so the dialog stays open.
        done = CancelRenewal(ctx_, today_);
    } catch (const std::exception& e) {
        ctx_.prompter().message(
            QString::fromUtf8(e.what()) +
                QStringLiteral("\r\n\r\n年次更新の取り消しは行われていません。データと設定は元の"
                               "ままです。"),
            QStringLiteral("エラー"));
    }
    // The view is reloaded on every outcome so it shows the files as they now stand.
    showFiles();
    if (!done)
        return;
    // done_ is set before accept so that cancelDone reports true to CancelClick.
    done_ = true;
    accept();
}

} // namespace sora
