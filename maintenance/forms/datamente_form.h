#pragma once
// The data check and repair "データメンテナンス": page "データチェック" (SQLite's integrity check
// of each table, with the repair of a damaged one after asking) and page "データ修復" (the forced
// repair of the ticked table files).

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace sora {

class AppContext;

class TdatamenteF : public QDialog {
    Q_OBJECT

public:
    TdatamenteF(AppContext& ctx, QWidget* parent = nullptr);

    QTabWidget* pages() const { return pages_; }
    QListWidget* resultList() const { return results_; }
    QListWidget* fileList() const { return files_; }
    QLabel* descriptionLabel() const { return description_; }
    QPushButton* checkButton() const { return check_; }
    QPushButton* repairButton() const { return repair_; }
    QPlainTextEdit* repairReport() const { return report_; }

public Q_SLOTS:
    void CheckClick();
    void RepairClick();

private:
    void fillFiles();
    void updateRepairButton();

    AppContext& ctx_;
    QTabWidget* pages_ = nullptr;
    QListWidget* results_ = nullptr;
    QListWidget* files_ = nullptr;
    QLabel* description_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* repair_ = nullptr;
    QPlainTextEdit* report_ = nullptr;
};

void OpenDataMaintenance(QWidget* parent, AppContext& ctx);

} // namespace sora
