#pragma once
// The maintenance form "メンテナンス": the pages "バックアップ", "バージョンアップ", "年次更新" and
// "データ選択" (opened on the last), the menu "ファイル", help topic 10021, and its place and size
// kept in "form.ini". The pages are filled at the form's first activation.

#include <QDialog>

#include <functional>

class QMenuBar;
class QTabWidget;
class QToolButton;

namespace sora {

class RenewalPage;

class AppContext;
class BackupPage;
class DataSelectPage;

// The page "年次更新": built by the renewal's own widget, which offers a slot
// `void setEditable(bool)` that the data selection calls.
RenewalPage* CreateRenewalPage(AppContext& ctx, QWidget* parent);

class TMente1F : public QDialog {
    Q_OBJECT

public:
    enum Page {
        BackupPageIndex = 0,
        VersionUpPageIndex = 1,
        RenewalPageIndex = 2,
        DataSelectPageIndex = 3
    };

    TMente1F(AppContext& ctx, QWidget* parent = nullptr);

    QTabWidget* pages() const { return pages_; }
    BackupPage* backupPage() const { return backup_; }
    DataSelectPage* dataSelectPage() const { return dataSelect_; }
    RenewalPage* renewalPage() const { return renewal_; }
    QToolButton* helpButton() const { return help_; }

    // Fills the pages once (the first activation); later calls do nothing.
    void activateOnce();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void setEditable(bool editable);

    AppContext& ctx_;
    bool activated_ = false;
    QMenuBar* menuBar_ = nullptr;
    QTabWidget* pages_ = nullptr;
    BackupPage* backup_ = nullptr;
    QWidget* versionUp_ = nullptr;
    RenewalPage* renewal_ = nullptr;
    DataSelectPage* dataSelect_ = nullptr;
    QToolButton* help_ = nullptr;
};

// Opens the maintenance form modally, on `page` when one is given.
void OpenMaintenanceForm(QWidget* parent, AppContext& ctx, int page = -1);

// The page "バージョンアップ" comes from the online functions: the shell sets its maker. Without
// one the page is a disabled placeholder.
using VersionUpPageMaker = std::function<QWidget*(AppContext& ctx, QWidget* parent)>;
void SetVersionUpPageMaker(VersionUpPageMaker maker);

} // namespace sora
