/*
 * Keeps the contact form's state and runs its send in three steps. ContactModel loads the [発信設定]
 * entries and the data set list when it is built. prepare checks the input on the window thread,
 * asks the user, stores the entries and builds a ContactJob that holds everything the send needs.
 * RunContactJob then packs each chosen data set as a cabinet beside the program, attaches it and
 * sends the mail from any thread. finish reports the outcome on the window thread and may change
 * the stored port.
 */
#include "online/core/contact.h"

#include "books/core/context.h"
#include "books/core/ini.h"
#include "books/core/textfile.h"
#include "online/core/cabinet.h"
#include "online/core/onlinesettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sora {

namespace {

const QString kCaption = QStringLiteral("確認");

QString HasetFile(const AppContext& ctx) {
    return ctx.path(files::Haset);
}

// Reads a whole file for an attachment; a file that cannot be opened throws FileError, which
// RunContactJob turns into the outcome's error.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("ファイルを読めません: ") + QDir::toNativeSeparators(path));
    return f.readAll();
}

} // namespace

ContactSettings ReadContactSettings(const AppContext& ctx) {
    const QString file = HasetFile(ctx);
    ContactSettings s;
    s.name = ReadIni(file, kContactSection, QStringLiteral("Name"));
    s.mail = ReadIni(file, kContactSection, QStringLiteral("Mail"));
    bool ok = false;
    // The stored index must parse and fall inside ContactSystems(); with eight systems, "OS=9" and
    // "OS=x" both give 0, the first choice.
    const int os =
        ReadIni(file, kContactSection, QStringLiteral("OS"), QStringLiteral("0")).toInt(&ok);
    s.system = ok && os >= 0 && os < ContactSystems().size() ? os : 0;
    s.port = ReadIni(file, kContactSection, QStringLiteral("ポート")).trimmed();
    // An empty or blank stored port falls back to the online settings' mail port, so a port stored
    // by finish takes precedence over it.
    if (s.port.isEmpty())
        s.port = ReadOnlineSettings(ctx).mailPort;
    return s;
}

void WriteContactEntries(const AppContext& ctx, const ContactSettings& s) {
    WriteIniValues(HasetFile(ctx), kContactSection,
                   {{QStringLiteral("Name"), s.name},
                    {QStringLiteral("Mail"), s.mail},
                    {QStringLiteral("OS"), QString::number(s.system)}});
}

void WriteContactPort(const AppContext& ctx, const QString& port) {
    WriteIni(HasetFile(ctx), kContactSection, QStringLiteral("ポート"), port);
}

const QStringList& ContactSystems() {
    static const QStringList systems{QStringLiteral("不明"),       QStringLiteral("Window98"),
                                     QStringLiteral("Window98SE"), QStringLiteral("WindowMe"),
                                     QStringLiteral("WindowXp"),   QStringLiteral("Window2000"),
                                     QStringLiteral("WindowNT"),   QStringLiteral("WindowVista")};
    return systems;
}

ContactChecks::ContactChecks(const QStringList& dataSets)
    : dataSets_(dataSets), checked_(dataSets.size() + 1, false) {
    checked_[0] = true;
}

void ContactChecks::click(int i) {
    if (i < 0 || i >= size())
        return;
    // Entry 0 clears every data flag and ticks itself again, so clicking it while it is already
    // ticked changes nothing.
    if (i == 0) {
        checked_.fill(false);
        checked_[0] = true;
        return;
    }
    // Unticking the last ticked data entry leaves every flag clear; noAttachment() is then false
    // and chosenDataSets() is empty.
    checked_[i] = !checked_[i];
    checked_[0] = false;
}

QStringList ContactChecks::chosenDataSets() const {
    QStringList out;
    // The loop starts at 1 to skip "添付しない", and the offset maps flag i back to dataSets_[i - 1];
    // ticks on entries 1 and 3 give the first and third folder names.
    for (int i = 1; i < size(); ++i)
        if (checked_[i])
            out << dataSets_[i - 1];
    return out;
}

QStringList ContactDataSets(const AppContext& ctx) {
    QStringList out;
    const QDir dat(ctx.path(files::DatFolder));
    // Sub-folders of the data folder in name order, leaving out any whose name contains a dot.
    for (const QString& name : dat.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (!name.contains(QLatin1Char('.')))
            out << name;
    return out;
}

ContactModel::ContactModel(AppContext& ctx)
    : ctx_(ctx), settings_(ReadContactSettings(ctx)), checks_(ContactDataSets(ctx)) {}

QString ContactModel::headerText(const ContactInput& in) const {
    const QString nl = QStringLiteral("\r\n");
    // Each line ends with CRLF; a system index outside the list gives an empty name through
    // value().
    return ctx_.Seti.OrgName2 + nl + QStringLiteral("ソフト名 ") + ctx_.Seti.ProductName + nl +
           QStringLiteral("バージョン ") + QString::number(ctx_.Seti.DataVersion) + nl +
           QStringLiteral("名前 ") + in.name + nl + QStringLiteral("E_Mail ") + in.mail + nl +
           QStringLiteral("OS ") + ContactSystems().value(in.system) + nl;
}

std::optional<ContactJob> ContactModel::prepare(const ContactInput& in) {
    Prompter& p = ctx_.prompter();
    // Name and mail are needed for every send, because the reply goes to them; subject and text
    // are needed only when nothing is attached.
    if (in.name.trimmed().isEmpty() || in.mail.trimmed().isEmpty()) {
        p.message(QStringLiteral("名前とメールアドレスは返信のとき必要ですので入力してください"),
                  kCaption);
        return std::nullopt;
    }
    QString question;
    if (checks_.noAttachment()) {
        if (in.subject.trimmed().isEmpty() || in.text.trimmed().isEmpty()) {
            p.message(QStringLiteral("件名と本文を入力してください"), kCaption);
            return std::nullopt;
        }
        question = QStringLiteral("開発元にメールを送りますか");
    } else {
        question = QStringLiteral("データを開発元に送りますか");
    }
    // Any answer but Yes stops before anything is stored.
    if (p.ask(question, kCaption, Buttons::YesNo) != Answer::Yes)
        return std::nullopt;

    const OnlineSettings online = ReadOnlineSettings(ctx_);
    ContactJob job;
    job.appDir = ctx_.appDir();
    job.attach = !checks_.noAttachment();
    if (job.attach) {
        job.dataSets = checks_.chosenDataSets();
        job.kankyoSet = ctx_.path(files::KankyoSet);
    }
    job.server.host = online.mailServer;
    // A port that is not a number becomes 0 here.
    job.server.port = settings_.port.toInt();
    job.server.timeoutSeconds = online.timeoutSeconds;
    job.mail.fromName = online.senderName;
    job.mail.fromAddress = online.supportAddress;
    job.mail.toAddress = online.supportAddress;
    job.mail.subject = in.subject;

    // The entries are stored once the user agrees and before the send, so they are kept even when
    // the send fails.
    settings_.name = in.name;
    settings_.mail = in.mail;
    settings_.system = in.system;
    WriteContactEntries(ctx_, settings_);

    // the field shows line ends as "\n"; a text that kept its header from a failed try keeps it
    const QString header = headerText(in).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString text = in.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    job.fieldText = text.startsWith(header) ? text : header + text;
    job.mail.text = job.fieldText;
    return job;
}

bool ContactModel::finish(const ContactOutcome& outcome) {
    Prompter& p = ctx_.prompter();
    if (outcome.sent) {
        p.message(QStringLiteral("メールの送信が完了しました"), kCaption);
        return true;
    }
    // A cancel shows no error text, and an empty error shows nothing.
    if (!outcome.cancelled && !outcome.error.isEmpty())
        p.message(QStringLiteral("Error: ") + outcome.error, QStringLiteral("エラー"));
    // Only a failure on port 25 that was not cancelled switches to 587 and stores it, so the next
    // prepare uses 587. Any other failure, a cancel included, gets the general message and keeps
    // the port.
    if (settings_.port.trimmed() == QStringLiteral("25") && !outcome.cancelled) {
        settings_.port = QStringLiteral("587");
        p.message(QStringLiteral("送信ポートが合わないので変更します\r\nもう一度送信してください"),
                  kCaption);
        WriteContactPort(ctx_, settings_.port);
    } else {
        p.message(QStringLiteral("何らかの理由で送信出来ませんでした"), kCaption);
    }
    return false;
}

ContactOutcome RunContactJob(const ContactJob& job, const std::atomic<bool>* cancel) {
    ContactOutcome outcome;
    QStringList made;
    try {
        MailMessage mail = job.mail;
        for (const QString& name : job.dataSets) {
            // The cancel is checked only between data sets; a set that is already being packed is
            // finished first.
            if (cancel && cancel->load()) {
                outcome.cancelled = true;
                break;
            }
            // Each cabinet goes in the program folder as name + ".cab" and is added to `made`
            // before packing, so a cabinet left half written by a throwing PackFolderCabinet is
            // removed as well.
            const QString cab = QDir(job.appDir).filePath(name + QStringLiteral(".cab"));
            made << cab;
            PackFolderCabinet(FindPath(job.appDir, files::DatFolder + QLatin1Char('/') + name),
                              cab);
            mail.attachments.append({name + QStringLiteral(".cab"), ReadAll(cab)});
        }
        if (!outcome.cancelled) {
            // The environment file goes with every send that has attachments, even when no data
            // set is ticked, and only when the file exists.
            if (job.attach && QFileInfo::exists(job.kankyoSet))
                mail.attachments.append({files::KankyoSet, ReadAll(job.kankyoSet)});
            const ComposedMail composed = ComposeMail(mail, QDateTime::currentDateTime());
            const SmtpResult r =
                SendSmtp(job.server, mail.fromAddress, {mail.toAddress}, composed.bytes, cancel);
            outcome.sent = r.sent;
            outcome.cancelled = r.cancelled;
            outcome.error = r.error;
        }
    } catch (const FileError& e) {
        outcome.error = e.message();
    }
    // This runs after success, failure and cancel alike, so no cabinet stays behind.
    for (const QString& cab : made)
        QFile::remove(cab);
    return outcome;
}

} // namespace sora
