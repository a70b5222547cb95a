/*
 * Provides the shared command-line machinery. CliOptions parses one command's arguments strictly
 * against its sets of valued options and switches. CliPrompter stands in for message boxes by
 * writing to the error stream and answering questions from --yes. CliOpenBooks runs the program's
 * normal startup without a window, and CliRequireWritable refuses books opened read-only. Commands
 * call CliOpenBooks once after their options are checked, and call CliRequireWritable before any
 * change.
 */
#include "cli/cli_support.h"

#include "books/core/context.h"
#include "shell/core/startup.h"

#include <QDir>

namespace sora {

namespace {

// One message per line: the CR LF of a message box's line breaks become plain line breaks.
QString OneMessage(const QString& text) {
    // Only CR LF pairs are converted; lone CR characters are left as they are.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

} // namespace

// The caption is not used. An Ok-only box is a notice: it is written out and answered Ok even
// without --yes. Every other kind of box is a question: it is refused without --yes, and with
// --yes it is answered Yes even when No or Cancel were offered.
Answer CliPrompter::ask(const QString& text, const QString& caption, Buttons buttons) {
    (void)caption;
    if (buttons == Buttons::Ok) {
        err_ << OneMessage(text) << "\n";
        err_.flush();
        return Answer::Ok;
    }
    if (!yes_)
        throw CliQuestionRefused(OneMessage(text));
    err_ << OneMessage(text) << " → はい (--yes)\n";
    err_.flush();
    return Answer::Yes;
}

CliOptions::CliOptions(const QStringList& args, const QSet<QString>& valued,
                       const QSet<QString>& flags) {
    // A valued option always takes the next argument, even one starting with "--": `--kind --csv`
    // gives --kind the value "--csv". A repeated option keeps its last value. Every positional
    // argument is refused.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (valued.contains(a)) {
            if (i + 1 >= args.size())
                throw CliUsageError(QStringLiteral("%1 needs a value").arg(a));
            values_.insert(a, args.at(++i));
        } else if (flags.contains(a)) {
            flags_.insert(a);
        } else if (a.startsWith(QLatin1String("--"))) {
            throw CliUsageError(QStringLiteral("unknown option: %1").arg(a));
        } else {
            throw CliUsageError(QStringLiteral("unexpected argument: %1").arg(a));
        }
    }
}

qint64 CliOptions::number(const QString& key, qint64 def) const {
    if (!values_.contains(key))
        return def;
    bool ok = false;
    // Anything toLongLong does not accept, such as "12a" or an empty value, is a usage error.
    const qint64 v = values_.value(key).toLongLong(&ok);
    if (!ok)
        throw CliUsageError(QStringLiteral("%1: not a number: %2").arg(key, values_.value(key)));
    return v;
}

qint64 CliOptions::number(const QString& key, qint64 def, qint64 lo, qint64 hi) const {
    const qint64 v = number(key, def);
    // The range is checked only when the option was given, so a default may lie outside lo..hi, as
    // the account default 0 does with lo 1 in CliOpening.
    if (has(key) && (v < lo || v > hi))
        throw CliUsageError(QStringLiteral("%1: must be from %2 to %3").arg(key).arg(lo).arg(hi));
    return v;
}

void CliOpenBooks(AppContext& ctx) {
    Startup startup;
    startup.setShowReadOnlyNotice(false);
    // A password of the user's own comes from the environment, never from the command line,
    // where other users of the machine could read it in the process list.
    startup.setPasswordAsker([asked = false](const QString&) mutable -> std::optional<QString> {
        if (asked || !qEnvironmentVariableIsSet("SORAMAME_PASSWORD"))
            return std::nullopt;
        asked = true;
        return qEnvironmentVariable("SORAMAME_PASSWORD");
    });
    const Startup::Result r = startup.firstActivation(ctx, [] { return false; });
    if (r.outcome == Startup::Outcome::Failed)
        throw std::runtime_error(r.error.toStdString());
    // Startup must reach Running with a registered period start; anything else means no period has
    // been set up yet.
    if (r.outcome != Startup::Outcome::Running || ctx.Seti.PeriodStart == 0)
        throw CliUsageError(QStringLiteral("no fiscal period: run 'soramame-cli init' first"));
    // Figures read from a damaged file may be wrong: no command works on such books.
    const QStringList damaged = ctx.books.damagedFiles();
    if (!damaged.isEmpty()) {
        QStringList names;
        for (const QString& f : damaged)
            names << QDir::toNativeSeparators(f);
        throw std::runtime_error(
            DamagedFileMessage(names.join(QStringLiteral("、"))).toStdString());
    }
}

void CliRequireWritable(AppContext& ctx) {
    if (ctx.books.isReadOnly())
        throw std::runtime_error(QStringLiteral("帳簿は読み取り専用で開かれたため、変更できません"
                                                "（%1ため）")
                                     .arg(ctx.books.readOnlyReason())
                                     .toStdString());
}

} // namespace sora
