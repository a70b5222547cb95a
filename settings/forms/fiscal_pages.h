#pragma once
// The pages "会期設定" and "期首金額" of the environment settings: views over FiscalSetModel
// and OpeningBalanceModel.

#include "settings/core/fiscal.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace sora {

class AppContext;
class KindTabs;

class FiscalSetPage : public QWidget {
    Q_OBJECT
public:
    FiscalSetPage(AppContext& ctx, QWidget* parent = nullptr);

    // Fills the page from the current period (the form's first activation); the controls act on
    // the model only after that.
    void fill();
    FiscalSetModel& model() { return model_; }

    // "会期登録".
    void KaikiTourokuClick();
    // Writes changed organisation name lines (also when the form closes); false when refused.
    bool saveOrgNames();

    QDateEdit* startEdit() const { return start_; }
    QDateEdit* endEdit() const { return end_; }
    QSpinBox* yearSpin() const { return year_; }
    QLineEdit* dataNameEdit() const { return dataName_; }
    QLineEdit* periodEdit() const { return period_; }
    QPushButton* registerButton() const { return register_; }
    QRadioButton* transferOnlyRadio() const { return transferOnly_; }
    QRadioButton* simpleInputRadio() const { return simpleInput_; }
    QCheckBox* unifyCheck() const { return unify_; }
    QLineEdit* orgName1Edit() const { return org1_; }
    QLineEdit* orgName2Edit() const { return org2_; }

Q_SIGNALS:
    // The period was registered (the books reopened) or the unified option changed.
    void periodChanged();

private:
    void showModel();
    void showEra();
    void CheckBox1Click(bool checked);
    void inputStyleClicked(bool simple);
    void showError(const std::exception& e);

    AppContext& ctx_;
    FiscalSetModel model_;
    bool filled_ = false;
    bool showing_ = false;
    QDateEdit* start_ = nullptr;
    QDateEdit* end_ = nullptr;
    QSpinBox* year_ = nullptr;
    QLineEdit* dataName_ = nullptr;
    QLineEdit* period_ = nullptr;
    QPushButton* register_ = nullptr;
    QRadioButton* transferOnly_ = nullptr;
    QRadioButton* simpleInput_ = nullptr;
    QCheckBox* unify_ = nullptr;
    QLineEdit* org1_ = nullptr;
    QLineEdit* org2_ = nullptr;
};

class OpeningBalancePage : public QWidget {
    Q_OBJECT
public:
    // Grid columns: name, debit amount, credit amount, and hidden category, id, debit flag.
    enum Column { NameCol, DebitCol, CreditCol, CategoryCol, IdCol, DebitFlagCol, ColumnCount };

    OpeningBalancePage(AppContext& ctx, QWidget* parent = nullptr);

    // Rebuilds tabs and grid from the caches (first activation, and after every change of the
    // chart, the kinds or the unified option).
    void rebuild();
    OpeningBalanceModel& model() { return model_; }

    KindTabs* kindTabs() const { return tabs_; }
    QTableWidget* grid() const { return grid_; }

    // The end of editing a cell with `text` (not by Escape): stores it through the model and
    // shows the result; a refused text is offered again in the cell editor.
    void commitCell(int row, int column, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRows();
    void showAmounts();
    void cellChanged(int row, int column);

    AppContext& ctx_;
    OpeningBalanceModel model_;
    KindTabs* tabs_ = nullptr;
    QTableWidget* grid_ = nullptr;
    bool showing_ = false;
    // A refused text, offered again when the editor reopens.
    QString retryText_;
    friend class OpeningCellDelegate;
};

} // namespace sora
