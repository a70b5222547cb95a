// Slips in memory and in the journal: numbering, the mapping of the slip kinds to journal rows,
// incomplete and marked lines, saving twice, all-or-nothing saves, trashing.

#include "slip_fixture.h"

#include "books/core/money.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

using namespace sora;
using soratest::CashLine;
using soratest::JournalRow;
using soratest::SlipRows;
using soratest::TransferLine;

namespace {

// Each test gets fresh books with caches loaded.
struct SlipStore : ::testing::Test {
    soratest::BooksFixture f;
    AppContext& ctx = f.ctx;
    void SetUp() override { f.loadCaches(); }
    // Dereferences the lookup, so it is only called with account ids of the seeded chart.
    const Kamokudata_Type& account(int id) { return *FindAccount(ctx, id); }
};

// On an empty journal the first number is 1. Eight slips take 1 to 8, and slip 8 is then trashed;
// the next number is still 9, so trashed numbers are not reused. The marker row's DenNo of 2082 is
// ignored; otherwise the answer would be 2083.
TEST_F(SlipStore, NewSlipNumberSkipsTrashedSlipsAndTheMarker) {
    SlipLines lines;
    EXPECT_EQ(NewSlip(ctx, lines), 1);
    for (int i = 0; i < 8; ++i)
        soratest::StoreTransferSlip(ctx, 20240410, {{2, 1, 1000}});
    TrashSlip(ctx, 8);
    // The marker row carries the data version in DenNo; it never counts as a slip.
    ctx.books.db().exec(QStringLiteral("UPDATE SiwakeTable SET DenNo=2082 WHERE PASSWORDCHK=1"));
    // Filled before the call to show that NewSlip clears what was there.
    lines[0] = TransferLine(ctx, 2, 1, 5);
    EXPECT_EQ(NewSlip(ctx, lines), 9);
    EXPECT_EQ(lines[0].Kariid, 0) << "NewSlip empties the lines";
    // The single trashed row is slip 8's one line.
    EXPECT_EQ(soratest::Journal(ctx, QStringLiteral("DelChk=1")).size(), 1);
}

// A receipt debits cash and credits the counter account, and a payment does the reverse. Either
// way the cash side gets cash's chart category and a sub of 0, and the counter side gets account
// 12's category.
TEST_F(SlipStore, CashSlipsPutCashOnTheirSide) {
    struct Case {
        int kind;
        int expectKari, expectKasi;
    };
    const Case cases[] = {{kSlipCashReceipt, 1, 12}, {kSlipCashPayment, 12, 1}};
    for (const Case& c : cases) {
        SlipLines lines;
        const int no = NewSlip(ctx, lines);
        lines[0] = CashLine(ctx, 12, 3000, QStringLiteral("receipt"));
        SaveSlip(ctx, lines, no, c.kind, 20240415, 20240501);

        const QVector<JournalRow> rows = SlipRows(ctx, no);
        ASSERT_EQ(rows.size(), 1) << c.kind;
        const JournalRow& r = rows[0];
        EXPECT_EQ(r.Kariid, c.expectKari);
        EXPECT_EQ(r.Kasiid, c.expectKasi);
        const int cashBun = account(1).KamokuBun;
        EXPECT_EQ(c.kind == kSlipCashReceipt ? r.KariBun : r.KasiBun, cashBun);
        EXPECT_EQ(c.kind == kSlipCashReceipt ? r.KariSub : r.KasiSub, 0);
        EXPECT_EQ(c.kind == kSlipCashReceipt ? r.KasiBun : r.KariBun, account(12).KamokuBun);
        EXPECT_EQ(r.Kari, 3000);
        EXPECT_EQ(r.Kasi, 3000);
        EXPECT_EQ(r.FurikaeBetu, c.kind);
        EXPECT_EQ(r.GyoNo, 1);
        EXPECT_EQ(r.Hizuke, 20240415);

        // LoadSlip returns the slip date. The line comes back with the counter account and a
        // positive amount; with no department set, the department name is NoDepartmentName().
        SlipLines back;
        EXPECT_EQ(LoadSlip(ctx, back, no, c.kind), 20240415);
        EXPECT_EQ(back[0].Aiteid, 12);
        EXPECT_EQ(back[0].AiteName, account(12).KamokuName);
        EXPECT_EQ(back[0].SignedKingaku, 3000);
        EXPECT_EQ(back[0].KariBumonName, NoDepartmentName());
    }
}

TEST_F(SlipStore, CashOnTheWrongSideLoadsNegatedAndIsSavedBackAsItWas) {
    // Cash credited on a receipt, cash debited on a payment: the counter account is the side
    // that is not cash, the amount is shown negated, and saving again changes no account.
    struct Case {
        int kind, debit, credit;
    };
    // Each slip is stored as a transfer, with cash on the side opposite to where its cash kind
    // puts it.
    for (const Case& c : {Case{kSlipCashReceipt, 12, 1}, Case{kSlipCashPayment, 1, 12}}) {
        SlipLines lines;
        const int no = NewSlip(ctx, lines);
        lines[0] = TransferLine(ctx, c.debit, c.credit, 700);
        SaveSlip(ctx, lines, no, kSlipTransfer, 20240415, 20240501);
        SlipLines back;
        LoadSlip(ctx, back, no, c.kind);
        EXPECT_EQ(back[0].Aiteid, 12) << c.kind;
        EXPECT_EQ(back[0].AiteName, account(12).KamokuName);
        EXPECT_EQ(back[0].SignedKingaku, -700);
        back[0].Tekiyou = QStringLiteral("saved again");
        // Saved again under the cash kind with only the description changed. The stored debit and
        // credit must stay as first written, and the amount stays a positive 700.
        SaveSlip(ctx, back, no, c.kind, 20240415, 20240502);
        const QVector<JournalRow> rows = SlipRows(ctx, no);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].Kariid, c.debit) << c.kind;
        EXPECT_EQ(rows[0].Kasiid, c.credit) << c.kind;
        EXPECT_EQ(rows[0].Kari, 700);
        EXPECT_EQ(rows[0].Tekiyou, QStringLiteral("saved again"));
    }
}

TEST_F(SlipStore, CashAgainstCashIsNeverStored) {
    // Whatever path fills a cash line, a counter account of cash is refused before any write.
    const int stored = soratest::StoreTransferSlip(ctx, 20240410, {{2, 1, 100}});
    for (int kind : {kSlipCashReceipt, kSlipCashPayment}) {
        SlipLines lines;
        const int no = NewSlip(ctx, lines);
        lines[0] = CashLine(ctx, 12, 500);
        // The second line's counter account is cash itself.
        lines[1] = CashLine(ctx, kCashAccount, 300);
        // SaveSlip must throw DbError with 現金は選択できません. Even the valid first line is not stored,
        // and its id stays 0.
        try {
            SaveSlip(ctx, lines, no, kind, 20240415, 20240501);
            ADD_FAILURE() << "stored cash against cash, kind " << kind;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("現金は選択できません"));
        }
        EXPECT_TRUE(SlipRows(ctx, no).isEmpty()) << "nothing of the slip is stored";
        EXPECT_EQ(lines[0].id, 0);

        // A SlipWriter refuses the same lines when they are queued.
        SlipWriter writer(ctx, 20240501);
        EXPECT_THROW(writer.queue(no, kind, 20240415, lines), DbError);
    }
    const QVector<JournalRow> all = soratest::Journal(ctx);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].DenNo, stored);
}

TEST_F(SlipStore, IncompleteLinesAreSkippedAndLineNumbersKept) {
    SlipLines lines;
    const int no = NewSlip(ctx, lines);
    lines[0] = TransferLine(ctx, 2, 1, 100, QStringLiteral("first"));
    lines[2] = TransferLine(ctx, 3, 2, 300, QStringLiteral("third"));
    lines[3] = TransferLine(ctx, 3, 0, 400, QStringLiteral("debit only"));
    SaveSlip(ctx, lines, no, kSlipTransfer, 20240420, 20240501);

    QVector<JournalRow> rows = SlipRows(ctx, no);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].GyoNo, 1);
    EXPECT_EQ(rows[1].GyoNo, 3);
    EXPECT_EQ(rows[1].Tekiyou, QStringLiteral("third"));
    EXPECT_EQ(lines[3].id, 0) << "an incomplete line stays unstored";
    EXPECT_EQ(lines[0].id, rows[0].id) << "each new line takes the id of its own row";
    EXPECT_EQ(lines[2].id, rows[1].id);

    // Loading packs the rows, so the third line comes back at index 1. Saving it again updates its
    // row, which keeps GyoNo 3.
    SlipLines back;
    LoadSlip(ctx, back, no, kSlipTransfer);
    EXPECT_EQ(back[1].Tekiyou, QStringLiteral("third")) << "the third line loads as line 2";
    back[1].Tekiyou = QStringLiteral("third, edited");
    SaveSlip(ctx, back, no, kSlipTransfer, 20240420, 20240502);
    rows = SlipRows(ctx, no);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].GyoNo, 3) << "an updated row keeps its line number";
    EXPECT_EQ(rows[1].Tekiyou, QStringLiteral("third, edited"));
}

// The first save gives each line the id of its new row. The second save must update those same
// rows, and its new date 20240421 applies to every line, including the unchanged first one.
TEST_F(SlipStore, SavingAgainUpdatesInPlaceAndNeverStoresTwice) {
    SlipLines lines;
    const int no = NewSlip(ctx, lines);
    lines[0] = TransferLine(ctx, 2, 1, 100);
    lines[1] = TransferLine(ctx, 5, 2, 200);
    SaveSlip(ctx, lines, no, kSlipTransfer, 20240420, 20240501);
    const QVector<JournalRow> first = SlipRows(ctx, no);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(lines[0].id, first[0].id) << "stored lines take the ids of their new rows";
    EXPECT_EQ(lines[1].id, first[1].id);

    lines[1].Kari_KingakuC = lines[1].Kasi_KingakuC = 250;
    SaveSlip(ctx, lines, no, kSlipTransfer, 20240421, 20240502);
    const QVector<JournalRow> second = SlipRows(ctx, no);
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[1].id, first[1].id);
    EXPECT_EQ(second[1].Kari, 250);
    EXPECT_EQ(second[0].Hizuke, 20240421) << "every line follows the slip's date";
}

// The marked second line's row is removed, while the other two rows keep their ids. In memory, the
// removed line loses both its id and its mark.
TEST_F(SlipStore, DeletedLineIsRemovedAtSaveOthersKeepTheirRows) {
    const int no =
        soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}, {3, 1, 200}, {4, 1, 300}});
    SlipLines lines;
    LoadSlip(ctx, lines, no, kSlipTransfer);
    const int keep1 = lines[0].id, gone = lines[1].id, keep3 = lines[2].id;
    lines[1].DeletedMark = true;
    lines[2].Tekiyou = QStringLiteral("changed");
    SaveSlip(ctx, lines, no, kSlipTransfer, 20240420, 20240502);

    const QVector<JournalRow> rows = SlipRows(ctx, no);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, keep1);
    EXPECT_EQ(rows[1].id, keep3);
    EXPECT_EQ(rows[1].Tekiyou, QStringLiteral("changed"));
    EXPECT_EQ(soratest::Journal(ctx, QStringLiteral("id_No=?1"), {gone}).size(), 0);
    EXPECT_EQ(lines[1].id, 0) << "the removed line is cleared in memory";
    EXPECT_FALSE(lines[1].DeletedMark);
}

// A line that carries the id of another slip's row is inserted as a new row with a new id. The
// other slip's row keeps its 100.
TEST_F(SlipStore, LineWithAnotherSlipsRowIsStoredAsNewRow) {
    const int other = soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}});
    const int otherId = SlipRows(ctx, other)[0].id;
    SlipLines lines;
    const int no = NewSlip(ctx, lines);
    lines[0] = TransferLine(ctx, 5, 2, 999);
    lines[0].id = otherId; // e.g. pasted from the other slip
    SaveSlip(ctx, lines, no, kSlipTransfer, 20240425, 20240502);
    ASSERT_EQ(SlipRows(ctx, no).size(), 1);
    EXPECT_NE(lines[0].id, otherId);
    const QVector<JournalRow> untouched = SlipRows(ctx, other);
    ASSERT_EQ(untouched.size(), 1);
    EXPECT_EQ(untouched[0].Kari, 100);
}

TEST_F(SlipStore, FailureMidSlipStoresNothing) {
    const int no = soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}, {3, 1, 200}});
    ctx.books.db().exec(
        QStringLiteral("CREATE TRIGGER \"SiwakeTable\".fail_line3 BEFORE INSERT ON SiwakeTable "
                       "WHEN NEW.GyoNo=3 BEGIN SELECT RAISE(ABORT, 'disk went away'); END"));
    SlipLines lines;
    LoadSlip(ctx, lines, no, kSlipTransfer);
    lines[0].Kari_KingakuC = lines[0].Kasi_KingakuC = 111;
    lines[1].DeletedMark = true;
    lines[2] = TransferLine(ctx, 4, 1, 300);
    const SlipLines before = lines;

    EXPECT_THROW(SaveSlip(ctx, lines, no, kSlipTransfer, 20240420, 20240502), DbError);

    const QVector<JournalRow> rows = SlipRows(ctx, no);
    ASSERT_EQ(rows.size(), 2) << "the deleted line is still there";
    EXPECT_EQ(rows[0].Kari, 100) << "the update of line 1 was rolled back";
    EXPECT_EQ(lines[2].id, 0);
    EXPECT_TRUE(lines[1].DeletedMark) << "memory is left as it was, ready for another try";
    EXPECT_EQ(lines[0].Kari_KingakuC, before[0].Kari_KingakuC);
}

// Quotes, semicolons, SQL-like text, half-width kana and circled digits all round-trip unchanged.
TEST_F(SlipStore, DescriptionsAreStoredAsTyped) {
    const QString texts[] = {QStringLiteral("会費 \"4月分\", 'A'; DROP TABLE SiwakeTable; --"),
                             QStringLiteral("ﾊﾝｶｸ ①～③")};
    SlipLines lines;
    const int no = NewSlip(ctx, lines);
    lines[0] = TransferLine(ctx, 2, 1, 100, texts[0]);
    lines[1] = TransferLine(ctx, 2, 1, 100, texts[1]);
    SaveSlip(ctx, lines, no, kSlipTransfer, 20240420, 20240501);
    SlipLines back;
    LoadSlip(ctx, back, no, kSlipTransfer);
    EXPECT_EQ(back[0].Tekiyou, texts[0]);
    EXPECT_EQ(back[1].Tekiyou, texts[1]);
}

// The categories are zeroed on the line but come back from the chart's records of accounts 12 and
// 2.
TEST_F(SlipStore, SavedRowsCarryTheChartsCategories) {
    SlipLines lines;
    const int no = NewSlip(ctx, lines);
    lines[0] = TransferLine(ctx, 12, 2, 100);
    lines[0].KariBun = lines[0].KasiBun = 0; // a line that lost its categories
    SaveSlip(ctx, lines, no, kSlipTransfer, 20240420, 20240501);
    const JournalRow r = SlipRows(ctx, no)[0];
    EXPECT_EQ(r.KariBun, account(12).KamokuBun);
    EXPECT_EQ(r.KasiBun, account(2).KamokuBun);
}

// Trashing slip a marks both of its rows. TrashSlip(0) leaves the ledger row with DenNo 0 alone,
// so exactly two rows are trashed and slip b is untouched. LoadSlip returns 0 for the trashed
// slip.
TEST_F(SlipStore, TrashSlipMovesOnlyThatSlip) {
    const int a = soratest::StoreTransferSlip(ctx, 20240420, {{2, 1, 100}, {3, 1, 200}});
    const int b = soratest::StoreTransferSlip(ctx, 20240421, {{2, 1, 100}});
    ctx.books.db().exec(QStringLiteral(
        "INSERT INTO SiwakeTable (DenNo, Hizuke, Kariid, Kasiid, DelChk, PASSWORDCHK) "
        "VALUES (0, 20240422, 2, 1, 0, 0)")); // a ledger row
    TrashSlip(ctx, a);
    TrashSlip(ctx, 0);
    EXPECT_EQ(soratest::Journal(ctx, QStringLiteral("DelChk=1")).size(), 2);
    EXPECT_FALSE(SlipRows(ctx, b)[0].DelChk);
    SlipLines lines;
    EXPECT_EQ(LoadSlip(ctx, lines, a, kSlipTransfer), 0) << "a trashed slip loads nothing";
}

// A bulk load queues slips and writes many rows to a statement; the journal must hold exactly
// what saving each slip on its own stores, in the order of the slips, whatever the sizes of the
// statements the queue is cut into. A slip written after queued ones comes after them.
TEST(SlipQueue, QueuedSlipsAreStoredAsSavedOnesInOrder) {
    // Two separate sets of books: one saves each slip on its own, the other queues them. Their
    // journals are then compared row by row.
    soratest::BooksFixture saved, queued;
    saved.loadCaches();
    queued.loadCaches();
    // The kind cycles with n, and slip n has 1+n%kSlipLines lines. Amounts are 100*n+i, so rows
    // are told apart. With more than three lines the second line has no credit or counter; with
    // more than five the fourth is marked. Both are skipped.
    auto slipOf = [](const AppContext& ctx, int n, int& kind) {
        SlipLines lines;
        kind = n % 3 == 0 ? kSlipCashReceipt : n % 3 == 1 ? kSlipTransfer : kSlipCashPayment;
        const int count = 1 + n % kSlipLines;
        for (int i = 0; i < count; ++i) {
            itiranSet& l = lines[static_cast<size_t>(i)];
            const QString text = QStringLiteral("摘要 %1-%2").arg(n).arg(i);
            l = kind == kSlipTransfer ? TransferLine(ctx, 12 + i % 3, 2, 100 * n + i, text, 0)
                                      : CashLine(ctx, 12 + i % 3, 100 * n + i, text);
        }
        if (count > 3)
            lines[1].Kasiid = lines[1].Aiteid = 0; // incomplete: skipped
        if (count > 5)
            lines[3].DeletedMark = true; // marked: skipped
        return lines;
    };
    // About 400 rows: flushes of their own when enough rows wait, full statements and smaller
    // ones.
    constexpr int kSlips = 80;
    // The saved books number slips 1 to 80 explicitly, with the same dates as the queued run.
    for (int n = 1; n <= kSlips; ++n) {
        int kind = 0;
        SlipLines lines = slipOf(saved.ctx, n, kind);
        SaveSlip(saved.ctx, lines, n, kind, 20240401 + n % 28, 20240501);
    }
    int queuedRows = 0;
    {
        // The queued writes run in one transaction, committed only after the last slip.
        Transaction tx(queued.ctx.books.db());
        SlipWriter writer(queued.ctx, 20240501);
        for (int n = 1; n < kSlips; ++n) {
            int kind = 0;
            const SlipLines lines = slipOf(queued.ctx, n, kind);
            // queue returns the count of rows it took for the slip, so the skipped lines are not
            // counted.
            queuedRows += writer.queue(n, kind, 20240401 + n % 28, lines);
        }
        int kind = 0;
        const SlipLines last = slipOf(queued.ctx, kSlips, kind);
        // The last slip is written directly after 79 queued slips, and its rows must come after
        // theirs.
        writer.write(kSlips, kind, 20240401 + kSlips % 28, last);
        tx.commit();
    }
    const QVector<JournalRow> a = soratest::Journal(saved.ctx);
    const QVector<JournalRow> b = soratest::Journal(queued.ctx);
    ASSERT_EQ(a.size(), b.size());
    // The queued rows are all the journal's rows except those of slip 80.
    EXPECT_EQ(queuedRows, b.size() - SlipRows(queued.ctx, kSlips).size());
    // More than four full batches, so flushes of different sizes are all exercised.
    EXPECT_GT(queuedRows, 4 * SlipWriter::kBatchRows);
    for (int i = 0; i < a.size(); ++i) {
        const JournalRow& x = a[i];
        const JournalRow& y = b[i];
        EXPECT_EQ(
            std::tie(x.DenNo, x.GyoNo, x.Hizuke, x.KariBun, x.KariSub, x.Kariid, x.KasiBun,
                     x.KasiSub, x.Kasiid, x.Kari, x.Kasi, x.FurikaeBetu, x.Bumonid, x.Bumonid1),
            std::tie(y.DenNo, y.GyoNo, y.Hizuke, y.KariBun, y.KariSub, y.Kariid, y.KasiBun,
                     y.KasiSub, y.Kasiid, y.Kari, y.Kasi, y.FurikaeBetu, y.Bumonid, y.Bumonid1))
            << "row " << i;
        EXPECT_EQ(x.Tekiyou, y.Tekiyou) << "row " << i;
        if (i > 0) {
            // Increasing ids show that rows were inserted in slip order across all flushes.
            EXPECT_GT(y.id, b[i - 1].id) << "rows keep the order of their slips";
        }
    }
}

// Up to 13 digits, with or without thousands commas, are accepted; empty gives 0, and full-width
// digits and comma are read as ASCII. A 14th digit, a sign, letters, a space and a decimal point
// are refused.
TEST(SlipAmounts, TypedAmounts) {
    struct Case {
        const char16_t* text;
        std::optional<qint64> value;
    };
    const Case cases[] = {
        {u"12,000", 12000},
        {u"12000", 12000},
        {u"", 0},
        {u"9999999999999", 9999999999999LL},
        {u"9,999,999,999,999", 9999999999999LL},
        {u"10000000000000", std::nullopt}, // 14 digits
        {u"-500", std::nullopt},
        {u"12a", std::nullopt},
        {u"１２，０００", 12000}, // what an input method gives
        {u"1 000", std::nullopt},
        {u"1.5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseAmountInput(QString::fromUtf16(c.text)), c.value)
            << QString::fromUtf16(c.text).toStdString();
}

// 99999999999990 / 9999999999999 = 10, so every line of the slip is summed. With max/5 on each
// line, ten lines come to about twice the 64-bit maximum, and the sum must throw MoneyOverflow
// instead of wrapping.
TEST(SlipAmounts, TotalIsCheckedNotWrapped) {
    SlipLines lines;
    for (itiranSet& l : lines)
        l.Kari_KingakuC = 9999999999999LL;
    EXPECT_EQ(SlipTotal(lines), 99999999999990LL);
    for (itiranSet& l : lines)
        l.Kari_KingakuC = std::numeric_limits<qint64>::max() / 5;
    EXPECT_THROW(SlipTotal(lines), MoneyOverflow);
}

TEST(SlipAmounts, HasContentByKind) {
    SlipLines lines;
    lines[4].Kariid = 2;
    EXPECT_FALSE(SlipHasContent(lines, kSlipTransfer));
    lines[4].Kasiid = 3;
    EXPECT_TRUE(SlipHasContent(lines, kSlipTransfer));
    EXPECT_FALSE(SlipHasContent(lines, kSlipCashReceipt));
    lines[7].Aiteid = 12;
    EXPECT_TRUE(SlipHasContent(lines, kSlipCashPayment));
}

} // namespace
