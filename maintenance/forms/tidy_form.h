#pragma once
// The journal tidy-up "会計期間外の不要データの整理" / "不要ゴミ箱の整理": two check boxes for the
// two choices the offer has rows for, an explanation and "決定". Opened by OpenTidyUp, the handler
// of the main menu's "データ整理" and "ゴミ箱を空にする".

#include "maintenance/core/tidy.h"

#include <QDialog>

class QCheckBox;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;

namespace sora {

class AppContext;

class TSiwakeDataKanriF : public QDialog {
    Q_OBJECT

public:
    TSiwakeDataKanriF(AppContext& ctx, const TidyOffer& offer, QWidget* parent = nullptr);

    QCheckBox* firstBox() const { return first_; }
    QCheckBox* secondBox() const { return second_; }
    QPushButton* decideButton() const { return decide_; }
    QPlainTextEdit* memo() const { return memo_; }

public Q_SLOTS:
    void DecideClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppContext& ctx_;
    TidyOffer offer_;
    QCheckBox* first_ = nullptr;
    QCheckBox* second_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* decide_ = nullptr;
};

// Looks for rows of the mode and opens the tidy-up modally, or says that there are none.
void OpenTidyUp(QWidget* parent, AppContext& ctx, TidyMode mode);

} // namespace sora
