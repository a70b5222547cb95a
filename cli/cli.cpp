/*
 * Runs one soramame-cli command line. A --home pair is taken out first and handed to
 * ResolveAppDir. An empty line or help prints the usage text. The remaining first word then picks
 * an entry of a dispatch table, which pairs each command function with whether it writes. Before
 * any command runs, the data folder's single-instance lock is tried: writing commands are refused
 * when the folder is read-only or the lock is held, and reading commands switch the books to
 * read-only instead. Every error type the commands throw is caught here and becomes one line on
 * err: exit status 2 for usage errors, 1 for the rest.
 */
#include "cli/cli.h"

#include "books/core/appdir.h"
#include "books/core/context.h"
#include "books/core/csv.h"
#include "books/core/textfile.h"
#include "cli/cli_books.h"
#include "cli/cli_chart.h"
#include "cli/cli_data.h"
#include "cli/cli_departments.h"
#include "cli/cli_init.h"
#include "cli/cli_mail.h"
#include "cli/cli_maintenance.h"
#include "cli/cli_online.h"
#include "cli/cli_renewal.h"
#include "cli/cli_repair.h"
#include "cli/cli_reports.h"
#include "cli/cli_settings.h"
#include "cli/cli_settlement_text.h"
#include "cli/cli_statements.h"
#include "cli/cli_support.h"
#include "shell/core/startup.h"

#include <QDir>
#include <QMap>

#include <functional>
#include <stdexcept>

namespace sora {

namespace {

// One row of the dispatch table. `writes` decides whether the command needs the lock and writable
// books, or may run on read-only books.
struct CliEntry {
    CliCommand run;
    bool writes = false;
};

// The help text. It goes to out with status 0 for --help or help, and to err with status 2 when no
// command is given at all. Its command list is kept by hand beside the dispatch table in RunCli.
const char* kUsage =
    "usage: soramame-cli [--home DIR] COMMAND [options]\n"
    "       soramame-cli [--home DIR] [--yes] COMMAND [options]   (--yes answers questions)\n"
    "       books with a password of their own: SORAMAME_PASSWORD=... soramame-cli ...\n"
    "commands:\n"
    "  init --start YYYYMMDD [--end YYYYMMDD] [--year N] [--name NAME] [--simple]\n"
    "       [--org1 TEXT] [--org2 TEXT]     register the first fiscal period\n"
    "  info                                 show the current period and the size of the books\n"
    "  check-update [--url URL] [--timeout SECONDS]\n"
    "                                       compare the program's version with the maker's\n"
    "  import FILE.csv                      store slips from a CSV file (all or nothing)\n"
    "  ledger --account ID [--dept SCOPE] [--month N | --year] [--next] [--csv]\n"
    "                                       the general ledger of one account\n"
    "  journal --month N [--next] [--csv]   the journal of one fiscal month\n"
    "  report NAME [--month N | --year] [--next] [--kind K] [--dept SCOPE] [--category C]\n"
    "         [--current-month] [--summary] [--list 0|1|2|business] [--csv]\n"
    "                                       trial-balance, monthly-bs, monthly-is, by-account,\n"
    "                                       aggregation\n"
    "  report settlement-is|settlement-bs|net-property|inventory|budget [--kind K] [--all]\n"
    "         [--csv]                       the year-end settlement statements\n"
    "  report activity-2012|notes-2012 [--csv]\n"
    "                                       the NPO activity statement and its notes\n"
    "  budget set --key KEY [--kind K] [--amount A] [--choose yes|no]\n"
    "                                       store a budget line's amount or choice\n"
    "  print REPORT [options] -o FILE.pdf   compose a report and write it as a PDF\n"
    "  generate --rows N [--seed S] [--kinds K]\n"
    "                                       fill the books with a realistic generated year\n"
    "  export --format ledger|csv -o FILE   the journal for ledger/hledger, or as import CSV\n"
    "  departments [--csv]                  list kinds, classes, groups and departments\n"
    "  department add --kind K [--class C] [--group G|0|new] [--group-name NAME] --name NAME\n"
    "             [--short TEXT]            add a department (group G, none, or a new group)\n"
    "  department rename ID [NAME] [--short TEXT] | rename-group G NAME | show ID on|off\n"
    "  department delete ID                 delete a department (--yes answers the question)\n"
    "  kind add NAME [--title TEXT] | kind rename K [NAME] [--title TEXT] | kind delete K\n"
    "  accounts [--csv]                     the chart of accounts\n"
    "  account add --category C [--group G | --new-group NAME] --name NAME\n"
    "  account rename ID NAME | rename-group G NAME | rename-category C NAME\n"
    "  account show|hide ID | nature ID debit|credit | delete ID\n"
    "                                       change the chart of accounts\n"
    "  opening --account ID [--kind K] --amount N | --list [--kind K] [--csv]\n"
    "                                       set one opening balance, or list them\n"
    "  period set [--start D] [--end D] [--year N] [--name NAME] [--simple on|off]\n"
    "             [--unify on|off] [--org1 TEXT] [--org2 TEXT]\n"
    "                                       change the current period and its options\n"
    "  period select N                      work on fiscal period N (closed periods read-only)\n"
    "  renew [--name NAME]                  carry the books into the next fiscal period\n"
    "  cancel-renewal                       go back to the period before the last renewal\n"
    "  backup [--to DIR]                    a manual backup of the current data set\n"
    "  restore --from DIR [--yes]           restore the tables and dictionary of one backup\n"
    "  settlement-text --page 6|7|8 [--kind K] --get FILE.rtf | --set FILE.rtf\n"
    "                                       read or store a settlement document's RTF\n"
    "  check                                SQLite's integrity check of every table file\n"
    "  repair TABLE                         rebuild a damaged table file from its readable rows\n"
    "  tidy --outside-period|--trash [--yes]\n"
    "                                       delete journal rows outside the period or in the "
    "trash\n"
    "  mail --to ADDR --subject S --text FILE [--attach DATASET ...] [--server HOST --port N]\n"
    "                                       send a mail to the maker, data sets as cabinets\n";

} // namespace

// Works on a copy of the arguments because --home and --yes are removed before the command sees
// the rest.
int RunCli(const QStringList& argsIn, QTextStream& out, QTextStream& err, const QString& programDir,
           const QMap<QString, CliCommand>& extra) {
    QStringList args = argsIn;
    try {
        QStringList homeArgs;
        // Only the first --home is removed, together with the word after it, so it may stand
        // anywhere. For example, "info --home D" and "--home D info" both leave args as "info".
        const int at = args.indexOf(QStringLiteral("--home"));
        if (at >= 0) {
            // A --home as the last word has no folder after it, which is a usage error with status
            // 2.
            if (at + 1 >= args.size())
                throw CliUsageError(QStringLiteral("--home needs a folder"));
            homeArgs << args.at(at) << args.at(at + 1);
            args.remove(at, 2);
        }
        // Help is checked after --home is removed, so "--home D --help" prints the usage to out as
        // well.
        if (args.isEmpty() || args.first() == QLatin1String("--help") ||
            args.first() == QLatin1String("help")) {
            (args.isEmpty() ? err : out) << kUsage;
            return args.isEmpty() ? 2 : 0;
        }
        // "--yes" answers the questions of any command (see CliPrompter).
        const bool yes = args.removeAll(QStringLiteral("--yes")) > 0;
        // From here on, args holds only the command's own options, which are what the command
        // function receives.
        const QString command = args.takeFirst();
        // The dispatch table: a command's function and whether it writes the books or the
        // settings. A new command is one line here (and one in the usage text).
        QMap<QString, CliEntry> commands{
            {QStringLiteral("init"), {CliInit, true}},
            {QStringLiteral("info"), {CliInfo, false}},
            {QStringLiteral("import"), {CliImport, true}},
            {QStringLiteral("ledger"), {CliLedger, false}},
            {QStringLiteral("journal"), {CliJournal, false}},
            {QStringLiteral("report"), {CliReport, false}},
            {QStringLiteral("budget"), {CliBudget, true}},
            {QStringLiteral("generate"), {CliGenerate, true}},
            {QStringLiteral("export"), {CliExport, false}},
            {QStringLiteral("departments"), {CliDepartments, false}},
            {QStringLiteral("department"), {CliDepartment, true}},
            {QStringLiteral("kind"), {CliKind, true}},
            {QStringLiteral("accounts"), {CliAccounts, false}},
            {QStringLiteral("account"), {CliAccount, true}},
            {QStringLiteral("opening"), {CliOpening, true}},
            {QStringLiteral("period"), {CliPeriod, true}},
            {QStringLiteral("renew"), {CliRenew, true}},
            {QStringLiteral("cancel-renewal"), {CliCancelRenewal, true}},
            {QStringLiteral("backup"), {CliBackup, true}},
            {QStringLiteral("restore"), {CliRestore, true}},
            {QStringLiteral("settlement-text"), {CliSettlementText, true}},
            {QStringLiteral("check"), {CliCheck, false}},
            {QStringLiteral("repair"), {CliRepair, true}},
            {QStringLiteral("tidy"), {CliTidy, true}},
            {QStringLiteral("check-update"), {CliCheckUpdate, false}},
            {QStringLiteral("mail"), {CliMail, false}},
        };
        // Extra commands always count as reading commands. Because QMap::insert overwrites, an
        // extra entry with a built-in name replaces the built-in one.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            commands.insert(it.key(), {it.value(), false});
        // The name is checked before the data folder is resolved or the lock is tried, so an
        // unknown command touches no files.
        if (!commands.contains(command))
            throw CliUsageError(QStringLiteral("unknown command: %1").arg(command));
        const QString appDir = ResolveAppDir(homeArgs, programDir);
        // Commands that write hold the program's single-instance lock while they run and are
        // refused while the program (or another writing command) holds it; the others open the
        // books read-only then. The lock outlives the books session (declared first).
        SingleInstance lock(appDir);
        // The prompter writes its questions to err and answers them itself when --yes was given.
        // An unconfirmed question surfaces as CliQuestionRefused below.
        CliPrompter prompter(err, yes);
        AppContext ctx(appDir, &prompter);
        const bool writes = commands.value(command).writes;
        // The lock is tried for every command, reading ones too. Its result only matters in the
        // two branches below.
        const bool locked = lock.tryLock();
        // A read-only folder is checked before the lock result, because tryLock cannot succeed
        // there anyway; the message then names the folder rather than a lock holder.
        if (lock.readOnlyFolder()) {
            // No lock file can be made in a read-only folder, and nothing there can be written.
            if (writes)
                throw std::runtime_error(
                    QStringLiteral("データフォルダ %1 に書き込めないため、%2 は実行できません")
                        .arg(QDir::toNativeSeparators(appDir), command)
                        .toStdString());
            // A reading command goes on, with the books opened read-only and this reason passed
            // along.
            ctx.books.requestReadOnly(QStringLiteral("データフォルダ %1 に書き込めない")
                                          .arg(QDir::toNativeSeparators(appDir)));
        } else if (!locked) {
            // The lock is held by the program or by another writing command. A writing command
            // stops here with the lock file's path in its message; a reading command goes on
            // read-only.
            if (writes)
                throw std::runtime_error(
                    QStringLiteral("ソラマメ会計がこのデータフォルダの帳簿を開いているため、%1 は"
                                   "書き込めません。プログラムを終了してから実行してください"
                                   "（%2）")
                        .arg(command, QDir::toNativeSeparators(lock.lockFile()))
                        .toStdString());
            ctx.books.requestReadOnly(
                QStringLiteral("ソラマメ会計がこのデータフォルダの帳簿を開いている"));
        }
        // The command's own return value becomes the process exit status.
        return commands.value(command).run(ctx, args, out);
    } catch (const CliUsageError& e) {
        // Usage errors share status 2 with a missing command, so a script can tell bad options
        // apart from failed work, which gives 1.
        err << "soramame-cli: " << e.msg << "\n";
        return 2;
    } catch (const CliQuestionRefused& e) {
        // A question was refused because --yes was not given. The second line tells the user how
        // to answer yes.
        err << "soramame-cli: " << e.text << "\n"
            << "soramame-cli: --yes を付けると「はい」と答えて実行します\n";
        return 1;
    } catch (const DbError& e) {
        // The books' error types each give their text through message(), so each is caught by its
        // own clause ahead of std::exception.
        err << "soramame-cli: " << e.message() << "\n";
        return 1;
    } catch (const FileError& e) {
        err << "soramame-cli: " << e.message() << "\n";
        return 1;
    } catch (const ConversionError& e) {
        err << "soramame-cli: " << e.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Anything else derived from std::exception lands here, including the runtime_error of the
        // lock checks above. Its what() text is read as UTF-8.
        err << "soramame-cli: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}

} // namespace sora
