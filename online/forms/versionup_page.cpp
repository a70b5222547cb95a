/*
 * Builds the version-up page: a button that runs the version check, a box mirroring CkSet.ini's
 * AutoVerUp key, and a read-only explanation. The box is read from the file once, at construction,
 * and written back on each click by the user. A failed write restores the box and emits nothing.
 */
#include "online/forms/versionup_page.h"

#include "books/core/context.h"
#include "books/core/ini.h"
#include "books/core/textfile.h"
#include "online/forms/versionup_run.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sora {

namespace {

const QString kSection = QStringLiteral("VerUp設定");
const QString kKey = QStringLiteral("AutoVerUp");

} // namespace

// A missing key reads as "1", so the check is on by default. Any stored value other than "1"
// counts as off.
bool AutoVersionUpOn(const AppContext& ctx) {
    return ReadIni(ctx.path(files::CkSet), kSection, kKey, QStringLiteral("1")) ==
           QLatin1String("1");
}

QStringList VersionUpPage::ExplanationLines() {
    return {QStringLiteral("バージョンアップボタンをクリックすると"),
            QString(),
            QStringLiteral("①プログラムのバージョンを比較し,新しい場合はバ"),
            QStringLiteral("ージョンアップの確認が表示"),
            QString(),
            QStringLiteral("②新しいプログラムを自動でダウンロードします "),
            QStringLiteral("※インターネットに接続できない場合は,この機能"),
            QStringLiteral("は動作しません")};
}

VersionUpPage::VersionUpPage(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("VersionUpPage"));
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    button_ = new QPushButton(QStringLiteral("バージョンアップ(&V)"), this);
    button_->setObjectName(QStringLiteral("SpeedButton1"));
    button_->setMinimumSize(200, 48);
    autoBox_ = new QCheckBox(QStringLiteral("オートバージョンアップ(&A)"), this);
    autoBox_->setObjectName(QStringLiteral("AutoVerUp"));
    autoBox_->setChecked(AutoVersionUpOn(ctx_));
    left->addWidget(button_);
    left->addSpacing(12);
    left->addWidget(autoBox_);
    left->addStretch(1);
    root->addLayout(left);

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    // One line of the box per entry, with the empty entries giving blank lines.
    memo_->setPlainText(ExplanationLines().join(QLatin1Char('\n')));
    memo_->setMinimumWidth(380);
    root->addWidget(memo_, 1);

    connect(button_, &QPushButton::clicked, this, &VersionUpPage::SpeedButton1Click);
    // `clicked` fires only on a user's click, so the setChecked calls at construction and after a
    // failed write never write the file.
    connect(autoBox_, &QCheckBox::clicked, this, &VersionUpPage::autoBoxClicked);
    setTabOrder(button_, autoBox_);
    setTabOrder(autoBox_, memo_);
}

void VersionUpPage::SpeedButton1Click() {
    // Disabled while the check runs, so a second click cannot start another. It is enabled again
    // after both a normal return and a std::exception.
    button_->setEnabled(false);
    try {
        VersionUpCon(this, ctx_);
    } catch (const std::exception& e) {
        ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
    }
    button_->setEnabled(true);
}

void VersionUpPage::autoBoxClicked(bool ticked) {
    try {
        WriteIni(ctx_.path(files::CkSet), kSection, kKey,
                 ticked ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const FileError& e) {
        ctx_.prompter().message(e.message(), QStringLiteral("エラー"));
        // Puts the box back to the state still stored. setChecked does not emit clicked, so this
        // does not write again.
        autoBox_->setChecked(!ticked);
        return;
    }
    // Emitted only after the file holds the new state.
    Q_EMIT autoVersionUpChanged(ticked);
}

} // namespace sora
