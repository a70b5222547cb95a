#pragma once
// The one-line input dialog as a model. In description mode it edits one description of the
// dictionary; in several-value mode (caller "環境", the environment settings) it takes one to
// three values. The result goes back through ctx.hand.HandOverText: the confirmed text, or the
// values joined by ",". Escape leaves HandOverText as it was.

#include <QString>
#include <QStringList>

namespace sora {

class AppContext;

// The values the caller sets before opening the dialog.
struct InputRequest {
    QString caller;      // "環境" selects several-value mode; anything else description mode
    QString labels;      // description mode: the field label; several-value mode: 1 to 3 labels
    QString text;        // the initial text (HandOverText)
    bool addMode = true; // several-value mode: adding ("追加 ") or correcting ("訂正 ")
};

class InputDialogModel {
public:
    static constexpr int kWidth = 442;
    static constexpr int kHeight = 190;

    InputDialogModel(AppContext& ctx, InputRequest request);

    bool severalValueMode() const { return several_; }
    QString caption() const;
    int fieldCount() const { return static_cast<int>(labels_.size()); }
    QString label(int field) const { return labels_.value(field); }
    QString field(int field) const { return fields_.value(field); }
    void setField(int field, const QString& text);
    // The window height for a field height: one field gives field height + 80.
    int windowHeight(int fieldHeight) const;

    // The button "決定": shown with two or three fields, enabled while every field has text.
    bool buttonVisible() const { return several_ && fieldCount() >= 2; }
    bool buttonEnabled() const;

    // Enter pressed in a field. Returns the field that takes the focus next; -1 when the dialog
    // closed or the focus stays where it is.
    int enter(int field);
    // The focus leaves a field: the first of two fields is copied into an empty second one, the
    // second of three into the third.
    void leaveField(int field);
    void pressButton();
    void escape();

    bool closed() const { return closed_; }
    // Description mode: the user confirmed a text (InputConfirmed).
    bool confirmed() const { return confirmed_; }

private:
    // Several-value mode: every value can be stored (Shift-JIS characters only; no comma in one
    // of two or three values); otherwise says why not and gives false.
    bool valuesUsable();

    AppContext& ctx_;
    bool several_ = false;
    bool addMode_ = true;
    QStringList labels_;
    QStringList fields_;
    bool closed_ = false;
    bool confirmed_ = false;
};

} // namespace sora
