#pragma once
// The contact form's model ("開発元に問い合わせ"): the user's entries kept in "Haset.ini"
// [発信設定], the data list with its exclusive "添付しない" entry, and the send: the checks and
// the question (window thread), then packing the chosen data sets as cabinets and sending the
// mail (any thread), then the outcome's messages and the port switch (window thread).

#include "online/core/mailmessage.h"
#include "online/core/smtp.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <optional>

namespace sora {

class AppContext;

inline const QString kContactSection = QStringLiteral("発信設定");
inline const QString kNoAttachment = QStringLiteral("添付しない");

// "Haset.ini" [発信設定].
struct ContactSettings {
    QString name;   // Name
    QString mail;   // Mail
    int system = 0; // OS: index into ContactSystems()
    QString port;   // ポート (the online settings' mail port when missing)
};
ContactSettings ReadContactSettings(const AppContext& ctx);
// Stores name, mail and the system's index.
void WriteContactEntries(const AppContext& ctx, const ContactSettings& s);
void WriteContactPort(const AppContext& ctx, const QString& port);

// The choices of "ＯＳ種別".
const QStringList& ContactSystems();

// The check list "データ": entry 0 is "添付しない", then one entry per data set folder.
class ContactChecks {
public:
    explicit ContactChecks(const QStringList& dataSets = {});
    int size() const { return static_cast<int>(checked_.size()); }
    QString text(int i) const { return i == 0 ? kNoAttachment : dataSets_.value(i - 1); }
    bool checked(int i) const { return checked_.value(i); }
    // A click on entry i: a data entry toggles and clears "添付しない"; "添付しない" is ticked
    // (a click never clears it) and clears every data entry.
    void click(int i);
    bool noAttachment() const { return checked_.value(0); }
    QStringList chosenDataSets() const;

private:
    QStringList dataSets_;
    QVector<bool> checked_;
};

// The entries of the form when "送信" is pressed.
struct ContactInput {
    QString name;
    QString mail;
    int system = 0;
    QString subject;
    QString text;
};

// Everything a send needs, made on the window thread; RunContactJob uses nothing else.
struct ContactJob {
    QString appDir;
    QStringList dataSets; // packed as appDir + name + ".cab"
    QString kankyoSet;    // attached when the data list is not "添付しない"
    bool attach = false;
    MailMessage mail;
    SmtpServer server;
    QString fieldText; // the text field with the header at its top
};

struct ContactOutcome {
    bool sent = false;
    bool cancelled = false;
    QString error;
};

class ContactModel {
public:
    explicit ContactModel(AppContext& ctx);

    ContactChecks& checks() { return checks_; }
    const ContactSettings& settings() const { return settings_; }

    // The header put at the top of the text: the organisation, product, version, name, mail and
    // system, one line each.
    QString headerText(const ContactInput& in) const;
    // The checks and the question; then stores the entries in "Haset.ini" and puts the header at
    // the top of the text (not again when the text already starts with it). Nothing when a
    // check or the user stops the send.
    std::optional<ContactJob> prepare(const ContactInput& in);
    // Tells the outcome; a failure on port 25 stores 587 for the next try. True when sent (the
    // form closes).
    bool finish(const ContactOutcome& outcome);

private:
    AppContext& ctx_;
    ContactSettings settings_;
    ContactChecks checks_;
};

// The data set folders of the data folder (entries of "dat" without "." in their name).
QStringList ContactDataSets(const AppContext& ctx);

// Packs the chosen data sets, composes and sends the mail, and removes the cabinets it made
// (sent or not). Safe on a worker thread; `cancel` stops the send.
ContactOutcome RunContactJob(const ContactJob& job, const std::atomic<bool>* cancel = nullptr);

} // namespace sora
