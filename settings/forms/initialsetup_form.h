/*
 * Declares the initial session set-up dialog, a QDialog that owns an InitialSetupModel and shows
 * it through date, year, name, period, radio-button and organisation-name widgets.
 * KaikiButtonClick is the register action, showModel fills the widgets from the model, and help
 * requests go to a handler the caller supplies.
 */
#pragma once
// The initial set-up "初期会期設定": a view over InitialSetupModel.

#include "settings/core/initialsetup.h"

#include <QDialog>

#include <functional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace sora {

class AppContext;

class TSyokisetF : public QDialog {
    Q_OBJECT
public:
    // The current date is only the default for `today`, so a caller can pass a fixed day instead.
    explicit TSyokisetF(AppContext& ctx, QWidget* parent = nullptr,
                        const QDate& today = QDate::currentDate());

    InitialSetupModel& model() { return model_; }
    // Replaces any earlier handler. The callable is taken by value and moved in, and it stays
    // empty until this is called.
    void setHelpHandler(std::function<void(int topic)> handler) { help_ = std::move(handler); }

    // "会期登録".
    void KaikiButtonClick();

    // These accessors hand out the widget pointers, which start as nullptr.
    QDateEdit* startEdit() const { return start_; }
    QDateEdit* endEdit() const { return end_; }
    QSpinBox* yearSpin() const { return year_; }
    QLineEdit* dataNameEdit() const { return dataName_; }
    QLineEdit* periodEdit() const { return period_; }
    QRadioButton* transferOnlyRadio() const { return transferOnly_; }
    QRadioButton* simpleInputRadio() const { return simpleInput_; }
    QLineEdit* orgName1Edit() const { return org1_; }
    QLineEdit* orgName2Edit() const { return org2_; }
    QPushButton* registerButton() const { return register_; }
    QToolButton* helpButton() const { return helpButton_; }

private:
    void showModel();
    void HelpClick();

    AppContext& ctx_;
    InitialSetupModel model_;
    QDateEdit* start_ = nullptr;
    QDateEdit* end_ = nullptr;
    QSpinBox* year_ = nullptr;
    QLineEdit* dataName_ = nullptr;
    QLineEdit* period_ = nullptr;
    QRadioButton* transferOnly_ = nullptr;
    QRadioButton* simpleInput_ = nullptr;
    QLineEdit* org1_ = nullptr;
    QLineEdit* org2_ = nullptr;
    QPushButton* register_ = nullptr;
    QToolButton* helpButton_ = nullptr;
    std::function<void(int)> help_;
    bool showing_ = false;
};

} // namespace sora
