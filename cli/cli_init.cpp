#include "cli/cli_init.h"

#include "books/core/books.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/settings.h"
#include "books/core/textfile.h"
#include "settings/core/initialsetup.h"

#include <QFileInfo>

namespace sora {

QString InitBooks(AppContext& ctx, const InitRequest& req) {
    LoadSettings(ctx);
    if (ctx.Seti.PeriodStart != 0)
        return QStringLiteral("a fiscal period is already registered in %1").arg(ctx.appDir());
    const QDate start = DateFromInt(req.start);
    if (!start.isValid())
        return QStringLiteral("--start: not a date: %1").arg(req.start);
    const QDate end = req.end ? DateFromInt(req.end) : QDate();
    if (req.end && !end.isValid())
        return QStringLiteral("--end: not a date: %1").arg(req.end);
    if (req.year && (req.year < 1 || req.year > 300))
        return QStringLiteral("--year: must be from 1 to 300");

    ScriptedPrompter answers({Answer::Yes});
    Prompter* previous = &ctx.prompter();
    ctx.setPrompter(&answers);
    InitialSetupModel model(ctx);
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
    OpenBooks(ctx);
    return QString();
}

} // namespace sora
