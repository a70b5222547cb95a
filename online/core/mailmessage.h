#pragma once
// Composition of the mails to the maker: an RFC 5322 message with MIME parts, Japanese in
// ISO-2022-JP as Japanese mail readers expect (headers as RFC 2047 encoded words, the text as
// 7-bit ISO-2022-JP), attachments in base64 with their file names.
//
// ISO-2022-JP carries ASCII and the characters of JIS X 0208 only. A header or text holding any
// other character (髙, ①, half-width katakana, ～ in its Windows form U+FF5E, emoji ...) is sent
// in UTF-8 instead (headers as UTF-8 encoded words, the text as UTF-8 in base64), so that no
// character is ever dropped or changed on the way; ComposedMail::utf8Parts says which parts.
// Attachment names that are not plain ASCII go as RFC 2231 UTF-8 parameters.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace sora {

struct MailAttachment {
    QString fileName; // the name the recipient sees (no folder)
    QByteArray data;
};

struct MailMessage {
    QString fromName; // display name of the sender (may be empty)
    QString fromAddress;
    QString toAddress;
    QString subject;
    QString text; // line ends of any kind; sent with CR LF
    QVector<MailAttachment> attachments;
};

struct ComposedMail {
    QByteArray bytes; // the whole message, CR LF line ends
    // The parts sent in UTF-8 because ISO-2022-JP cannot carry one of their characters:
    // "From" (the display name), "Subject" or "Text".
    QStringList utf8Parts;
};

// The message as it goes to the SMTP server. `now` gives the Date header and part of the
// Message-ID.
ComposedMail ComposeMail(const MailMessage& mail, const QDateTime& now);

// The text in ISO-2022-JP: every line starts and ends in ASCII (ESC ( B closes a line and the
// text that end in JIS X 0208). Line ends are kept as they are. Nothing when a character cannot
// be carried.
std::optional<QByteArray> EncodeIso2022Jp(const QString& text);

// The header value as RFC 2047 encoded words (ISO-2022-JP, else UTF-8), each at most 75
// characters, joined by CR LF and a space; plain printable ASCII that fits stays as it is.
// `utf8` (when given) is set when UTF-8 was needed.
QByteArray EncodeHeaderText(const QString& text, bool* utf8 = nullptr);

// "Sun, 13 Dec 2026 16:27:13 +0900".
QByteArray MailDateText(const QDateTime& time);

} // namespace sora
