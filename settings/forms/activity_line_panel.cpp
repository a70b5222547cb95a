/*
 * Builds a one-row strip of a section list, a caption field and a restricted check box for one
 * account, and writes every user change straight back. showAccount loads the account's stored line
 * into the widgets while filling_ is set, so the signals those setters raise do not write back.
 * store() saves all three values together through SetAccountActivityLine and then reloads the
 * account.
 */
#include "settings/forms/activity_line_panel.h"

#include "books/core/caches.h"
#include "settings/core/accounts_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace sora {

ActivityLinePanel::ActivityLinePanel(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("ActivityLinePanel"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    section_ = new QComboBox(this);
    section_->setObjectName(QStringLiteral("ActivitySection"));
    // Each item carries its section number as data, so showAccount finds it with findData and
    // store reads currentData, not the index.
    for (int s = 0; s < kActivitySectionCount; ++s)
        section_->addItem(ActivitySectionName(s), s);
    caption_ = new QLineEdit(this);
    caption_->setObjectName(QStringLiteral("ActivityCaption"));
    caption_->setPlaceholderText(QStringLiteral("（科目名のまま）"));
    caption_->setMaxLength(30);
    restricted_ = new QCheckBox(QStringLiteral("使途制約あり(&R)"), this);
    restricted_->setObjectName(QStringLiteral("Restricted"));
    auto* sectionLabel = new QLabel(QStringLiteral("活動計算書の区分(&K)"), this);
    sectionLabel->setBuddy(section_);
    auto* captionLabel = new QLabel(QStringLiteral("表示名(&N)"), this);
    captionLabel->setBuddy(caption_);
    layout->addWidget(sectionLabel);
    layout->addWidget(section_);
    layout->addWidget(captionLabel);
    layout->addWidget(caption_, 1);
    layout->addWidget(restricted_);
    connect(section_, &QComboBox::activated, this, [this] { store(); });
    connect(caption_, &QLineEdit::editingFinished, this, [this] { store(); });
    connect(restricted_, &QCheckBox::toggled, this, [this] { store(); });
    // Starts on id 0, for which store() never writes.
    showAccount(0);
}

void ActivityLinePanel::showAccount(int id) {
    filling_ = true;
    id_ = id;
    const Kamokudata_Type* a = FindAccount(ctx_, id);
    const ActivityLine line = a ? LoadActivityLines(ctx_).value(id) : ActivityLine{};
    // Only accounts whose KamokuBun is 10 to 17 may change section and caption; the restricted box
    // depends only on whether the chart may be edited.
    const bool onStatement = a && a->KamokuBun >= 10 && a->KamokuBun <= 17;
    // findData gives -1 for a section not in the list; max falls back to the first item.
    section_->setCurrentIndex(std::max(0, section_->findData(line.section)));
    caption_->setText(line.caption);
    restricted_->setChecked(line.restricted);
    const bool editable = a && ChartEditable(ctx_);
    section_->setEnabled(editable && onStatement);
    caption_->setEnabled(editable && onStatement);
    restricted_->setEnabled(editable);
    filling_ = false;
}

void ActivityLinePanel::store() {
    if (filling_ || id_ == 0)
        return;
    SetAccountActivityLine(
        ctx_, id_, {section_->currentData().toInt(), caption_->text(), restricted_->isChecked()});
    // Reloading shows the values as they were stored.
    showAccount(id_);
}

} // namespace sora
