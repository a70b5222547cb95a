/*
 * Implements the shared entry helpers: a validator that rejects any text longer than the CP932
 * byte limit, and a factory for the period date field.
 */
#include "settings/forms/entry_widgets.h"

#include "books/core/textfile.h"

#include <QDateEdit>

namespace sora {

QValidator::State Cp932LengthValidator::validate(QString& input, int&) const {
    // Invalid makes the field refuse the keystroke itself.
    return Cp932Length(input) <= max_ ? Acceptable : Invalid;
}

QDateEdit* MakeDateEdit(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
    d->setDateRange(QDate(1900, 1, 1), QDate(2199, 12, 31));
    d->setMinimumWidth(150);
    return d;
}

} // namespace sora
