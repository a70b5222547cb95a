#pragma once
// Entry widgets the fiscal-set pages and the initial set-up share: a validator that keeps a text
// within a number of CP932 bytes as it is typed, and the date field of a period's dates.

#include <QValidator>

class QDateEdit;
class QWidget;

namespace sora {

// Refuses input longer than the given number of CP932 bytes, where it is typed.
class Cp932LengthValidator : public QValidator {
public:
    Cp932LengthValidator(int maxBytes, QObject* parent) : QValidator(parent), max_(maxBytes) {}
    State validate(QString& input, int& pos) const override;

private:
    int max_;
};

// A date field "yyyy年MM月dd日" with a calendar, from 1900 to 2199, named for tests.
QDateEdit* MakeDateEdit(QWidget* parent, const QString& name);

} // namespace sora
