/*
 * Shows one list item per fiscal period, taken from PeriodItems, and ticks the current one.
 * Clicking an item, or pressing Space or Enter on it, calls ChoosePeriod, which asks SelectPeriod
 * to switch the books. The ticks are re-read from ctx_.Seti.CurrentPeriod after every attempt, so
 * they show the period actually in use. periodChosen is emitted only after a successful switch.
 */
#include "maintenance/forms/dataselect_page.h"

#include "books/core/context.h"
#include "maintenance/core/periodselect.h"
#include "maintenance/forms/backup_page.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace sora {

DataSelectPage::DataSelectPage(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    auto* label = new QLabel(QStringLiteral("作業する会期を選んでください(&S)"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("PeriodList"));
    list_->setSpacing(2);
    label->setBuddy(list_);
    root->addWidget(label);
    root->addWidget(list_, 1);
    auto* note = new QLabel(
        QStringLiteral("更新が不可の前の会期を選ぶと、その会期のデータは表示と印刷だけになり、"
                       "変更はできません。\n選んだ会期は、プログラムを終了するまで使われます。"),
        this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #505860;"));
    root->addWidget(note);

    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ChoosePeriod(list_->row(item)); });
    // From the keyboard: Space or Enter on an item chooses it.
    list_->installEventFilter(this);
}

bool DataSelectPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (list_->currentRow() >= 0)
                ChoosePeriod(list_->currentRow());
            // These keys are consumed even when no row is current, so they never reach the list's
            // own key handling.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataSelectPage::activate() {
    list_->clear();
    for (const QString& text : PeriodItems(ctx_)) {
        auto* item = new QListWidgetItem(text, list_);
        // Items are not user-checkable. The check box only mirrors the state that showTicks writes
        // through CheckStateRole.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    showTicks();
}

void DataSelectPage::showTicks() {
    // Periods are numbered from 1 and rows from 0, so with CurrentPeriod 3, row 2 is ticked and
    // made current.
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setData(Qt::CheckStateRole,
                                i + 1 == ctx_.Seti.CurrentPeriod ? Qt::Checked : Qt::Unchecked);
    list_->setCurrentRow(ctx_.Seti.CurrentPeriod - 1);
}

void DataSelectPage::ChoosePeriod(int row) {
    if (row < 0 || row >= list_->count())
        return;
    bool switched = false;
    // The ticks show the choice while the books open.
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setData(Qt::CheckStateRole, i == row ? Qt::Checked : Qt::Unchecked);
    try {
        // If this throws, the message is shown and switched stays false, so no signal follows.
        switched = SelectPeriod(ctx_, row);
    } catch (const std::exception& e) {
        ctx_.prompter().message(ErrorText(e), QStringLiteral("確認"));
    }
    // Re-reading the ticks from the settings moves the tick back to the old period when
    // SelectPeriod threw or returned false.
    showTicks();
    if (switched)
        Q_EMIT periodChosen(ctx_.Seti.DataEditable);
}

} // namespace sora
