/*
 * Builds the contact dialog and runs its send off the window's thread. SendClick gathers the
 * fields into a ContactInput and lets ContactModel::prepare turn it into a job. BackgroundJob then
 * runs RunContactJob on a worker thread with cancelFlag_ and calls sendDone back on the window's
 * thread, where ContactModel::finish decides whether the dialog closes. The data list mirrors the
 * model's checks: every change goes to the model, and the list is redrawn from it. While a send
 * runs, closing the dialog only raises the cancel flag.
 */
#include "online/forms/mail_form.h"

#include "books/core/context.h"
#include "books/forms/toolbuttons.h"
#include "books/forms/windowstate.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sora {

namespace {
// The help topic that both the help button and F1 open.
constexpr int kHelpTopic = 10070;
// The object name, also used as the key under which the window's size and place are kept.
const QString kWindowName = QStringLiteral("TMailF");
} // namespace

BackgroundJob::~BackgroundJob() {
    if (thread_.joinable())
        thread_.join();
}

void BackgroundJob::start(std::function<void()> work, std::function<void()> done) {
    // Assigning to a joinable std::thread would terminate the program, so an earlier worker that
    // has finished is joined first.
    if (thread_.joinable())
        thread_.join();
    running_ = true;
    thread_ = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        // The result step is queued to this object's thread; the worker has nothing left to do
        // after posting it, so the join there returns as soon as the thread ends.
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done)] {
                if (thread_.joinable())
                    thread_.join();
                // running_ is cleared before done runs, so if done closes the window, that close
                // is not mistaken for a close during a send.
                running_ = false;
                done();
            },
            Qt::QueuedConnection);
    });
}

TMailF::TMailF(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), ctx_(ctx), model_(ctx) {
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("開発元に問い合わせ"));
    resize(900, 560);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 4, 12, 12);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(QStringLiteral("終了(&X)"), this, &QDialog::reject);
    root->setMenuBar(menu);

    auto* body = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    const auto caption = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    name_ = new QLineEdit(model_.settings().name, this);
    mail_ = new QLineEdit(model_.settings().mail, this);
    mail_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhLatinOnly);
    subject_ = new QLineEdit(this);
    system_ = new QComboBox(this);
    system_->addItems(ContactSystems());
    system_->setCurrentIndex(model_.settings().system);
    text_ = new QPlainTextEdit(this);
    text_->setTabChangesFocus(true);
    grid->addWidget(caption(QStringLiteral("名前(&N)"), name_), 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(caption(QStringLiteral("E_Mail(&M)"), mail_), 1, 0);
    grid->addWidget(mail_, 1, 1);
    grid->addWidget(caption(QStringLiteral("ＯＳ種別(&O)"), system_), 2, 0);
    grid->addWidget(system_, 2, 1, Qt::AlignLeft);
    grid->addWidget(caption(QStringLiteral("件名(&S)"), subject_), 3, 0);
    grid->addWidget(subject_, 3, 1);
    auto* textCaption = caption(QStringLiteral("本文(&T)"), text_);
    textCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(textCaption, 4, 0);
    grid->addWidget(text_, 4, 1);
    grid->setRowStretch(4, 1);
    body->addLayout(grid, 3);

    // the note stands right of the data list: it points to "the list on the left"
    auto* side = new QVBoxLayout;
    data_ = new QListWidget(this);
    data_->setMinimumWidth(150);
    auto* dataCaption = new QLabel(QStringLiteral("データ(&D)"), this);
    dataCaption->setBuddy(data_);
    side->addWidget(dataCaption);
    // Rows follow the model's checks by index: row i stands for checks().text(i).
    for (int i = 0; i < model_.checks().size(); ++i) {
        auto* item = new QListWidgetItem(model_.checks().text(i), data_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    showChecks();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(data_, 1);
    auto* note =
        new QLabel(QStringLiteral("データを添付して送る場合は\n左のデータリストのデータに\n"
                                  "チェックをしてください。"),
                   this);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    listRow->addWidget(note);
    side->addLayout(listRow, 1);
    body->addLayout(side, 2);
    root->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    status_ = new QLabel(this);
    buttons->addWidget(status_, 1);
    send_ = new QPushButton(QStringLiteral("送信"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    for (QPushButton* b : {send_, cancel_}) {
        b->setMinimumSize(110, 32);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    cancel_->setEnabled(false);
    buttons->addWidget(MakeHelpButton(this, this, kHelpTopic));
    root->addLayout(buttons);

    connect(send_, &QPushButton::clicked, this, &TMailF::SendClick);
    connect(cancel_, &QPushButton::clicked, this, &TMailF::CancelClick);
    connect(data_, &QListWidget::itemChanged, this, &TMailF::dataItemChanged);
    setTabOrder(name_, mail_);
    setTabOrder(mail_, system_);
    setTabOrder(system_, subject_);
    setTabOrder(subject_, text_);
    setTabOrder(text_, data_);
    setTabOrder(data_, send_);
    WindowState(ctx_.appDir()).restore(this, kWindowName);
    (name_->text().isEmpty() ? name_ : subject_)->setFocus();
}

TMailF::~TMailF() {
    cancelFlag_ = true; // the job's destructor waits for the worker to stop
}

void TMailF::showChecks() {
    // Blocks itemChanged so that redrawing the states does not call dataItemChanged again.
    const QSignalBlocker block(data_);
    for (int i = 0; i < data_->count(); ++i)
        data_->item(i)->setCheckState(model_.checks().checked(i) ? Qt::Checked : Qt::Unchecked);
}

void TMailF::dataItemChanged(QListWidgetItem* item) {
    const int i = data_->row(item);
    // The model is toggled only when the row's state differs from it; the whole list is then
    // redrawn from the model, which also undoes any state the model did not take.
    if ((item->checkState() == Qt::Checked) != model_.checks().checked(i))
        model_.checks().click(i);
    showChecks();
}

void TMailF::SendClick() {
    if (sending())
        return;
    ContactInput in;
    in.name = name_->text();
    in.mail = mail_->text();
    in.system = system_->currentIndex();
    in.subject = subject_->text();
    in.text = text_->toPlainText();
    std::optional<ContactJob> job;
    try {
        // prepare may throw, and its message is then shown; or it may give nothing, in which case
        // nothing is sent and the form stays as it is.
        job = model_.prepare(in);
    } catch (const std::exception& e) {
        ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
        return;
    }
    if (!job)
        return;
    text_->setPlainText(job->fieldText);
    // The flag is cleared for this send, since an earlier cancel may have left it raised.
    cancelFlag_ = false;
    send_->setEnabled(false);
    cancel_->setEnabled(true);
    status_->setText(QStringLiteral("送信中です…"));
    // Shared between the worker, which fills it, and the result step, which reads it after the
    // worker has ended.
    auto outcome = std::make_shared<ContactOutcome>();
    job_.start([job = *job, outcome, this] { *outcome = RunContactJob(job, &cancelFlag_); },
               [this, outcome] { sendDone(*outcome); });
}

void TMailF::sendDone(const ContactOutcome& outcome) {
    cancel_->setEnabled(false);
    send_->setEnabled(true);
    status_->clear();
    bool sent = false;
    try {
        // finish may throw; its message is then shown and the dialog stays open. Only a true
        // result closes the dialog.
        sent = model_.finish(outcome);
    } catch (const std::exception& e) {
        ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
    }
    if (sent)
        accept();
}

void TMailF::CancelClick() {
    if (sending()) {
        cancelFlag_ = true;
        status_->setText(QStringLiteral("送信を中止しています…"));
    }
}

void TMailF::done(int result) {
    // Esc and the close box stop a running send; the window stays until it has ended
    if (sending()) {
        CancelClick();
        return;
    }
    WindowState(ctx_).save(this, kWindowName);
    QDialog::done(result);
}

void TMailF::keyPressEvent(QKeyEvent* event) {
    if (OpenHelpOnF1(this, event, kHelpTopic))
        return;
    QDialog::keyPressEvent(event);
}

void OpenContactForm(QWidget* parent, AppContext& ctx) {
    try {
        // Errors thrown while building the form or while it runs are shown as a message and do not
        // leave this function.
        TMailF form(ctx, parent);
        form.exec();
    } catch (const std::exception& e) {
        ctx.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
    }
}

} // namespace sora
