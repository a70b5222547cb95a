#pragma once
// Helpers of the general-ledger and journal-book tests: seeded books with their caches, journal
// rows written straight into the journal, opening balances and account lookup by name.
//
// Seeded chart: account 1 現金 (debit-natured), 2 普通預金, 会費収入 (credit-natured) …
// Seeded departments: kind 1 "特定非営利活動に係る事業" with departments 1 … 10 (8 and 9 in
// department group 1, 8 … 10 in aggregation group 2), kind 2 "その他の事業" with 11 … 18.

#include "fixture.h"

#include "books/core/caches.h"
#include "books/core/itiranset.h"

#include <QVector>

#include <stdexcept>

namespace soratest {

struct LedgerFixture : BooksFixture {
    QVector<sora::itiranSet> clipboard;

    explicit LedgerFixture(int start = 20240401, int end = 20250331) : BooksFixture(start, end) {
        loadCaches();
    }

    // The first account of the chart with that name.
    int account(const QString& name) const {
        for (const sora::Kamokudata_Type& a : ctx.cache.accounts)
            if (a.KamokuName == name)
                return a.Kamokuid;
        throw std::runtime_error("no account " + name.toStdString());
    }

    // Writes one journal row as the slip form or the ledger stores it; returns its id.
    int row(int date, int debit, int credit, qint64 amount, int dept = 0, int slip = 0,
            int kind = 0, const QString& text = QString(), bool trashed = false, int line = 0) {
        sora::Database& db = ctx.books.db();
        db.exec(QStringLiteral(
                    "INSERT INTO SiwakeTable (Tourokubi, Kousinbi, DenNo, Hizuke, Bumonid, "
                    "Bumonid1, KariBun, KariSub, Kariid, KasiBun, KasiSub, Kasiid, Kari_KingakuC, "
                    "Kasi_KingakuC, FurikaeBetu, GyoNo, DelChk, PASSWORDCHK, Tekiyou) "
                    "VALUES (20240401, 20240401, ?1, ?2, ?3, ?3, "
                    "(SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=?4), 0, ?4, "
                    "(SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=?5), 0, ?5, ?6, ?6, ?7, "
                    "?8, ?9, 0, ?10)"),
                {slip, date, dept, debit, credit, amount, kind, line, trashed, text});
        return static_cast<int>(db.lastInsertId());
    }

    // A ledger row (no slip) of date, debit, credit, amount.
    int ledgerRow(int date, int debit, int credit, qint64 amount, int dept = 0,
                  const QString& text = QString()) {
        return row(date, debit, credit, amount, dept, 0, 0, text);
    }

    void opening(int accountId, int kind, qint64 amount) {
        ctx.books.db().exec(
            QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_%1=?1 WHERE Kamokuid=?2").arg(kind),
            {amount, accountId});
        sora::LoadAccounts(ctx);
    }

    qint64 count(const QString& where, const QVariantList& params = {}) {
        return ctx.books.db().count(
            QStringLiteral("SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 AND (") + where +
                QStringLiteral(")"),
            params);
    }
};

} // namespace soratest
