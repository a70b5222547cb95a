#pragma once
// Checked arithmetic on amounts of yen. A sum that leaves the range of a signed 64-bit count of
// yen is an error that names itself, never a wrapped figure.

#include "books/core/sqlite_db.h"

#include <QtNumeric>

namespace sora {

// An amount computation left the range of 64-bit yen.
class MoneyOverflow : public DbError {
public:
    MoneyOverflow() : DbError(QStringLiteral("金額の合計が大きすぎて計算できません")) {}
};

inline qint64 AddMoney(qint64 a, qint64 b) {
    qint64 r = 0;
    if (qAddOverflow(a, b, &r))
        throw MoneyOverflow();
    return r;
}

inline qint64 SubMoney(qint64 a, qint64 b) {
    qint64 r = 0;
    if (qSubOverflow(a, b, &r))
        throw MoneyOverflow();
    return r;
}

} // namespace sora
