#pragma once
// Books for the tests of the aggregation lists and the monthly statements: the seeded chart of
// accounts and departments, journal rows written with bound INSERTs, opening balances set per
// department kind, and lookups of grid rows by their label.
//
// Seeded departments: kind 1 "特定非営利活動に係る事業" (1 会費, 2 入会金, 3 寄付金, 4 補助金,
// 5 助成金, 6 その他, 7 管理費, 8 まちづくり推進事業, 9 子育て支援事業, 10 講座・研修事業) and kind
// 2 "その他の事業" (11 会費 … 17 管理費, 18 物品販売事業).

#include "fixture.h"

#include "books/core/caches.h"
#include "books/core/reportgrid.h"

#include <QStringList>

namespace soratest {

// Account ids of the seeded chart (category in brackets).
namespace acc {
inline constexpr int Cash = 1;         // 現金 (1)
inline constexpr int Bank = 2;         // 普通預金 (1)
inline constexpr int Advances = 9;     // 立替金 (1), the last of category 1
inline constexpr int Payable = 25;     // 未払金 (6)
inline constexpr int Suspense = 28;    // 仮受金 (6), the last of category 6
inline constexpr int Retirement = 32;  // 退職給付引当金 (8), the last of category 8
inline constexpr int NetAssets = 33;   // 正味財産 (9)
inline constexpr int Entrance = 34;    // 入会金収入 (10)
inline constexpr int Fees = 35;        // 会費収入 (10)
inline constexpr int Donations = 36;   // 寄付金収入 (10)
inline constexpr int Sales = 39;       // 事業収入 (10)
inline constexpr int Wages = 41;       // 給料手当 (11)
inline constexpr int AdminWages = 60;  // 給料手当 (14)
inline constexpr int Travel = 63;      // 旅費交通費 (14)
inline constexpr int Postage = 64;     // 通信運搬費 (14)
inline constexpr int Interest = 75;    // 支払利息 (15)
inline constexpr int OtherIncome = 78; // 雑収入 (16)
inline constexpr int Transfer = 80;    // 他会計への繰出金支出 (17)
inline constexpr int CarriedOver = 81; // 前期繰越収支差額 (18)
} // namespace acc

struct ReportBooks : BooksFixture {
    explicit ReportBooks(int start = 20240401, int end = 20250331) : BooksFixture(start, end) {
        loadCaches();
    }

    // One live journal row; the stored categories come from the chart of accounts.
    void row(int date, int debit, int credit, qint64 amount, int dept = 0, int slip = 0,
             int kind = 1, const QString& text = QString()) {
        ctx.books.db().exec(
            QStringLiteral(
                "INSERT INTO SiwakeTable (DenNo, GyoNo, Hizuke, NenGetu, Bumonid, Bumonid1, "
                "KariBun, Kariid, Kari_KingakuC, KasiBun, Kasiid, Kasi_KingakuC, Tekiyou, "
                "FurikaeBetu, DelChk, PASSWORDCHK) "
                "VALUES (?1, 1, ?2, ?3, ?4, ?4, ?5, ?6, ?7, ?8, ?9, ?7, ?10, ?11, 0, 0)"),
            {slip, date, date / 100, dept, category(debit), debit, amount, category(credit), credit,
             text, kind});
    }

    int category(int account) const {
        for (const sora::Kamokudata_Type& a : ctx.cache.accounts)
            if (a.Kamokuid == account)
                return a.KamokuBun;
        return 0;
    }

    // Sets an account's opening balance of a department kind and reloads the caches.
    void opening(int account, int kind, qint64 amount) {
        ctx.books.db().exec(
            QStringLiteral("UPDATE KamokuTable SET KisyuKingaku_%1=?1 WHERE Kamokuid=?2").arg(kind),
            {amount, account});
        loadCaches();
    }

    // Removes the accounts of a category from the chart and reloads the caches.
    void dropCategoryAccounts(int category) {
        ctx.books.db().exec(QStringLiteral("DELETE FROM KamokuTable WHERE KamokuBun=?1"),
                            {category});
        loadCaches();
    }
};

// The first grid row whose column 0 is exactly the label; -1 when none.
inline int RowOf(const sora::ReportGrid& g, const QString& label, int from = 1) {
    for (int r = from; r < g.rowCount(); ++r)
        if (g.cell(r, 0) == label)
            return r;
    return -1;
}

// Columns 0 to 4 of a row, for comparing a statement row at once.
inline QStringList Cells(const sora::ReportGrid& g, int row, int columns = 5) {
    QStringList out;
    for (int c = 0; c < columns; ++c)
        out << g.cell(row, c);
    return out;
}

inline QString Blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

} // namespace soratest
