#pragma once
// The maker's addresses and texts used by the online functions (version check, help update, home
// page, contact mail, product order). They live in "CkSet.ini" [オンライン設定], each key with a
// default, so nothing of the maker is wired into the code.

#include <QString>

namespace sora {

class AppContext;

struct OnlineSettings {
    QString webFolder;      // "WebFolder": the maker's web folder, always ending in "/"
    QString homePage;       // "HomePage": the maker's home page (default: web folder + "top.htm")
    QString mailServer;     // "MailServer": the maker's SMTP host
    QString mailPort;       // "MailPort": the port used when "Haset.ini" names none ("587")
    int orderPort = 0;      // "OrderPort": the port of the order mails (587)
    QString supportAddress; // "SupportAddress": sender and recipient of the mails to the maker
    QString senderName;     // "SenderName": the display name set on those mails
    QString companyName;    // "CompanyName": the maker's company name in the order's payment note
    QString bankAccount;    // "BankAccount": the account text for a bank transfer
    QString postalAccount;  // "PostalAccount": the account text for a postal transfer
    int timeoutSeconds = 0; // "TimeOut": seconds before a silent server is given up (15)
};

inline const QString kOnlineSection = QStringLiteral("オンライン設定");

// The settings of ctx's "CkSet.ini", defaults filled in for missing or empty keys.
OnlineSettings ReadOnlineSettings(const AppContext& ctx);
// The same from a given file (tests).
OnlineSettings ReadOnlineSettingsFile(const QString& ckSetFile);

} // namespace sora
