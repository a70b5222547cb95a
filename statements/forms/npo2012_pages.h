#pragma once
// The settlement view's pages of the NPO activity statement (page 9) and its notes (page 10).
// The notes page shows the computed notes and lets the user type the accounting policies, the
// dealings with officers and the content, remark, opening balance and decrease of each
// restricted account, saved with its own buttons.

#include "statements/core/notes2012.h"
#include "statements/forms/settlement_pages.h"

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace sora {

class ReportGridView;

class Activity2012Page : public SettlementPage {
    Q_OBJECT
public:
    Activity2012Page(AppContext& ctx, QWidget* parent);
    bool printable() const override { return true; }
    bool preparePrint(const QString& dateText) override;
    ReportGridView* gridView() const { return grid_; }
    void refresh();

private:
    ReportGridView* grid_ = nullptr;
};

class Notes2012Page : public SettlementPage {
    Q_OBJECT
public:
    Notes2012Page(AppContext& ctx, QWidget* parent);
    bool printable() const override { return true; }
    bool preparePrint(const QString& dateText) override;

    ReportGridView* gridView() const { return grid_; }
    QPlainTextEdit* policiesEdit() const { return policies_; }
    QPlainTextEdit* officersEdit() const { return officers_; }
    // Columns: account (read-only), content, opening, decrease, remark.
    QTableWidget* restrictedTable() const { return restricted_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Stores the typed parts (false when refused, with the reason said) and shows the notes.
    bool save();
    // Throws the edits away and shows the stored parts again.
    void cancel();

private:
    void load();
    void edited();
    ReportGridView* grid_ = nullptr;
    QPlainTextEdit* policies_ = nullptr;
    QPlainTextEdit* officers_ = nullptr;
    QTableWidget* restricted_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QVector<int> accounts_; // the restricted table's accounts by row
    bool loading_ = false;
};

} // namespace sora
