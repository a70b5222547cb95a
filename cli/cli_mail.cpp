/*
 * Sends one mail with an optional data-set attachment through the contact job. CliMail first
 * removes every "--attach NAME" pair, then checks the remaining options and the recipient address.
 * It confirms that each attached name is among ContactDataSets. It then fills a ContactJob from
 * the options, the online and contact settings, and the text file, and runs it. A failed send is
 * shown through the prompter and returns 1.
 */
#include "cli/cli_mail.h"

#include "books/core/context.h"
#include "books/core/textfile.h"
#include "cli/cli_support.h"
#include "online/core/contact.h"
#include "online/core/onlinesettings.h"

#include <QFile>
#include <QStringDecoder>

namespace sora {

namespace {

// The text file as UTF-8, or as Shift-JIS when it is not valid UTF-8.
QString ReadMailText(const QString& path) {
    // bytes are decoded as UTF-8; if the decoder reports any error, the same bytes are decoded as
    // CP932 instead.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw CliUsageError(QStringLiteral("cannot read the text file ") + path);
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? DecodeCp932(bytes, path) : text;
}

} // namespace

int CliMail(AppContext& ctx, const QStringList& argsIn, QTextStream& out) {
    // "--attach" may be given more than once
    QStringList args = argsIn;
    QStringList dataSets;
    // Each "--attach NAME" pair is removed as it is read, so CliOptions never sees the repeated
    // option. For example, ["--attach","A","--to","x@y","--attach","B"] gives dataSets [A,B] and
    // leaves ["--to","x@y"].
    for (qsizetype at = args.indexOf(QStringLiteral("--attach")); at >= 0;
         at = args.indexOf(QStringLiteral("--attach"))) {
        if (at + 1 >= args.size())
            throw CliUsageError(QStringLiteral("--attach needs a data set name"));
        dataSets << args.at(at + 1);
        args.remove(at, 2);
    }
    const CliOptions opt(args,
                         {QStringLiteral("--to"), QStringLiteral("--subject"),
                          QStringLiteral("--text"), QStringLiteral("--server"),
                          QStringLiteral("--port")},
                         {});
    for (const char* needed : {"--to", "--subject", "--text"})
        if (!opt.has(QString::fromLatin1(needed)))
            throw CliUsageError(QStringLiteral("mail needs --to ADDR --subject S --text FILE"));
    const QString to = opt.value(QStringLiteral("--to"));
    // The address must have no whitespace, control characters or angle brackets, and must contain
    // "@"; a single plain address passes, a "Name <addr>" form does not.
    for (QChar ch : to)
        if (ch.isSpace() || ch.unicode() < 0x20 || ch == QLatin1Char('<') || ch == QLatin1Char('>'))
            throw CliUsageError(QStringLiteral("--to takes one plain mail address"));
    if (!to.contains(QLatin1Char('@')))
        throw CliUsageError(QStringLiteral("--to takes one plain mail address"));
    // Attachment names are checked before any settings are read or the text file is opened.
    const QStringList known = ContactDataSets(ctx);
    for (const QString& name : dataSets)
        if (!known.contains(name))
            throw CliUsageError(QStringLiteral("no data set ") + name);

    const OnlineSettings online = ReadOnlineSettings(ctx);
    ContactJob job;
    job.appDir = ctx.appDir();
    job.dataSets = dataSets;
    job.attach = !dataSets.isEmpty();
    job.kankyoSet = ctx.path(files::KankyoSet);
    job.server.host = opt.value(QStringLiteral("--server"), online.mailServer);
    // The port defaults to the stored contact port and must be 1..65535.
    job.server.port = static_cast<int>(
        opt.number(QStringLiteral("--port"), ReadContactSettings(ctx).port.toLongLong(), 1, 65535));
    job.server.timeoutSeconds = online.timeoutSeconds;
    job.mail.fromName = online.senderName;
    job.mail.fromAddress = online.supportAddress;
    job.mail.toAddress = to;
    job.mail.subject = opt.value(QStringLiteral("--subject"));
    job.mail.text = ReadMailText(opt.value(QStringLiteral("--text")));

    const ContactOutcome outcome = RunContactJob(job);
    // A failed send is reported through the prompter rather than as an exception, and the command
    // ends with status 1.
    if (!outcome.sent) {
        ctx.prompter().message(QStringLiteral("Error: ") + outcome.error, QStringLiteral("エラー"));
        return 1;
    }
    out << "sent: " << job.mail.toAddress << "\n";
    return 0;
}

} // namespace sora
