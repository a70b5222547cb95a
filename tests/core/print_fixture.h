/*
 * Builds in-memory hand-over values for each printed layout, plus fixed settings and a fixed print
 * day, so layout tests compose against known data without stored books. Each builder picks its
 * layout through ReportFamily (and FormMode where needed), then fills either the ledger or slip
 * line fields or one ReportGrid in PrintGrids. Ledger, Journal and ByAccount cycle through the six
 * Counters() entries with i modulo their count, so their rows repeat every six. The figures are
 * chosen so sums and balances can be worked out by hand in the tests.
 */
#pragma once
// A small, realistic set of books for the printed layouts: the hand-over values each report form
// would leave before printing, for a children's-meal NPO in its 2024 fiscal year.

#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/textutil.h"

#include <QDate>

namespace printfixture {

// Unlike a static, this returns a fresh value on each call; it fills two organisation lines, the
// period and the fiscal year.
inline sora::Seti_r Seti() {
    sora::Seti_r s;
    s.OrgName1 = QStringLiteral("特定非営利活動法人 そらまめ子ども食堂");
    s.OrgName2 = QStringLiteral("理事長　山田 花子");
    s.PeriodStart = 20240401;
    s.PeriodEnd = 20250331;
    s.FiscalYear = 2024;
    return s;
}

// A fixed day keeps every printed date the same between runs.
inline QDate Today() {
    return QDate(2024, 11, 5);
}

// One movement of the bank account: income decides whether the amount goes on the debit or the
// credit side.
struct Counter {
    QString category;
    QString account;
    bool income; // money comes into the bank account
    QString description;
    qint64 amount;
};

// A function-local static, built once and shared by every builder that indexes it.
inline const QVector<Counter>& Counters() {
    static const QVector<Counter> c = {
        {QStringLiteral("会費収入"), QStringLiteral("正会員受取会費"), true,
         QStringLiteral("正会員会費 佐藤様ほか12名"), 156000},
        {QStringLiteral("事業費"), QStringLiteral("食材費"), false,
         QStringLiteral("食材購入 青果店 子ども食堂第1回分"), 23480},
        {QStringLiteral("事業費"), QStringLiteral("消耗品費"), false,
         QStringLiteral("紙皿・割り箸・ゴミ袋"), 3960},
        {QStringLiteral("寄附金収入"), QStringLiteral("受取寄附金"), true,
         QStringLiteral("寄附金 地元商店会より (子ども食堂の運営に充てる指定寄附)"), 300000},
        {QStringLiteral("管理費"), QStringLiteral("水道光熱費"), false,
         QStringLiteral("電気料金 10月分"), 12345},
        {QStringLiteral("管理費"), QStringLiteral("地代家賃"), false, QStringLiteral("事務所家賃"),
         55000},
    };
    return c;
}

// A general ledger of the bank account with n lines, from the fiscal start (or from `from`).
inline sora::HandOver Ledger(int n, int from = 20240401) {
    sora::HandOver h;
    h.ReportFamily = QStringLiteral("元帳");
    // The department and the bank account's names, separated by a comma.
    h.HandOverText = QStringLiteral("事業部門 子ども食堂事業,普通預金");
    h.PrintPeriod = {from, 20250331};
    // The opening balance of 1,250,000 is where the running balance starts.
    h.LedgerPrintOpening = 1250000;
    qint64 balance = h.LedgerPrintOpening;
    qint64 debit = 0;
    qint64 credit = 0;
    // Lines start at the fiscal start whatever from is, four days apart, with ids from 101; every
    // third line (i % 3 == 0) has slip number 0, the others 10 + i, so i 0 gives id 101 and slip
    // 0, and i 1 gives 102 and slip 11.
    for (int i = 0; i < n; ++i) {
        const Counter& c = Counters()[i % Counters().size()];
        sora::itiranSet l;
        l.id = 101 + i;
        l.DenNo = i % 3 == 0 ? 0 : 10 + i;
        l.Hizuke = sora::IntFromDate(QDate(2024, 4, 1).addDays(i * 4));
        l.KariBumonBunName = QStringLiteral("事業部門");
        l.KariBumonName = QStringLiteral("子ども食堂事業");
        l.AiteBunName = c.category;
        l.AiteName = c.account;
        l.Tekiyou = c.description;
        (c.income ? l.Kari_KingakuC : l.Kasi_KingakuC) = c.amount;
        balance += l.Kari_KingakuC - l.Kasi_KingakuC;
        debit += l.Kari_KingakuC;
        credit += l.Kasi_KingakuC;
        l.Zandaka = balance;
        h.LedgerPrintLines.append(l);
    }
    // The debit sum, the credit sum and the closing balance, in that order.
    h.LedgerPrintTotals = {sora::MoneyText(true, debit), sora::MoneyText(true, credit),
                           sora::MoneyText(true, balance)};
    return h;
}

// A slip of kind 1 (transfer), 2 (receipt) or 3 (payment) with three filled lines.
inline sora::HandOver Slip(int kind) {
    sora::HandOver h;
    h.ReportFamily = QStringLiteral("振替");
    // The slip kind is the middle comma field; a blank there composes nothing.
    h.HandOverText = QStringLiteral("12,%1,20241105").arg(kind);
    // Ten slip lines, of which only the first three are filled below.
    h.SlipPrintLines.resize(10);
    const qint64 amounts[] = {23480, 3960, 1200};
    const QString accounts[] = {QStringLiteral("食材費"), QStringLiteral("消耗品費"),
                                QStringLiteral("旅費交通費")};
    const QString texts[] = {QStringLiteral("食材購入 青果店"), QStringLiteral("紙皿・割り箸"),
                             QStringLiteral("ボランティア交通費 バス往復")};
    // Each line debits an expense account and credits the bank with the same amount, so each side
    // totals 23,480 + 3,960 + 1,200 = 28,640.
    for (int i = 0; i < 3; ++i) {
        sora::itiranSet& l = h.SlipPrintLines[i];
        l.id = 500 + i;
        l.KariBumonBunName = QStringLiteral("事業部門");
        l.KariBumonName = QStringLiteral("子ども食堂事業");
        l.KariBunName = QStringLiteral("事業費");
        l.KariName = accounts[i];
        l.KasiBunName = QStringLiteral("流動資産");
        l.KasiName = QStringLiteral("普通預金");
        l.AiteBunName = QStringLiteral("事業費");
        l.AiteName = accounts[i];
        l.Tekiyou = texts[i];
        l.Kari_KingakuC = l.Kasi_KingakuC = amounts[i];
    }
    return h;
}

// A journal book of n rows: three rows a date, two rows a slip.
inline sora::HandOver Journal(int n) {
    sora::HandOver h;
    h.ReportFamily = QStringLiteral("仕訳日記帳");
    h.HandOverText = QStringLiteral("2024年04月01日～2024年04月30日");
    sora::ReportGrid g;
    g.appendRow(QStringLiteral("日付,伝No,部門,借方科目,貸方科目,摘要,金額,振替").split(','));
    // The date advances every three rows and the slip number every two: rows 0 to 5 get days
    // 0,0,0,1,1,1 and slips 1,1,2,2,3,3. Income rows put the bank on the debit side.
    for (int i = 0; i < n; ++i) {
        const Counter& c = Counters()[i % Counters().size()];
        const QString date = sora::DateText(sora::IntFromDate(QDate(2024, 4, 1).addDays(i / 3)),
                                            QStringLiteral("/"));
        const QString bank = QStringLiteral("流動資産\n普通預金");
        const QString other = c.category + QLatin1Char('\n') + c.account;
        g.appendRow({date, QString::number(1 + i / 2), QStringLiteral("事業部門\n子ども食堂事業"),
                     c.income ? bank : other, c.income ? other : bank, c.description,
                     sora::MoneyText(true, c.amount), QStringLiteral("振替")});
    }
    h.PrintGrids = {g};
    return h;
}

// An aggregation grid: a title row of accounts and "合計", then the row keys and "合計".
inline sora::ReportGrid AggregationGrid(int accounts, const QStringList& rowKeys) {
    // An empty corner cell, then the accounts and 合計, giving accounts + 2 columns; there is one
    // row per key plus a final 合計 row.
    sora::ReportGrid g;
    QStringList header = {QString()};
    for (int a = 0; a < accounts; ++a)
        header.append(a == 0 ? QStringLiteral("正会員受取会費")
                             : QStringLiteral("科目%1").arg(a + 1));
    header.append(QStringLiteral("合計"));
    g.appendRow(header);
    for (int r = 0; r <= rowKeys.size(); ++r) {
        QStringList row = {r < rowKeys.size() ? rowKeys[r] : QStringLiteral("合計")};
        for (int a = 0; a <= accounts; ++a)
            row.append(sora::MoneyText(true, qint64(1000) * (r + 1) * (a + 1) + 345));
        g.appendRow(row);
    }
    return g;
}

inline sora::HandOver AnnualList(int accounts) {
    sora::HandOver h;
    h.ReportFamily = QStringLiteral("年間一覧表");
    QStringList months;
    // (3 + m) % 12 + 1 starts the months at 4: m 0 gives 4, m 8 gives 12, and m 9 gives 1.
    for (int m = 0; m < 12; ++m)
        months.append(QStringLiteral("%1月").arg((3 + m) % 12 + 1));
    // Passing accounts - 1 makes the grid's value columns, the total included, number exactly
    // accounts.
    h.PrintGrids = {AggregationGrid(accounts - 1, months)};
    h.HandOverText = QStringLiteral("全部門,事業費,(年間) 2024年04月01日～2025年03月31日");
    return h;
}

inline sora::HandOver AggregationList(int accounts) {
    sora::HandOver h;
    h.ReportFamily = QStringLiteral("一覧表");
    QStringList days;
    for (int d = 1; d <= 30; ++d)
        days.append(QStringLiteral("%1日").arg(d));
    // Thirty day rows, and accounts value columns counting the total, as in AnnualList.
    h.PrintGrids = {AggregationGrid(accounts - 1, days)};
    h.HandOverText = QStringLiteral("全部門,事業費,(2024年4月度) 2024年04月01日～2024年04月30日");
    return h;
}

// The monthly figures by account: summary (seven columns) or list of rows (ten columns).
inline sora::HandOver ByAccount(bool summary, int rows) {
    sora::HandOver h;
    h.ReportFamily = QStringLiteral("月次");
    h.FormMode = 3;
    h.HandOverText = QStringLiteral("全部門,事業費,2024年04月01日～2024年04月30日");
    sora::ReportGrid g;
    if (summary) {
        g.appendRow(
            QStringLiteral("科目名,繰越金額,借方金額,貸方金額,残高金額,科目id,貸借").split(','));
        // Summary rows carry an account id from 20 upwards and the flag 1 in the last column; the
        // amounts scale with i, so row 0 prints zeros.
        for (int i = 0; i < rows; ++i)
            g.appendRow({QStringLiteral("事業費\n") + Counters()[i % 6].account,
                         sora::MoneyText(true, 10000 * i), sora::MoneyText(true, 2500 * i),
                         sora::MoneyText(true, 100 * i), sora::MoneyText(true, 12400 * i),
                         QString::number(20 + i), QStringLiteral("1")});
    } else {
        g.appendRow(
            QStringLiteral("伝票No,日付,借方金額,部門,借方科目,摘要,貸方科目,貸方金額,振替別,"
                           "振替別No")
                .split(','));
        // List rows have a slip number from 10, a day cycling over 30, and the same amount in both
        // amount columns.
        for (int i = 0; i < rows; ++i) {
            const Counter& c = Counters()[i % 6];
            g.appendRow({QString::number(10 + i), QStringLiteral("4/%1").arg(1 + i % 30),
                         sora::MoneyText(false, c.amount),
                         QStringLiteral("事業部門\n子ども食堂事業"),
                         c.category + QLatin1Char('\n') + c.account, c.description,
                         QStringLiteral("流動資産\n普通預金"), sora::MoneyText(false, c.amount),
                         QStringLiteral("1"), QString()});
        }
    }
    h.PrintGrids = {g};
    return h;
}

inline sora::HandOver TrialBalance(int accounts) {
    sora::HandOver h;
    h.ReportFamily = QStringLiteral("月次");
    h.FormMode = 4;
    h.HandOverText = QStringLiteral("全部門,2024年04月01日～2024年04月30日");
    sora::ReportGrid g;
    g.appendRow(QStringLiteral("前月繰越,当月分,残高,科目名,残高,当月分,前月繰越").split(','));
    // Even rows fill the left carried and balance columns, odd rows the right ones; the middle
    // columns always hold figures.
    for (int i = 0; i < accounts; ++i) {
        const bool debitNatured = i % 2 == 0;
        const QString carried = sora::MoneyText(false, 50000 + 1000 * i);
        g.appendRow({debitNatured ? carried : QString(), sora::MoneyText(false, 3000 * i),
                     debitNatured ? sora::MoneyText(false, 53000 + 3800 * i) : QString(),
                     QStringLiteral("科目%1").arg(i + 1),
                     debitNatured ? QString() : sora::MoneyText(false, 47000 + 200 * i),
                     sora::MoneyText(false, 800 * i), debitNatured ? QString() : carried});
    }
    // A fixed totals row with an empty account name, giving accounts + 1 rows under the header.
    g.appendRow({QStringLiteral("1,234,000"), QStringLiteral("456,000"),
                 QStringLiteral("1,500,000"), QString(), QStringLiteral("1,500,000"),
                 QStringLiteral("456,000"), QStringLiteral("1,234,000")});
    h.PrintGrids = {g};
    return h;
}

// A monthly statement (mode 1 balance sheet, 2 income statement) with underline codes.
inline sora::HandOver Monthly(int mode, int extraRows = 0) {
    sora::HandOver h;
    h.ReportFamily = QStringLiteral("月次");
    h.FormMode = mode;
    h.HandOverText = QStringLiteral("全部門,2024年04月01日～2024年10月31日");
    sora::ReportGrid g;
    // Five columns: the name, three amount columns and a last column of underline codes such as 1,
    // 13 and 123.
    g.appendRow({QStringLiteral("科  目・摘  要"), QStringLiteral("金額"), QString(), QString(),
                 QString()});
    g.appendRow(
        {QStringLiteral("【資産の部】"), QString(), QString(), QString(), QStringLiteral("1")});
    g.appendRow({QStringLiteral("  流動資産"), QString(), QString(), QString(), QString()});
    g.appendRow(
        {QStringLiteral("    現金"), QStringLiteral("35,210"), QString(), QString(), QString()});
    g.appendRow({QStringLiteral("    普通預金"), QStringLiteral("1,468,955"), QString(), QString(),
                 QStringLiteral("1")});
    g.appendRow({QStringLiteral("  流動資産合計"), QString(), QStringLiteral("1,504,165"),
                 QString(), QStringLiteral("13")});
    // Extra rows go before the grand total row, so the total always stays last.
    for (int i = 0; i < extraRows; ++i)
        g.appendRow({QStringLiteral("    科目%1").arg(i + 1), QStringLiteral("1,000"), QString(),
                     QString(), QString()});
    g.appendRow({QStringLiteral("資産合計"), QString(), QString(), QStringLiteral("1,504,165"),
                 QStringLiteral("123")});
    h.PrintGrids = {g};
    return h;
}

} // namespace printfixture
