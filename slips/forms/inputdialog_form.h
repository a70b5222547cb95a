#pragma once
// The one-line input dialog over InputDialogModel: one field for a description of the dictionary
// ("摘要編集"), or one to three values for the environment settings ("追加 " / "訂正 "). The
// result goes back through ctx.hand.HandOverText.

#include "slips/core/inputdialog.h"

#include <QDialog>
#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sora {

class AppContext;

class InputDialogForm : public QDialog {
    Q_OBJECT

public:
    InputDialogForm(AppContext& ctx, const InputRequest& request, QWidget* parent = nullptr);

    const InputDialogModel& model() const { return model_; }
    // The user confirmed (description mode) or entered the values (several-value mode).
    bool accepted() const { return accepted_; }

    // The widgets, for tests.
    QLineEdit* field(int i) const { return fields_.value(i); }
    QLabel* label(int i) const { return labels_.value(i); }
    QPushButton* button() const { return button_; }

    static constexpr int kFieldWidth = 289;
    static constexpr int kFieldPitch = 32;

public Q_SLOTS:
    void ButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enterPressed(int field);
    void showModel();
    void finishIfClosed();

    InputDialogModel model_;
    bool accepted_ = false;
    QVector<QLineEdit*> fields_;
    QVector<QLabel*> labels_;
    QPushButton* button_ = nullptr;
};

// Shows the dialog modally (at `topLeft` when it is not null, fitted into the screen) and tells
// whether the user confirmed; ctx.hand.HandOverText then holds the text or the values.
bool ShowInputDialog(QWidget* parent, AppContext& ctx, const InputRequest& request,
                     const QPoint& topLeft = QPoint());

} // namespace sora
