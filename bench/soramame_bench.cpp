// soramame_bench: the time the program's operations take on large books, measured inside one
// process with Google Benchmark, plus the helpers bench/run needs around it.
//
//   soramame_bench --home DIR [benchmark flags]   measure on the books of DIR (they are changed
//                                                  only by the slip-saving measurement, which
//                                                  removes its slips again)
//   soramame_bench --smoke [benchmark flags]      make small books in a temporary folder and
//                                                  run every measurement on them once
//   soramame_bench accounts --home DIR            the accounts the ledger measurements use:
//                                                  "cash|light <tab> id <tab> ledger name <tab>
//                                                  rows"
//   soramame_bench balances --home DIR            every account's closing balance of the year
//                                                  from the trial balance, as the ledger journal
//                                                  names it: "name <tab> amount", debit positive
//   soramame_bench cli ARGS…                      soramame-cli with the generate and export
//                                                  commands and the report commands
//   soramame_bench decrypt --home DIR             the chart and the journal of every data set
//                                                  of DIR written plain (unencrypted)
//   soramame_bench --plain …                      every mode above on the plain store: the
//                                                  encryption at rest is off in this process

#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/period.h"
#include "books/core/settings.h"
#include "books_reports/core/aggregation.h"
#include "books_reports/core/figures_by_account.h"
#include "books_reports/core/journalbook.h"
#include "books_reports/core/ledger.h"
#include "books_reports/core/monthly_statements.h"
#include "books_reports/core/trial_balance.h"
#include "cli/cli.h"
#include "cli/cli_books.h"
#include "cli/cli_data.h"
#include "cli/cli_init.h"
#include "cli/cli_reports.h"
#include "shell/core/startup.h"
#include "slips/core/export.h"
#include "slips/core/generator.h"
#include "slips/core/slip.h"
#include "statements/core/activity.h"
#include "statements/core/balance_sheet.h"
#include "statements/core/budget.h"
#include "statements/core/inventory.h"
#include "statements/core/net_property.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

using namespace sora;

namespace {

QString gHome;

double peakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The books as the program has them after its start: settings, books and caches.
struct OpenedBooks {
    ScriptedPrompter prompter;
    AppContext ctx;
    Startup startup;
    explicit OpenedBooks(const QString& home) : ctx(home, &prompter) {
        const Startup::Result r = startup.firstActivation(ctx, [] { return false; });
        if (r.outcome != Startup::Outcome::Running || ctx.Seti.PeriodStart == 0)
            throw std::runtime_error("the books of " + home.toStdString() +
                                     " do not open: " + r.error.toStdString());
    }
};

std::unique_ptr<OpenedBooks> gBooks;

OpenedBooks& books() {
    if (!gBooks)
        gBooks = std::make_unique<OpenedBooks>(gHome);
    return *gBooks;
}

struct LedgerAccounts {
    int cash = kCashAccount;
    qint64 cashRows = 0;
    int light = 0;
    qint64 lightRows = 0;
};

// The cash account, and a light account: the least used account that still carries about a
// thousandth of the rows (so that its ledger is not empty on small books).
LedgerAccounts ledgerAccounts(AppContext& ctx) {
    LedgerAccounts la;
    const QVector<Row> rows = ctx.books.db().query(QStringLiteral(
        "SELECT id, COUNT(*) FROM (SELECT Kariid AS id FROM SiwakeTable WHERE PASSWORDCHK=0 AND "
        "DelChk=0 UNION ALL SELECT Kasiid FROM SiwakeTable WHERE PASSWORDCHK=0 AND DelChk=0) "
        "GROUP BY id ORDER BY 2, 1"));
    qint64 total = 0;
    for (const Row& r : rows)
        total += r.values.at(1).toLongLong();
    const qint64 floor = std::max<qint64>(1, total / 2 / 1000);
    for (const Row& r : rows) {
        const int id = r.values.at(0).toInt();
        const qint64 n = r.values.at(1).toLongLong();
        if (id == la.cash)
            la.cashRows = n;
        if (la.light == 0 && n >= floor && id != la.cash) {
            la.light = id;
            la.lightRows = n;
        }
    }
    if (la.light == 0 && !rows.isEmpty()) {
        la.light = rows.first().values.at(0).toInt();
        la.lightRows = rows.first().values.at(1).toLongLong();
    }
    return la;
}

const LedgerAccounts& chosenAccounts() {
    static std::optional<LedgerAccounts> la;
    if (!la)
        la = ledgerAccounts(books().ctx);
    return *la;
}

void finish(benchmark::State& state) {
    state.counters["peak_MiB"] = peakMiB();
}

// ---- measurements -------------------------------------------------------------------------

// Start-up to a usable main menu: settings, OpenBooks, the journal's normalisation, caches.
void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) {
        OpenedBooks b(gHome);
        benchmark::DoNotOptimize(b.ctx.cache.accounts.size());
    }
    finish(state);
}

// OpenBooks plus loading the caches, on settings already read.
void BM_OpenBooks(benchmark::State& state) {
    ScriptedPrompter prompter;
    AppContext ctx(gHome, &prompter);
    LoadSettings(ctx);
    for (auto _ : state) {
        OpenBooks(ctx);
        LoadDepartmentKinds(ctx);
        LoadDepartments(ctx);
        LoadAccounts(ctx);
        benchmark::DoNotOptimize(ctx.cache.accounts.size());
    }
    finish(state);
}

// Saving a new transfer slip of three lines as the slip form does (next slip number, then
// SaveSlip). The slip is removed again outside the measured time.
void BM_SaveSlip(benchmark::State& state) {
    AppContext& ctx = books().ctx;
    const Kamokudata_Type* cash = FindAccount(ctx, kCashAccount);
    const Kamokudata_Type* bank = nullptr;
    const Kamokudata_Type* cost = nullptr;
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        if (!bank && a.KamokuBun == 1 && a.Kamokuid != kCashAccount)
            bank = &a;
        if (!cost && (a.KamokuBun == 11 || a.KamokuBun == 14))
            cost = &a;
    }
    if (!bank || !cash || !cost) {
        state.SkipWithError("the chart of accounts lacks the accounts of the slip");
        return;
    }
    const int date = ctx.Seti.PeriodStart;
    for (auto _ : state) {
        SlipLines lines;
        const int no = NewSlip(ctx, lines);
        for (int i = 0; i < 3; ++i) {
            itiranSet& l = lines[size_t(i)];
            SetLineDepartment(l, nullptr);
            SetLineAccount(l, 0, *cost);
            SetLineAccount(l, 1, i == 2 ? *cash : *bank);
            l.Kari_KingakuC = l.Kasi_KingakuC = 1000 * (i + 1);
            l.Tekiyou = QStringLiteral("計測用の伝票");
        }
        SaveSlip(ctx, lines, no, kSlipTransfer, date);
        state.PauseTiming();
        ctx.books.ExecSql(
            QStringLiteral("DELETE FROM SiwakeTable WHERE DenNo=?1 AND PASSWORDCHK=0"), {no});
        state.ResumeTiming();
    }
    finish(state);
}

// The general ledger of an account: loading its rows with running balances.
void ledger(benchmark::State& state, bool cash, bool year) {
    AppContext& ctx = books().ctx;
    const LedgerAccounts& la = chosenAccounts();
    LedgerModel model(ctx, ctx.hand.LedgerClipboard);
    ctx.hand.LedgerAccountId = cash ? la.cash : la.light;
    model.open(ctx.Seti.PeriodStart);
    if (year)
        model.selectPeriod(PeriodKind::Year);
    for (auto _ : state) {
        model.reload();
        benchmark::DoNotOptimize(model.lines().size());
    }
    state.counters["lines"] = double(model.storedCount());
    finish(state);
}
void BM_LedgerCashYear(benchmark::State& s) {
    ledger(s, true, true);
}
void BM_LedgerCashMonth(benchmark::State& s) {
    ledger(s, true, false);
}
void BM_LedgerLightYear(benchmark::State& s) {
    ledger(s, false, true);
}
void BM_LedgerLightMonth(benchmark::State& s) {
    ledger(s, false, false);
}

// The journal book of the first month.
void BM_JournalMonth(benchmark::State& state) {
    AppContext& ctx = books().ctx;
    JournalBookModel model(ctx);
    model.open();
    for (auto _ : state) {
        model.reload();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["lines"] = double(model.loadedCount());
    finish(state);
}

DateRange yearRange(const AppContext& ctx) {
    return FiscalMonthRange(ctx.Seti, PeriodKind::Year, 1);
}

// The trial balance of the year over all department kinds.
void BM_TrialBalanceYear(benchmark::State& state) {
    AppContext& ctx = books().ctx;
    const DateRange year = yearRange(ctx);
    for (auto _ : state)
        benchmark::DoNotOptimize(TrialBalanceGrid(ctx, year, 99).rowCount());
    finish(state);
}

// The trial balance of the last month: the months before it are carried.
void BM_TrialBalanceMonth(benchmark::State& state) {
    AppContext& ctx = books().ctx;
    const DateRange month = FiscalMonthRange(ctx.Seti, PeriodKind::Current, 12);
    for (auto _ : state)
        benchmark::DoNotOptimize(TrialBalanceGrid(ctx, month, 99).rowCount());
    finish(state);
}

// The monthly balance sheet and income statement at the last month (cumulative: the longest).
void BM_BalanceSheet(benchmark::State& state) {
    AppContext& ctx = books().ctx;
    const int end = StatementEndDate(ctx.Seti, PeriodKind::Current, 12);
    for (auto _ : state)
        benchmark::DoNotOptimize(BalanceSheetGrid(ctx, end, 99).rowCount());
    finish(state);
}

void BM_IncomeStatement(benchmark::State& state) {
    AppContext& ctx = books().ctx;
    const DateRange range = IncomeStatementRange(ctx.Seti, PeriodKind::Current, 12, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(IncomeStatementGrid(ctx, range, 99, false).rowCount());
    finish(state);
}

// The by-business list of the year for department kind 1.
void BM_BusinessList(benchmark::State& state) {
    AppContext& ctx = books().ctx;
    const DateRange year = yearRange(ctx);
    for (auto _ : state)
        benchmark::DoNotOptimize(BusinessListRows(ctx, year, 1).grid.rowCount());
    finish(state);
}

// The per-category list of business costs, by day over the first month.
void BM_CategoryListMonth(benchmark::State& state) {
    AppContext& ctx = books().ctx;
    const DateRange month = FiscalMonthRange(ctx.Seti, PeriodKind::Current, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            AggregationCategoryList(ctx, 1, PeriodKind::Current, month, ReportScope::All())
                .grid.rowCount());
    finish(state);
}

// The figures by account of the current assets (cash and the bank accounts: the busiest
// category), every row of the first month.
void BM_FiguresListMonth(benchmark::State& state) {
    AppContext& ctx = books().ctx;
    const DateRange month = FiscalMonthRange(ctx.Seti, PeriodKind::Current, 1);
    qint64 rows = 0;
    for (auto _ : state) {
        rows = FiguresListRows(ctx, month, ReportScope::All(), 1).grid.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["lines"] = double(rows);
    finish(state);
}

// The settlement statements of the whole year: all departments (99) where the statement has
// that page, and department kind 1.
template <StatementRows (*Statement)(AppContext&, int), int Kind>
void BM_Settlement(benchmark::State& state) {
    AppContext& ctx = books().ctx;
    for (auto _ : state)
        benchmark::DoNotOptimize(Statement(ctx, Kind).size());
    finish(state);
}

StatementRows budgetAll(AppContext& ctx, int kind) {
    return BudgetStatement(ctx, kind, true);
}

void registerBenchmarks() {
    struct Entry {
        const char* name;
        void (*fn)(benchmark::State&);
    };
    static const Entry entries[] = {
        {"start_up", BM_StartUp},
        {"open_books", BM_OpenBooks},
        {"save_slip", BM_SaveSlip},
        {"ledger_cash_year", BM_LedgerCashYear},
        {"ledger_cash_month", BM_LedgerCashMonth},
        {"ledger_light_year", BM_LedgerLightYear},
        {"ledger_light_month", BM_LedgerLightMonth},
        {"journal_month", BM_JournalMonth},
        {"trial_balance_year", BM_TrialBalanceYear},
        {"trial_balance_month", BM_TrialBalanceMonth},
        {"balance_sheet", BM_BalanceSheet},
        {"income_statement", BM_IncomeStatement},
        {"business_list", BM_BusinessList},
        {"category_list_month", BM_CategoryListMonth},
        {"figures_list_month", BM_FiguresListMonth},
        {"settlement_is_all", BM_Settlement<ActivityStatement, 99>},
        {"settlement_is_kind", BM_Settlement<ActivityStatement, 1>},
        {"settlement_bs_all", BM_Settlement<BalanceSheetStatement, 99>},
        {"settlement_bs_kind", BM_Settlement<BalanceSheetStatement, 1>},
        {"net_property_kind", BM_Settlement<NetPropertyStatement, 1>},
        {"inventory_kind", BM_Settlement<InventoryStatement, 1>},
        {"budget_kind", BM_Settlement<budgetAll, 1>},
    };
    for (const Entry& e : entries)
        benchmark::RegisterBenchmark(e.name, e.fn)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// ---- helpers for bench/run ----------------------------------------------------------------

int printAccounts(QTextStream& out) {
    AppContext& ctx = books().ctx;
    const LedgerAccounts& la = chosenAccounts();
    out << "cash\t" << la.cash << '\t' << LedgerAccountName(ctx, la.cash) << '\t' << la.cashRows
        << '\n';
    out << "light\t" << la.light << '\t' << LedgerAccountName(ctx, la.light) << '\t' << la.lightRows
        << '\n';
    return 0;
}

int printBalances(QTextStream& out) {
    AppContext& ctx = books().ctx;
    QStringList lines;
    for (const TrialBalanceLine& l : TrialBalanceLines(ctx, yearRange(ctx), 99)) {
        const qint64 movement = l.debitNatured ? l.debit - l.credit : l.credit - l.debit;
        const qint64 closing = l.carried + movement;
        const qint64 debitSense = l.debitNatured ? closing : -closing;
        if (debitSense != 0)
            lines << LedgerAccountName(ctx, l.account) + QLatin1Char('\t') +
                         QString::number(debitSense);
    }
    lines.sort();
    for (const QString& l : lines)
        out << l << '\n';
    return 0;
}

// Writes the encrypted table files of every data set below DIR/dat plain.
int decryptBooks(const QString& home) {
    const QDir dat(QDir(home).filePath(QStringLiteral("dat")));
    for (const QString& set : dat.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString& t : EncryptedTables()) {
            const QString file = QDir(dat.filePath(set)).filePath(t + QStringLiteral(".dat"));
            if (!QFileInfo::exists(file) || IsPlainDatabaseFile(file))
                continue;
            const QString copy = file + QStringLiteral(".plain");
            WriteCopyUnderKey(file, copy, CurrentTableKey(), QByteArray());
            SwitchInCopy(copy, file);
        }
    }
    return 0;
}

// Small books in a temporary folder: a registered period and a few thousand rows.
QString makeSmokeBooks(QTemporaryDir& dir) {
    const QDir seed(QStringLiteral(SORAMAME_SOURCE_DIR "/seed"));
    for (const QString& name : seed.entryList(QDir::Files))
        QFile::copy(seed.filePath(name), QDir(dir.path()).filePath(name));
    ScriptedPrompter prompter;
    AppContext ctx(dir.path() + QLatin1Char('/'), &prompter);
    InitRequest req;
    req.start = 20240401;
    const QString error = InitBooks(ctx, req);
    if (!error.isEmpty())
        throw std::runtime_error("init: " + error.toStdString());
    OpenedBooks b(dir.path() + QLatin1Char('/'));
    GenerateBooks(b.ctx, 3000, 7, 2);
    return dir.path() + QLatin1Char('/');
}

// Takes "--home DIR" (or "--smoke") out of the arguments.
bool takeOption(std::vector<char*>& args, const char* name, std::string* value) {
    for (size_t i = 1; i < args.size(); ++i) {
        if (std::string(args[i]) != name)
            continue;
        if (value) {
            if (i + 1 >= args.size())
                throw std::runtime_error(std::string(name) + " needs a value");
            *value = args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        } else {
            args.erase(args.begin() + long(i));
        }
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    std::vector<char*> args(argv, argv + argc);
    try {
        // The plain store, to measure what the encryption at rest costs.
        if (takeOption(args, "--plain", nullptr))
            SetTableEncryption(false);
        if (args.size() >= 2 && std::string(args[1]) == "cli") {
            QStringList cliArgs = QCoreApplication::arguments().mid(2);
            const QMap<QString, CliCommand> extra{
                {QStringLiteral("generate"), CliGenerate}, {QStringLiteral("export"), CliExport},
                {QStringLiteral("report"), CliReport},     {QStringLiteral("ledger"), CliLedger},
                {QStringLiteral("journal"), CliJournal},
            };
            const int rc = RunCli(cliArgs, out, err, QCoreApplication::applicationDirPath(), extra);
            out.flush();
            err.flush();
            return rc;
        }
        QString mode;
        if (args.size() >= 2 &&
            (std::string(args[1]) == "accounts" || std::string(args[1]) == "balances" ||
             std::string(args[1]) == "decrypt")) {
            mode = QString::fromUtf8(args[1]);
            args.erase(args.begin() + 1);
        }
        std::string home;
        std::unique_ptr<QTemporaryDir> smokeDir;
        if (takeOption(args, "--smoke", nullptr)) {
            smokeDir = std::make_unique<QTemporaryDir>();
            gHome = makeSmokeBooks(*smokeDir);
        } else if (takeOption(args, "--home", &home)) {
            gHome = QDir(QString::fromStdString(home)).absolutePath() + QLatin1Char('/');
        } else {
            err << "usage: soramame_bench (--home DIR | --smoke) [benchmark flags]\n"
                   "       soramame_bench accounts|balances --home DIR\n"
                   "       soramame_bench cli ARGS...\n";
            return 2;
        }
        int rc = 0;
        if (mode == QLatin1String("decrypt")) {
            rc = decryptBooks(gHome);
        } else if (mode == QLatin1String("accounts")) {
            rc = printAccounts(out);
        } else if (mode == QLatin1String("balances")) {
            rc = printBalances(out);
        } else {
            int n = int(args.size());
            benchmark::Initialize(&n, args.data());
            if (benchmark::ReportUnrecognizedArguments(n, args.data()))
                return 2;
            registerBenchmarks();
            books(); // open the books before the first measurement
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        gBooks.reset();
        return rc;
    } catch (const DbError& e) {
        err << "soramame_bench: " << e.message() << "\n";
    } catch (const GenerateError& e) {
        err << "soramame_bench: " << e.msg << "\n";
    } catch (const std::exception& e) {
        err << "soramame_bench: " << e.what() << "\n";
    }
    return 1;
}
