#pragma once
// The strip under the account grid of "科目設定" that shows and changes the chosen account's
// line of the NPO activity statement (section and caption) and its restricted mark, through
// SetAccountActivityLine. Accounts outside categories 10 to 17 keep their section "未分類" and
// only the mark can be changed.

#include "books/core/activity_lines.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace sora {

class AppContext;

class ActivityLinePanel : public QWidget {
    Q_OBJECT
public:
    ActivityLinePanel(AppContext& ctx, QWidget* parent = nullptr);
    // Shows an account's line (0: none, the strip is disabled).
    void showAccount(int id);
    int account() const { return id_; }

    QComboBox* sectionBox() const { return section_; }
    QLineEdit* captionEdit() const { return caption_; }
    QCheckBox* restrictedBox() const { return restricted_; }

private:
    void store();
    AppContext& ctx_;
    int id_ = 0;
    QComboBox* section_ = nullptr;
    QLineEdit* caption_ = nullptr;
    QCheckBox* restricted_ = nullptr;
    bool filling_ = false;
};

} // namespace sora
