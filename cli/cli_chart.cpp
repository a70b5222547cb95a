/*
 * Runs the chart-of-accounts commands: a listing that reads the cached accounts, and an "account"
 * dispatcher whose subcommands edit the chart. Each edit checks its arguments first and throws
 * CliUsageError on a bad one, then opens the books writable and calls one chart operation
 * (AddAccount, RenameAccount, SetAccountShown and so on). After the change, the result is read
 * back from ctx.cache.accounts to print a line. A refused operation returns status 1 and prints
 * nothing here.
 */
#include "cli/cli_chart.h"

#include "books/core/context.h"
#include "cli/cli_output.h"
#include "cli/cli_support.h"
#include "settings/core/accounts_edit.h"

namespace sora {

namespace {

// A whole number given as a positional argument.
int numberArgument(const QString& text, const QString& what) {
    // toInt fails on empty text, on anything but digits with an optional sign, and on values
    // outside int. For example, "12a" given as ID throws "ID: not a number: 12a".
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        throw CliUsageError(QStringLiteral("%1: not a number: %2").arg(what, text));
    return v;
}

// Opens the books for a change of the chart.
void openForWriting(AppContext& ctx) {
    // The books are opened before the writability check. Every command calls this only after its
    // arguments have passed, so a usage error never opens the books.
    CliOpenBooks(ctx);
    CliRequireWritable(ctx);
}

// --category must be 1..99 and --group 1..32767. The second argument of number is the value taken
// when the option is absent, so with neither group option the group is 0. --group and --new-group
// are refused together.
int accountAdd(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(args,
                         {QStringLiteral("--category"), QStringLiteral("--group"),
                          QStringLiteral("--new-group"), QStringLiteral("--name")},
                         {});
    if (!opt.has(QStringLiteral("--category")) || !opt.has(QStringLiteral("--name")))
        throw CliUsageError(QStringLiteral("account add needs --category C and --name NAME"));
    if (opt.has(QStringLiteral("--group")) && opt.has(QStringLiteral("--new-group")))
        throw CliUsageError(QStringLiteral("account add takes --group or --new-group, not both"));
    NewAccount n;
    n.category = static_cast<int>(opt.number(QStringLiteral("--category"), 0, 1, 99));
    n.name = opt.value(QStringLiteral("--name"));
    if (opt.has(QStringLiteral("--new-group"))) {
        // kNewGroup asks AddAccount to make a new sub-group, named by groupName.
        n.group = NewAccount::kNewGroup;
        n.groupName = opt.value(QStringLiteral("--new-group"));
    } else {
        n.group = static_cast<int>(opt.number(QStringLiteral("--group"), 0, 1, 32767));
    }
    openForWriting(ctx);
    // An id of 0 or less means the operation refused; the command then ends with status 1 and
    // prints nothing more.
    const int id = AddAccount(ctx, n);
    if (id <= 0)
        return 1;
    // Finds the new account in the cache to print its path, e.g. "added account 120: Assets / Cash
    // (3) / Petty cash". The sub-group part is left out when KamokuSub is 0. If the id is not in
    // the cache, nothing is printed but the status is still 0.
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (a.Kamokuid == id)
            out << "added account " << id << ": " << a.KamokuBunName << " / "
                << (a.KamokuSub != 0 ? a.KamokuSubName + QStringLiteral(" (") +
                                           QString::number(a.KamokuSub) + QStringLiteral(") / ")
                                     : QString())
                << a.KamokuName << "\n";
    return 0;
}

// ID NAME (or G NAME, C NAME) of the renaming commands.
std::pair<int, QString> numberAndName(const QStringList& args, const QString& command,
                                      const QString& what) {
    // NAME must arrive as one argument, so a name with spaces has to be quoted by the shell.
    if (args.size() != 2)
        throw CliUsageError(QStringLiteral("account %1 needs %2 and NAME").arg(command, what));
    return {numberArgument(args.at(0), what), args.at(1)};
}

// Exactly one argument is accepted; it must parse as an int.
int singleId(const QStringList& args, const QString& command) {
    if (args.size() != 1)
        throw CliUsageError(QStringLiteral("account %1 needs one account id").arg(command));
    return numberArgument(args.at(0), QStringLiteral("ID"));
}

} // namespace

// With --csv, the header row uses English column names and the flags are 1/0. Otherwise the header
// is in Japanese and the flags are symbols. The nine booleans passed to WriteTable line up with
// the nine columns; only id, category and group are marked.
int CliAccounts(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const CliOptions opt(args, {}, {QStringLiteral("--csv")});
    CliOpenBooks(ctx);
    const bool csv = opt.has(QStringLiteral("--csv"));
    QVector<QStringList> rows;
    if (csv)
        rows << QStringList{
            QStringLiteral("id"),    QStringLiteral("category"),   QStringLiteral("category_name"),
            QStringLiteral("group"), QStringLiteral("group_name"), QStringLiteral("name"),
            QStringLiteral("debit"), QStringLiteral("shown"),      QStringLiteral("fixed")};
    else
        rows << QStringList{
            QStringLiteral("id"),   QStringLiteral("分類"),     QStringLiteral("科目分類"),
            QStringLiteral("サブ"), QStringLiteral("科目サブ"), QStringLiteral("科目名"),
            QStringLiteral("貸借"), QStringLiteral("表示"),     QStringLiteral("固定")};
    // Both branches return QString. For example, Taisyaku true gives "1" in CSV and "借" in the
    // table; KoteiChk false gives an empty cell in the table.
    auto flag = [csv](bool on, const char* yes, const char* no) {
        if (csv)
            return on ? QStringLiteral("1") : QStringLiteral("0");
        return QString::fromUtf8(on ? yes : no);
    };
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        rows << QStringList{QString::number(a.Kamokuid),
                            QString::number(a.KamokuBun),
                            a.KamokuBunName,
                            QString::number(a.KamokuSub),
                            a.KamokuSubName,
                            a.KamokuName,
                            flag(a.Taisyaku, "借", "貸"),
                            flag(a.HyoujiChk, "○", "×"),
                            flag(a.KoteiChk, "固", "")};
    if (csv)
        WriteCsvRows(out, rows);
    else
        WriteTable(out, rows, {true, true, false, true, false, false, false, false, false});
    return 0;
}

int CliAccount(AppContext& ctx, const QStringList& argsIn, QTextStream& out) {
    // A copy is taken because takeFirst removes the subcommand, leaving only its own arguments.
    QStringList args = argsIn;
    if (args.isEmpty())
        throw CliUsageError(QStringLiteral(
            "account needs add, rename, rename-group, rename-category, show, hide, nature or "
            "delete"));
    const QString sub = args.takeFirst();
    if (sub == QLatin1String("add"))
        return accountAdd(ctx, args, out);
    if (sub == QLatin1String("rename") || sub == QLatin1String("rename-group") ||
        sub == QLatin1String("rename-category")) {
        // what is both the placeholder in the usage message and the key that picks the word
        // "account", "sub-group" or "category" in the output.
        const QString what = sub == QLatin1String("rename")         ? QStringLiteral("ID")
                             : sub == QLatin1String("rename-group") ? QStringLiteral("G")
                                                                    : QStringLiteral("C");
        const auto [number, name] = numberAndName(args, sub, what);
        openForWriting(ctx);
        const bool ok = sub == QLatin1String("rename")         ? RenameAccount(ctx, number, name)
                        : sub == QLatin1String("rename-group") ? RenameGroup(ctx, number, name)
                                                               : RenameCategory(ctx, number, name);
        if (!ok)
            return 1;
        out << "renamed "
            << (what == QLatin1String("ID")  ? "account"
                : what == QLatin1String("G") ? "sub-group"
                                             : "category")
            << " " << number << ": " << name << "\n";
        return 0;
    }
    if (sub == QLatin1String("show") || sub == QLatin1String("hide")) {
        const int id = singleId(args, sub);
        openForWriting(ctx);
        const bool shown = sub == QLatin1String("show");
        bool found = false;
        // If the account already has the requested state, no write is made and success is still
        // printed; e.g. "hide 5" on a hidden account prints "account 5 hidden". An unknown id is
        // never "found", so SetAccountShown decides the outcome.
        for (const Kamokudata_Type& a : ctx.cache.accounts)
            found = found || (a.Kamokuid == id && a.HyoujiChk == shown);
        if (!found && !SetAccountShown(ctx, id, shown))
            return 1;
        out << "account " << id << (shown ? " shown" : " hidden") << "\n";
        return 0;
    }
    if (sub == QLatin1String("nature")) {
        if (args.size() != 2 ||
            (args.at(1) != QLatin1String("debit") && args.at(1) != QLatin1String("credit")))
            throw CliUsageError(QStringLiteral("account nature needs ID and debit or credit"));
        const int id = numberArgument(args.at(0), QStringLiteral("ID"));
        const bool debit = args.at(1) == QLatin1String("debit");
        openForWriting(ctx);
        bool already = false;
        // Taisyaku true means debit-natured. As with show/hide, an account already on the
        // requested side is reported without calling SetAccountDebit.
        for (const Kamokudata_Type& a : ctx.cache.accounts)
            already = already || (a.Kamokuid == id && a.Taisyaku == debit);
        if (!already && !SetAccountDebit(ctx, id, debit))
            return 1;
        out << "account " << id << (debit ? " debit-natured" : " credit-natured") << "\n";
        return 0;
    }
    if (sub == QLatin1String("delete")) {
        const int id = singleId(args, sub);
        openForWriting(ctx);
        if (!DeleteAccount(ctx, id))
            return 1;
        out << "deleted account " << id << "\n";
        return 0;
    }
    // Reached for any word not matched above, including an empty subcommand.
    throw CliUsageError(QStringLiteral("unknown account command: %1").arg(sub));
}

} // namespace sora
