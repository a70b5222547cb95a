#pragma once
// Rows written straight into the books for tests, and the ids of the shipped chart and
// departments found by name (in the loaded caches).

#include "books/core/context.h"
#include "books/core/sqlite_db.h"

namespace soratest {

// The id of an account or a department of the caches by its name; 0 when there is none.
inline int accountId(const sora::AppContext& ctx, const QString& name) {
    for (const sora::Kamokudata_Type& a : ctx.cache.accounts)
        if (a.KamokuName == name)
            return a.Kamokuid;
    return 0;
}

inline int departmentId(const sora::AppContext& ctx, const QString& name) {
    for (const sora::BumonData_r& d : ctx.cache.departments)
        if (d.BumonName == name)
            return d.Bumonid;
    return 0;
}

// The opening balances of an account, per department kind from kind 1 on.
inline void setOpening(sora::Database& db, int id, const QVector<qint64>& perKind) {
    for (int k = 0; k < perKind.size(); ++k)
        db.exec(QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_%1=?1 WHERE Kamokuid=?2")
                    .arg(k + 1),
                {perKind[k], id});
}

// One journal row (department 0: none), live unless trashed.
inline void addRow(sora::Database& db, int date, int dept, int debit, int credit, qint64 amount,
                   bool trashed = false) {
    db.exec("INSERT INTO SiwakeTable (DenNo,Hizuke,Bumonid,Kariid,Kasiid,Kari_KingakuC,"
            "Kasi_KingakuC,DelChk,PASSWORDCHK) VALUES (0,?1,?2,?3,?4,?5,?5,?6,0)",
            {date, dept == 0 ? QVariant() : QVariant(dept), debit, credit, amount, trashed});
}

} // namespace soratest
