#pragma once
// The environment settings "環境設定": five pages in one modal form (会期設定, 期首金額,
// 科目設定, 部門設定, 科目分類), the title field "全部門時タイトル" above the pages (shown with
// the page 部門設定 only), the help button and F1.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace sora {

class AppContext;
class FiscalSetPage;
class OpeningBalancePage;

class TKankyo1F : public QDialog {
    Q_OBJECT
public:
    // Page indexes, in the order of the tabs.
    enum Page {
        FiscalPage,
        OpeningPage,
        AccountsPageIndex,
        DepartmentsPageIndex,
        CategoriesPageIndex
    };
    static constexpr int kHelpTopic = 10015;

    explicit TKankyo1F(AppContext& ctx, QWidget* parent = nullptr);

    // The first activation fills the pages and reads the title field; later calls do nothing.
    // Showing the form calls it.
    void activate();
    void setHelpHandler(std::function<void(int topic)> handler) { help_ = std::move(handler); }

    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* titleEdit() const { return title_; }
    QWidget* titleRow() const { return titleRow_; }
    QToolButton* helpButton() const { return helpButton_; }
    // "パスワード設定…": opens the password dialog.
    QPushButton* passwordButton() const { return passwordButton_; }
    FiscalSetPage* fiscalPage() const { return fiscal_; }
    OpeningBalancePage* openingPage() const { return opening_; }

    void done(int result) override;

public Q_SLOTS:
    // A page changed the chart of accounts, the departments or the kinds: the opening balances
    // are shown again.
    void chartChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Creates the pages 科目設定, 部門設定 and 科目分類 and connects their chartChanged.
    void createChartPages();
    void pageChanged(int index);
    void titleEntered();
    void HelpClick();

    AppContext& ctx_;
    bool activated_ = false;
    QTabWidget* tabs_ = nullptr;
    QWidget* titleRow_ = nullptr;
    QLineEdit* title_ = nullptr;
    QToolButton* helpButton_ = nullptr;
    QPushButton* passwordButton_ = nullptr;
    FiscalSetPage* fiscal_ = nullptr;
    OpeningBalancePage* opening_ = nullptr;
    std::function<void(int)> help_;
};

// Opens the form modally over `parent` (the main menu's "部門と科目設定など").
void OpenEnvironmentSettings(QWidget* parent, AppContext& ctx);

} // namespace sora
