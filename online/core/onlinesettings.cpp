/*
 * Reads the online settings from one INI section, falling back to a built-in default for each key
 * that is missing or blank.
 */
#include "online/core/onlinesettings.h"

#include "books/core/context.h"
#include "books/core/ini.h"

namespace sora {

namespace {

// The value is trimmed before the empty check, so a key holding only spaces also takes the
// default.
QString Value(const QString& file, const char* key, const QString& def) {
    const QString v = ReadIni(file, kOnlineSection, QString::fromLatin1(key)).trimmed();
    return v.isEmpty() ? def : v;
}

} // namespace

OnlineSettings ReadOnlineSettingsFile(const QString& file) {
    OnlineSettings s;
    s.webFolder =
        Value(file, "WebFolder", QStringLiteral("https://www.soramame-kaikei.example.jp/soft/"));
    // The slash is added before HomePage's default is built, so a folder given without one still
    // yields the folder, a slash and top.htm.
    if (!s.webFolder.endsWith(QLatin1Char('/')))
        s.webFolder += QLatin1Char('/');
    s.homePage = Value(file, "HomePage", s.webFolder + QStringLiteral("top.htm"));
    s.mailServer = Value(file, "MailServer", QStringLiteral("mail.soramame-kaikei.example.jp"));
    s.mailPort = Value(file, "MailPort", QStringLiteral("587"));
    s.supportAddress =
        Value(file, "SupportAddress", QStringLiteral("support@soramame-kaikei.example.jp"));
    s.senderName = Value(file, "SenderName", QStringLiteral("ソラマメ会計"));
    s.companyName = Value(file, "CompanyName", QStringLiteral("ソラマメ会計ソフトウェア開発部"));
    s.bankAccount =
        Value(file, "BankAccount", QStringLiteral("みどり銀行 本店 普通 1234567 ソラマメカイケイ"));
    s.postalAccount =
        Value(file, "PostalAccount", QStringLiteral("郵便振替 00100-1-123456 ソラマメ会計"));
    // OrderPort must parse as a number from 1 to 65535 and TimeOut as a positive number; anything
    // else falls back to 587 and 15. MailPort is kept as text without such a check.
    bool ok = false;
    const int port = Value(file, "OrderPort", QStringLiteral("587")).toInt(&ok);
    s.orderPort = ok && port > 0 && port < 65536 ? port : 587;
    const int t = Value(file, "TimeOut", QStringLiteral("15")).toInt(&ok);
    s.timeoutSeconds = ok && t > 0 ? t : 15;
    return s;
}

OnlineSettings ReadOnlineSettings(const AppContext& ctx) {
    return ReadOnlineSettingsFile(ctx.path(files::CkSet));
}

} // namespace sora
