// soramame-cli report: rows of the monthly statements and lists as text and CSV, the options
// and their errors, and the print hand-over values of the same reports.

#include "fixture.h"

#include "books/core/context.h"
#include "cli/cli.h"
#include "cli/cli_reports.h"
#include "cli/cli_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace sora;

namespace {

// Books shared by the report tests: a home set up through the CLI init command with a period
// start, then two journal rows written straight into SiwakeTable.
struct ReportHome {
    QTemporaryDir home;
    ScriptedPrompter prompter;

    ReportHome() {
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        // A failed init throws, so the test stops before any report runs on a home that was never
        // set up.
        if (RunCli({"--home", home.path(), "init", "--start", "20240401"}, o, e,
                   QDir::currentPath()) != 0)
            throw std::runtime_error(err.toStdString());
        // This context exists only for seeding; each report call below builds a fresh AppContext
        // on the same home, so it reads the rows from the books.
        AppContext ctx(home.path(), &prompter);
        CliOpenBooks(ctx);
        // Cash 1 against fees 35 (kind 1 department 1) and wages 41 (no department).
        const QString sql = QStringLiteral(
            "INSERT INTO SiwakeTable (DenNo, GyoNo, Hizuke, Bumonid, KariBun, Kariid, "
            "Kari_KingakuC, KasiBun, Kasiid, Kasi_KingakuC, Tekiyou, FurikaeBetu, DelChk, "
            "PASSWORDCHK) VALUES (?1, 1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?6, ?9, 1, 0, 0)");
        // The bound values fill DenNo, Hizuke, Bumonid, the debit category and account, the amount
        // (placeholder 6 serves both sides), the credit category and account, and the description;
        // this row debits cash 1,234,567 against fees in department 1.
        ctx.books.db().exec(sql, {1, 20240405, 1, 1, 1, 1234567, 10, 35, "会費, 4月"});
        // The second row has department 0: wages, account 41 in category 11, debited 2,000 against
        // a credit to cash.
        ctx.books.db().exec(sql, {2, 20240510, 0, 11, 41, 2000, 1, 1, "給料"});
    }

    int report(const QStringList& args, QString* out) {
        AppContext ctx(home.path(), &prompter);
        QTextStream o(out);
        // Usage errors leave as exceptions; the flush makes out hold everything written before the
        // return.
        const int rc = CliReport(ctx, args, o);
        o.flush();
        return rc;
    }
};

} // namespace

TEST(CliReport, RowsAsTextAndCsv) {
    ReportHome h;
    QString text;
    // Month 2 is the period's second month, which holds the wages row.
    ASSERT_EQ(h.report({"trial-balance", "--month", "2"}, &text), 0);
    QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.first(),
              QStringLiteral("前月繰越\t当月分\t残高\t科目名\t残高\t当月分\t前月繰越"));
    // Cash carries 1,234,567 forward, has no debit this month, and has a balance of 1,232,567
    // after the 2,000 credit shown on the right side.
    EXPECT_TRUE(lines.contains(QStringLiteral("1,234,567\t\t1,232,567\t現金\t\t2,000")));

    QString csv;
    ASSERT_EQ(h.report({"trial-balance", "--month", "2", "--csv"}, &csv), 0);
    // The CSV form drops the thousands separators and keeps the empty cells.
    EXPECT_TRUE(csv.contains(QStringLiteral("\n1234567,,1232567,現金,,2000,\n")));

    QString list;
    ASSERT_EQ(h.report({"by-account", "--category", "10", "--csv"}, &list), 0);
    lines = list.split('\n', Qt::SkipEmptyParts);
    // The list has a header line and one line for the fees row.
    ASSERT_EQ(lines.size(), 2);
    // A description with a comma is quoted; line breaks of a cell become blanks.
    EXPECT_EQ(lines[1], QStringLiteral("1,2024/04/05,1234567,特定非営利活動に係る事業 会費,"
                                       "流動資産 現金,\"会費, 4月\",経常収入 会費収入,1234567,"
                                       "振替 伝票,"));

    QString business;
    ASSERT_EQ(h.report({"aggregation", "--list", "business", "--kind", "1", "--csv"}, &business),
              0);
    // The label begins with a full-width space.
    EXPECT_TRUE(business.contains(QStringLiteral("\n　会費収入,1234567,1234567,1234567,")));

    QString summary;
    ASSERT_EQ(h.report({"by-account", "--summary", "--dept", "kind:1", "--month", "2"}, &summary),
              0);
    // The wages row has no department, yet it is counted in kind 1, so its 2,000 credit appears.
    EXPECT_TRUE(summary.contains(QStringLiteral("流動資産 現金\t1,234,567\t\t2,000\t1,232,567")));
}

TEST(CliReport, OptionErrors) {
    ReportHome h;
    // Each argument list must throw CliUsageError with a message that contains the given text,
    // either the option at fault or the list of known reports.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"balance"}, "known: trial-balance, monthly-bs, monthly-is, by-account, aggregation"},
        {{"monthly-bs", "--month", "13"}, "--month"},
        {{"monthly-bs", "--next", "--month", "4"}, "--month"},
        {{"monthly-is", "--year", "--month", "2"}, "--year"},
        {{"monthly-is", "--kind", "7"}, "--kind"},
        {{"by-account", "--dept", "floor:3"}, "department scope"},
        {{"by-account", "--category", "19"}, "--category"},
        {{"aggregation", "--list", "4"}, "--list"},
        {{"aggregation", "--bogus"}, "--bogus"},
    };
    for (const auto& c : cases) {
        QString out;
        try {
            // A normal return counts as a failure; an exception of any other type ends the test.
            h.report(c.args, &out);
            ADD_FAILURE() << c.args.join(' ').toStdString() << ": no error";
        } catch (const CliUsageError& e) {
            EXPECT_TRUE(e.msg.contains(QString::fromUtf8(c.message)))
                << c.args.join(' ').toStdString() << ": " << e.msg.toStdString();
        }
    }
}

TEST(CliReport, PrintHandOverOfEachReport) {
    ReportHome h;
    AppContext ctx(h.home.path(), &h.prompter);
    CliOpenBooks(ctx);
    const struct {
        QString name;
        QStringList args;
        QString family;
        int mode;
    } cases[] = {
        {"trial-balance", {}, "月次", 4},
        {"monthly-bs", {"--month", "3"}, "月次", 1},
        {"monthly-is", {"--current-month"}, "月次", 2},
        {"by-account", {"--summary"}, "月次", 3},
        {"aggregation", {"--list", "1"}, "一覧表", -1},
        {"annual-list", {}, "年間一覧表", -1},
    };
    for (const auto& c : cases) {
        // The hand-over is reset so that each case shows only its own values.
        ctx.hand = HandOver();
        ASSERT_TRUE(CliPrepareReportPrint(ctx, c.name, c.args)) << c.name.toStdString();
        EXPECT_EQ(ctx.hand.ReportFamily, c.family) << c.name.toStdString();
        // A mode of -1 marks the cases whose FormMode is not checked.
        if (c.mode > 0) {
            EXPECT_EQ(ctx.hand.FormMode, c.mode) << c.name.toStdString();
        }
        EXPECT_EQ(ctx.hand.PrintGrids.size(), 1) << c.name.toStdString();
    }
    // After the loop, ctx.hand still holds the values of the last case, annual-list.
    EXPECT_EQ(ctx.hand.HandOverText,
              QStringLiteral("部門全て,経常収入集計一覧表,(年間) 2024年04月01日～2025年03月31日"));
    // The by-business list has no printed layout.
    EXPECT_FALSE(CliPrepareReportPrint(ctx, "aggregation", {"--list", "business"}));
}
