/*
 * Registers the first fiscal period through the initial-setup model and reports on the open books.
 * InitBooks loads settings, checks the request, then drives InitialSetupModel with a scripted
 * prompter that answers Yes. It restores the previous prompter on every path out after the swap,
 * and opens the books on success. CliInit turns options into an InitRequest and any returned
 * message into a CliUsageError. CliInfo counts journal rows with SQL on the open database.
 */
#include "cli/cli_init.h"

#include "books/core/books.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/journalsum.h"
#include "books/core/schema.h"
#include "books/core/settings.h"
#include "books/core/textfile.h"
#include "cli/cli_support.h"
#include "settings/core/initialsetup.h"

#include <QFileInfo>

namespace sora {

QString InitBooks(AppContext& ctx, const InitRequest& req) {
    // Settings are loaded first because a nonzero PeriodStart means a period is already
    // registered, which must be refused before any change.
    LoadSettings(ctx);
    if (ctx.Seti.PeriodStart != 0)
        return QStringLiteral("a fiscal period is already registered in %1").arg(ctx.appDir());
    const QDate start = DateFromInt(req.start);
    if (!start.isValid())
        return QStringLiteral("--start: not a date: %1").arg(req.start);
    // An end of 0 leaves an invalid QDate, so setEnd is skipped and the model keeps its own end.
    const QDate end = req.end ? DateFromInt(req.end) : QDate();
    if (req.end && !end.isValid())
        return QStringLiteral("--end: not a date: %1").arg(req.end);
    // A year of 0 means "not given"; any other value must be 1..300.
    if (req.year && (req.year < 1 || req.year > 300))
        return QStringLiteral("--year: must be from 1 to 300");

    // The model's confirmation question is answered Yes by the scripted prompter. Every prompt it
    // receives is recorded, so a refusal message can be recovered below.
    ScriptedPrompter answers({Answer::Yes});
    Prompter* previous = &ctx.prompter();
    ctx.setPrompter(&answers);
    InitialSetupModel model(ctx);
    // activate comes before the setters, which then override what it set from the start date.
    model.activate(start);
    model.setStart(start);
    if (end.isValid())
        model.setEnd(end);
    if (req.year)
        model.setFiscalYear(req.year);
    if (!req.name.isEmpty())
        model.setDataName(req.name);
    model.setInputStyle(req.simple ? InitialSetupModel::InputStyle::SimpleInput
                                   : InitialSetupModel::InputStyle::TransferOnly);
    model.setOrgName1(req.org1);
    model.setOrgName2(req.org2);

    const QString dat = ctx.path(files::DatFolder);
    const QString name = model.dataName();
    // The folder check runs only when IsSafeDataSetName accepts the name. It returns before
    // registerPeriod, so nothing is written for a duplicate name.
    if (!name.isEmpty() && IsSafeDataSetName(name) && QFileInfo::exists(FindPath(dat, name))) {
        ctx.setPrompter(previous);
        return QStringLiteral("data set %1 exists already").arg(name);
    }
    try {
        model.registerPeriod();
    } catch (...) {
        ctx.setPrompter(previous);
        throw;
    }
    ctx.setPrompter(previous);
    if (!model.registered()) {
        // The model refused before its question: its message says why.
        for (const auto& p : answers.prompts())
            if (p.buttons == Buttons::Ok)
                return p.text;
        return QStringLiteral("the period was not registered");
    }
    // The new books are opened so that the caller can read ctx.Seti and the cache right away.
    OpenBooks(ctx);
    return QString();
}

int CliInit(AppContext& ctx, const QStringList& args, QTextStream& out) {
    CliOptions opt(args,
                   {QStringLiteral("--start"), QStringLiteral("--end"), QStringLiteral("--year"),
                    QStringLiteral("--name"), QStringLiteral("--org1"), QStringLiteral("--org2")},
                   {QStringLiteral("--simple")});
    if (!opt.has(QStringLiteral("--start")))
        throw CliUsageError(QStringLiteral("init needs --start YYYYMMDD"));
    InitRequest req;
    // Each number defaults to 0 when absent, which InitBooks reads as "not given".
    req.start = static_cast<int>(opt.number(QStringLiteral("--start"), 0));
    req.end = static_cast<int>(opt.number(QStringLiteral("--end"), 0));
    req.year = static_cast<int>(opt.number(QStringLiteral("--year"), 0));
    req.name = opt.value(QStringLiteral("--name"));
    req.simple = opt.has(QStringLiteral("--simple"));
    req.org1 = opt.value(QStringLiteral("--org1"));
    req.org2 = opt.value(QStringLiteral("--org2"));
    const QString error = InitBooks(ctx, req);
    if (!error.isEmpty())
        throw CliUsageError(error);
    out << "registered period 1: " << ctx.Seti.PeriodStart << "-" << ctx.Seti.PeriodEnd
        << " dataset " << ctx.Seti.DataSetName << "\n";
    return 0;
}

int CliInfo(AppContext& ctx, const QStringList& args, QTextStream& out) {
    CliOptions opt(args, {}, {});
    CliOpenBooks(ctx);
    // With the summary table present, summing Kensu for Side 0 counts each live row once.
    // Otherwise the live rows are counted directly.
    Database& db = ctx.books.db();
    // Live rows from the daily sums (each live row counts once per side) when they are in
    // place; trashed rows through the journal's small partial index of trashed rows.
    const qint64 live =
        JournalSummaryReady(ctx.books)
            ? db.scalar(QStringLiteral("SELECT SUM(Kensu) FROM %1.%2 WHERE Side=0")
                            .arg(QuoteId(tables::Siwake), QuoteId(kJournalSumTable)),
                        {}, 0)
                  .toLongLong()
            : db.scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM SiwakeTable WHERE PASSWORDCHK=0 AND DelChk=0"))
                  .toLongLong();
    const qint64 trash =
        db.scalar(
              QStringLiteral("SELECT COUNT(*) FROM SiwakeTable WHERE PASSWORDCHK=0 AND DelChk=1"))
            .toLongLong();
    out << "version: " << ctx.Seti.DataVersion << "\n";
    out << "period: " << ctx.Seti.CurrentPeriod << "\n";
    out << "dataset: " << ctx.Seti.DataSetName << "\n";
    out << "start: " << ctx.Seti.PeriodStart << "\n";
    out << "end: " << ctx.Seti.PeriodEnd << "\n";
    out << "year: " << ctx.Seti.FiscalYear << "\n";
    out << "accounts: " << ctx.cache.accounts.size() << "\n";
    out << "departments: " << ctx.cache.departments.size() << "\n";
    out << "journal: " << live << "\n";
    out << "trash: " << trash << "\n";
    return 0;
}

} // namespace sora
