/*
 * Implements the `opening` and `period set` commands on top of the same page models the forms use
 * (OpeningBalanceModel, FiscalSetModel). Each command parses and checks its options with
 * CliOptions before CliOpenBooks, so a usage error is raised before the books are opened. Only
 * then is the model filled and driven step by step. A refusal is shown through
 * ctx.prompter().message with the caption kConfirm and returns 1. A stored change prints one
 * summary line to out, read back from the model or from ctx.Seti, so it shows what was stored
 * rather than what was typed. `period select` is handed on to CliPeriodSelect with the remaining
 * arguments.
 */
#include "cli/cli_settings.h"

#include "books/core/context.h"
#include "books/core/dates.h"
#include "cli/cli_maintenance.h"
#include "cli/cli_output.h"
#include "cli/cli_support.h"
#include "settings/core/fiscal.h"

namespace sora {

namespace {

const QString kConfirm = QStringLiteral("確認");

// CSV cell of one side of a row: the plain integer when the row has an amount on that side, else
// an empty cell, so an absent side is never printed as 0.
QString AmountField(bool shown, qint64 amount) {
    return shown ? QString::number(amount) : QString();
}

// "on" or "off" of a switch option.
bool OnOff(const CliOptions& opt, const QString& key) {
    // Exactly "on" or "off", case-sensitive; callers test opt.has(key) first, so the empty value
    // of an absent option never reaches the throw.
    const QString v = opt.value(key);
    if (v == QLatin1String("on"))
        return true;
    if (v == QLatin1String("off"))
        return false;
    throw CliUsageError(QStringLiteral("%1 takes on or off").arg(key));
}

QDate DateOption(const CliOptions& opt, const QString& key) {
    // The range only bounds the integer to eight digits; whether it is a real date is left to
    // DateFromInt and the isValid test, so a value such as one with month 13 is refused as a usage
    // error, assuming DateFromInt yields an invalid QDate for it.
    const QDate d = DateFromInt(static_cast<int>(opt.number(key, 0, 0, 99991231)));
    if (!d.isValid())
        throw CliUsageError(QStringLiteral("%1 needs a date YYYYMMDD").arg(key));
    return d;
}

} // namespace

int CliOpening(AppContext& ctx, const QStringList& args, QTextStream& out) {
    const QString account = QStringLiteral("--account");
    const QString kindKey = QStringLiteral("--kind");
    const QString amountKey = QStringLiteral("--amount");
    const QString listKey = QStringLiteral("--list");
    const QString csvKey = QStringLiteral("--csv");
    // --account, --kind and --amount take values; --list and --csv are switches.
    const CliOptions opt(args, {account, kindKey, amountKey}, {listKey, csvKey});
    const bool list = opt.has(listKey);
    const bool set = opt.has(account) || opt.has(amountKey);
    // `list == set` rejects both "neither mode" and "both modes"; the second clause makes
    // --account and --amount come as a pair. Example: `--list --amount 5` gives list=true,
    // set=true and is refused; `--account 3` alone gives set=true without --amount and is refused.
    if (list == set || (set && !(opt.has(account) && opt.has(amountKey))))
        throw CliUsageError(QStringLiteral("opening needs --list, or --account ID and --amount N"));
    if (opt.has(csvKey) && !list)
        throw CliUsageError(QStringLiteral("--csv goes with --list"));
    // The kind defaults to 1. The account id defaults to 0 in list mode; its range is checked only
    // when --account was given.
    const int kind = static_cast<int>(opt.number(kindKey, 1, 1, 10));
    const int id = static_cast<int>(opt.number(account, 0, 1, 99999999));
    CliOpenBooks(ctx);

    OpeningBalanceModel model(ctx);
    // The rows are built from the books before a kind is chosen. selectKind refuses a kind whose
    // opening amounts the page cannot set, which the message gives as a unified balance sheet or a
    // missing department kind.
    model.rebuild();
    if (!model.selectKind(kind)) {
        ctx.prompter().message(
            QStringLiteral("部門種別 %1 の期首金額は設定できません（貸借を統一しているか、"
                           "部門種別がありません）")
                .arg(kind),
            kConfirm);
        return 1;
    }

    // Listing never calls CliRequireWritable, so it also works on books opened read-only.
    if (list) {
        const bool csv = opt.has(csvKey);
        QVector<QStringList> rows{{QStringLiteral("id"), QStringLiteral("科目名"),
                                   QStringLiteral("借方"), QStringLiteral("貸方")}};
        for (int i = 0; i < model.rows().size(); ++i) {
            const OpeningBalanceModel::Row& r = model.rows().at(i);
            // Rows without an account (totals, difference, carried balance) have accountId <= 0
            // and get an empty id cell.
            const QString idText = r.accountId > 0 ? QString::number(r.accountId) : QString();
            // CSV takes the raw amounts, while the table takes cellText of grid columns 1 and 2,
            // the texts the page itself shows.
            if (csv)
                rows.push_back({idText, r.name, AmountField(r.hasDebit, r.debitAmount),
                                AmountField(r.hasCredit, r.creditAmount)});
            else
                rows.push_back({idText, r.name, model.cellText(i, 1), model.cellText(i, 2)});
        }
        if (csv)
            WriteCsvRows(out, rows);
        else
            WriteTable(out, rows, {true, false, true, true});
        return 0;
    }

    // Writability is checked only on the set path, after the kind has been accepted.
    CliRequireWritable(ctx);
    // A negative row means the account is not among the page's rows for this kind.
    const int row = model.rowOfAccount(id);
    if (row < 0) {
        ctx.prompter().message(
            QStringLiteral("科目 %1 は期首金額を設定する科目ではありません").arg(id), kConfirm);
        return 1;
    }
    // The amount goes into the column the model names for this row, so the caller never chooses
    // the debit or credit side.
    const int column = model.naturalColumn(row);
    if (!model.cellEditable(row, column)) {
        ctx.prompter().message(QStringLiteral("この会期の期首金額は変更できません"), kConfirm);
        return 1;
    }
    // The raw option text is handed over, so the amount is read the same way as text typed into
    // the grid.
    switch (model.setAmount(row, column, opt.value(amountKey))) {
    case OpeningBalanceModel::SetResult::Stored:
        break;
    // Restored means the text was longer than kMaxCellText and the old amount was kept.
    case OpeningBalanceModel::SetResult::Restored:
        ctx.prompter().message(QStringLiteral("金額は%1文字までです（元の金額のままです）")
                                   .arg(OpeningBalanceModel::kMaxCellText),
                               kConfirm);
        return 1;
    // These two results return 1 without a message of their own here.
    case OpeningBalanceModel::SetResult::Refused:
    case OpeningBalanceModel::SetResult::NotEditable:
        return 1;
    }
    // The confirmation reads the cell back from the model after storing, so it prints the stored
    // amount as the grid formats it.
    const OpeningBalanceModel::Row& r = model.rows().at(row);
    out << "opening balance of " << r.accountId << " " << r.name << " (kind " << kind
        << "): " << model.cellText(row, column) << "\n";
    return 0;
}

int CliPeriod(AppContext& ctx, const QStringList& args, QTextStream& out) {
    // `select` is dispatched before the `set` check, so its arguments never pass through this
    // command's option list.
    if (!args.isEmpty() && args.first() == QLatin1String("select"))
        return CliPeriodSelect(ctx, args.mid(1), out);
    if (args.isEmpty() || args.first() != QLatin1String("set"))
        throw CliUsageError(QStringLiteral("period needs a subcommand: set or select"));
    const QString start = QStringLiteral("--start");
    const QString end = QStringLiteral("--end");
    const QString year = QStringLiteral("--year");
    const QString name = QStringLiteral("--name");
    const QString simple = QStringLiteral("--simple");
    const QString unify = QStringLiteral("--unify");
    const QString org1 = QStringLiteral("--org1");
    const QString org2 = QStringLiteral("--org2");
    // Every option takes a value; args.mid(1) skips the word "set".
    const CliOptions opt(args.mid(1), {start, end, year, name, simple, unify, org1, org2}, {});
    // Start, end, year and name are all applied through a single registerPeriod call, so any one
    // of them means a period registration.
    const bool registering = opt.has(start) || opt.has(end) || opt.has(year) || opt.has(name);
    if (!registering && !opt.has(simple) && !opt.has(unify) && !opt.has(org1) && !opt.has(org2))
        throw CliUsageError(QStringLiteral("period set needs at least one option"));
    const QDate startDate = opt.has(start) ? DateOption(opt, start) : QDate();
    const QDate endDate = opt.has(end) ? DateOption(opt, end) : QDate();
    // The year range is 1 to 300. The default 0 is never used, because setFiscalYear is called
    // only when --year was given.
    const int fiscalYear = static_cast<int>(opt.number(year, 0, 1, 300));
    const bool simpleOn = opt.has(simple) && OnOff(opt, simple);
    const bool unifyOn = opt.has(unify) && OnOff(opt, unify);
    CliOpenBooks(ctx);
    CliRequireWritable(ctx);

    FiscalSetModel model(ctx);
    // fill loads the stored values, so options that were not given keep their current values when
    // the period is registered.
    model.fill();
    Prompter& prompter = ctx.prompter();
    if (!model.editable()) {
        prompter.message(QStringLiteral("この会期のデータは変更できません"), kConfirm);
        return 1;
    }
    if (registering) {
        // Dates and year need datesEnabled (the message limits them to the first period); changing
        // only --name skips this check.
        if ((opt.has(start) || opt.has(end) || opt.has(year)) && !model.datesEnabled()) {
            prompter.message(
                QStringLiteral("開始年月日、終了年月日と会計年度は第1会期でだけ変更できます"),
                kConfirm);
            return 1;
        }
        if (opt.has(start))
            model.setStart(startDate);
        if (opt.has(end))
            model.setEnd(endDate);
        if (opt.has(year))
            model.setFiscalYear(fiscalYear);
        if (opt.has(name))
            model.setDataName(opt.value(name));
        // Any result other than Registered returns 1. The line printed after it reads ctx.Seti, so
        // it shows what was stored.
        if (model.registerPeriod() != FiscalSetModel::RegisterResult::Registered)
            return 1;
        out << "period " << ctx.Seti.CurrentPeriod << ": " << ctx.Seti.PeriodStart << " - "
            << ctx.Seti.PeriodEnd << ", year " << ctx.Seti.FiscalYear << ", data "
            << ctx.Seti.DataSetName << "\n";
    }
    // The steps run in a fixed order: registration, input style, unify, organisation names. A
    // refusal in a later step returns 1 with the earlier steps already stored. Example: `--name X
    // --unify on` when unify is not offered registers the name, then returns 1.
    if (opt.has(simple)) {
        model.setInputStyle(simpleOn ? FiscalSetModel::InputStyle::SimpleInput
                                     : FiscalSetModel::InputStyle::TransferOnly);
        out << "input style: " << (simpleOn ? "simple" : "slips only") << "\n";
    }
    if (opt.has(unify)) {
        if (!model.unifyVisible()) {
            prompter.message(QStringLiteral("貸借の統一は、第1会期で部門のある部門種別が2つの"
                                            "ときだけ設定できます"),
                             kConfirm);
            return 1;
        }
        // setUnified returns the state in effect afterwards; if that differs from the state asked
        // for, the change was refused.
        if (model.setUnified(unifyOn) != unifyOn)
            return 1;
        out << "unified balance sheet: " << (unifyOn ? "on" : "off") << "\n";
    }
    if (opt.has(org1) || opt.has(org2)) {
        if (opt.has(org1))
            model.setOrgName1(opt.value(org1));
        if (opt.has(org2))
            model.setOrgName2(opt.value(org2));
        // Both name lines are set in the model first and then saved in one call; the printed line
        // reads them back from ctx.Seti.
        if (!model.saveOrgNames())
            return 1;
        out << "organisation: " << ctx.Seti.OrgName1 << " / " << ctx.Seti.OrgName2 << "\n";
    }
    return 0;
}

} // namespace sora
