/*
 * Checks the mail composer and the SMTP sender together: ISO-2022-JP encoding of text, folding of
 * encoded header words, the form of the Date header, whole messages sent to a local test server
 * that decodes them and reports each one back as JSON, failed and cancelled sends, and the mail
 * command of the CLI. The helpers in the anonymous namespace turn expected values into the form
 * the server reports, with LF line ends and a final line end, or cut one header out of the raw
 * bytes the server kept. The server numbers its messages from 1 in the order they were sent, so
 * each test counts its own sends to find them.
 */
#include "cli/cli.h"
#include "core/smtp_server.h"
#include "online/core/mailmessage.h"
#include "online/core/smtp.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <thread>

using namespace sora;

namespace {

// Wraps ASCII-form bytes between the escape that switches ISO-2022-JP to JIS X 0208 and the escape
// that switches back to ASCII, which gives the expected bytes of one Japanese run.
QByteArray Jis(const char* ascii) {
    return QByteArray("\x1b$B") + ascii + QByteArray("\x1b(B");
}

// Takes its argument by value, so replace works on the copy; only CRLF pairs become LF, and a lone
// CR stays.
QString Lf(QString s) {
    return s.replace("\r\n", "\n");
}

// The text as the recipient reads it: LF line ends, the last line ended.
QString Received(const QString& s) {
    const QString t = Lf(s);
    // Text that already ends in LF is kept as it is, so "添付します\n\n" keeps both of its line ends.
    return t.endsWith('\n') ? t : t + "\n";
}

QString Header(const QJsonObject& m, const char* name) {
    return m["headers"].toObject()[name].toString();
}

// The raw header line (with its folded continuation lines) of a message.
QByteArray RawHeader(const QByteArray& raw, const QByteArray& name) {
    // The search includes the CRLF before the name, so "X-Subject:" does not match "Subject", and
    // a header on the very first line is not found, which returns an empty array.
    const qsizetype at = raw.indexOf("\r\n" + name + ": ");
    if (at < 0)
        return {};
    qsizetype end = at + 2;
    while (true) {
        // Each pass steps to the start of the next line; a line that starts with a space or a tab
        // is a folded continuation, so the loop goes on.
        end = raw.indexOf("\r\n", end) + 2;
        if (raw[end] != ' ' && raw[end] != '\t')
            break;
    }
    // The result starts at the header name and drops the final CRLF: for "\r\nSubject: a\r\n
    // b\r\nTo", at is 0, end stops on the "T" at 18, and mid(2, 14) gives "Subject: a\r\n b".
    return raw.mid(at + 2, end - at - 4);
}

} // namespace

TEST(MailMessage, Iso2022JpCarriesJisX0208AndRefusesEveryOtherCharacter) {
    struct Case {
        QString text;
        std::optional<QByteArray> bytes;
    };
    // Each case pairs a text with the bytes expected for it; std::nullopt means the encoder must
    // refuse the whole text, as it must for fullwidth forms, half-width katakana, emoji,
    // characters such as 髙 and ①, and an escape sequence already present in the input.
    const Case cases[] = {
        {"abc 1\t2", QByteArray("abc 1\t2")},
        // a text and a line ending in Japanese end in ASCII
        {"会計", Jis("2q7W")},
        {"会計\r\nabc会", Jis("2q7W") + "\r\nabc" + Jis("2q")},
        {"〜‖−¢£¬", Jis("!A!B!]!q!r\"L")}, // the JIS forms of the Windows variants
        {"凜", Jis("t%")},
        {"～", std::nullopt}, // U+FF5E: a JIS reader would give back 〜
        {"－", std::nullopt},
        {"髙", std::nullopt},
        {"①", std::nullopt},
        {"ﾊﾞｯｸ", std::nullopt},
        {"¥", std::nullopt},
        {"😀", std::nullopt},
        {"a\x1b(Bb", std::nullopt},
    };
    // The streamed text names the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(EncodeIso2022Jp(c.text), c.bytes) << c.text.toStdString();
}

TEST(MailMessage, HeaderWordsStayWithinSeventyFiveCharactersAndEndInAscii) {
    // The flag starts true, so the plain ASCII call proves that the function clears the flag it
    // sets through the pointer.
    bool utf8 = true;
    EXPECT_EQ(EncodeHeaderText("Plain subject", &utf8), QByteArray("Plain subject"));
    EXPECT_FALSE(utf8);
    // The first subject uses only characters the encoder accepted above; the second has 髙, ① and
    // ～, which it refused. Both are long enough to need several encoded words.
    const QString subjects[] = {
        QString("お問い合わせ：会計期間の繰越処理についての質問です").repeated(3),
        QString("髙橋様①～").repeated(10),
    };
    for (const QString& s : subjects) {
        // The folded words come back separated by LF, and each continuation has leading whitespace
        // that trimmed removes.
        const QList<QByteArray> words = EncodeHeaderText(s, &utf8).split('\n');
        ASSERT_GT(words.size(), 1);
        QString back;
        for (QByteArray w : words) {
            w = w.trimmed();
            // 75 characters is the limit RFC 2047 sets on one encoded word.
            EXPECT_LE(w.size(), 75) << w.constData();
            // The payload lies between "?B?" and the closing "?=", which chopped(2) drops.
            const QByteArray payload =
                QByteArray::fromBase64(w.mid(w.indexOf("?B?") + 3).chopped(2));
            if (utf8) {
                // Joining the words' decoded payloads gives back the subject only if no word
                // splits a UTF-8 sequence.
                back += QString::fromUtf8(payload);
            } else {
                // Each ISO-2022-JP word must switch back to ASCII before it ends, so that every
                // word decodes on its own.
                EXPECT_TRUE(payload.endsWith("\x1b(B")) << w.constData();
            }
        }
        if (utf8) {
            EXPECT_EQ(back, s);
        }
    }
}

TEST(MailMessage, DateHeaderIsInRfc5322Form) {
    // A QTimeZone built from a count of seconds is a fixed UTC offset; the expected text has no
    // leading zero on the day and zero-padded time fields.
    const QDateTime t(QDate(2026, 12, 3), QTime(9, 5, 7), QTimeZone(9 * 3600));
    EXPECT_EQ(MailDateText(t), QByteArray("Thu, 3 Dec 2026 09:05:07 +0900"));
    const QDateTime w(QDate(2026, 7, 1), QTime(23, 0, 0), QTimeZone(-(3 * 3600 + 1800)));
    // An offset 3 h 30 min west of UTC prints as -0330.
    EXPECT_EQ(MailDateText(w), QByteArray("Wed, 1 Jul 2026 23:00:00 -0330"));
}

// Messages sent to a local aiosmtpd and decoded there by Python's email package.
TEST(MailSmtp, ALocalServerReceivesHeadersTextAndAttachmentsIntact) {
    // The server lives for the whole test and keeps every message, so message(n) and raw(n)
    // address the n-th send.
    soratest::LocalSmtpServer smtp;
    QByteArray binary;
    // The 3000 bytes run through every byte value from 0 to 255, so any change to 8-bit bytes or
    // line ends in the attachment encoding shows up when the file is compared.
    for (int i = 0; i < 3000; ++i)
        binary.append(static_cast<char>(i % 256));
    // This file name is far longer than one header line, so the composer has to fold its encoding.
    const QString longName =
        QString("令和六年度の会計データ（法人本部・第二事業所）").repeated(2) + ".cab";
    struct Case {
        MailMessage mail;
        QString textCharset; // as Python reports it
        QByteArray subjectStart;
        QStringList utf8Parts;
    };
    // The first case stays within the characters ISO-2022-JP takes and has a line starting with a
    // dot, which must arrive with its dot; the second has refused characters and a 600-character
    // line, so From, Subject and text are reported as UTF-8 parts; the third has three attachments
    // and a text ending in a blank line.
    const Case cases[] = {
        {{"ソラマメ会計",
          "support@example.jp",
          "support@example.jp",
          "お問い合わせ 会計",
          "こんにちは\n.先頭の点\n二行目は漢字",
          {}},
         "iso-2022-jp",
         "Subject: =?ISO-2022-JP?B?",
         {}},
        {{"髙橋 ①",
          "support@example.jp",
          "desk@example.jp",
          "髙橋です①",
          "～と〜は違う\r\nﾊﾞｯｸｱｯﾌﾟ\r\n" + QString("長").repeated(600),
          {}},
         "utf-8",
         "Subject: =?UTF-8?B?",
         {"From", "Subject", "Text"}},
        {{"Soramame",
          "support@example.jp",
          "support@example.jp",
          "data",
          "添付します\n\n",
          {{"2024年度.cab", binary}, {longName, "abc"}, {"KankyoSet.ini", "[x]\r\n"}}},
         "iso-2022-jp",
         "Subject: data",
         {}},
    };
    // A fixed compose time makes the Date header checked below a known text.
    const QDateTime now(QDate(2026, 12, 13), QTime(10, 0, 0), QTimeZone(9 * 3600));
    // n is the server's 1-based number of the message sent in this pass.
    int n = 0;
    QString lastId;
    for (const Case& c : cases) {
        ++n;
        const ComposedMail composed = ComposeMail(c.mail, now);
        EXPECT_EQ(composed.utf8Parts, c.utf8Parts) << n;
        // The envelope sender and recipient are passed apart from the composed bytes; the server
        // reports them as mail_from and rcpt_tos.
        const SmtpResult r = SendSmtp({"127.0.0.1", smtp.port(), 10}, c.mail.fromAddress,
                                      {c.mail.toAddress}, composed.bytes);
        // ASSERT ends the test here, because the later cases would otherwise read the wrong
        // message numbers.
        ASSERT_TRUE(r.sent) << r.error.toStdString();
        const QJsonObject m = smtp.message(n);
        ASSERT_FALSE(m.isEmpty()) << n;
        EXPECT_EQ(m["mail_from"].toString(), c.mail.fromAddress);
        EXPECT_EQ(m["rcpt_tos"].toArray().first().toString(), c.mail.toAddress);
        EXPECT_EQ(Header(m, "Subject"), c.mail.subject) << n;
        // The display name may come back quoted; removing the quotes compares only the name and
        // the address.
        EXPECT_EQ(Header(m, "From").remove('"'), c.mail.fromName + " <" + c.mail.fromAddress + ">");
        EXPECT_EQ(Header(m, "Date"), "Sun, 13 Dec 2026 10:00:00 +0900");
        const QString id = Header(m, "Message-ID");
        EXPECT_TRUE(id.startsWith('<') && id.endsWith("@example.jp>")) << id.toStdString();
        // Comparing with the previous message's ID catches a composer that reuses one ID for every
        // message.
        EXPECT_NE(id, lastId);
        lastId = id;
        // The raw header shows the encoding chosen: an ISO-2022-JP or UTF-8 encoded word, or the
        // plain ASCII "data" without any encoding.
        EXPECT_TRUE(RawHeader(smtp.raw(n), "Subject").startsWith(c.subjectStart));

        const QJsonArray parts = m["parts"].toArray();
        // Part 0 is the text, and the attachments follow it in their order.
        ASSERT_EQ(parts.size(), 1 + c.mail.attachments.size());
        const QJsonObject text = parts[0].toObject();
        EXPECT_EQ(text["charset"].toString(), c.textCharset);
        // Received turns the sent text into what the decoder returns: the CRLF of the second case
        // become LF, and a final line end is added where one is missing.
        EXPECT_EQ(soratest::PartText(text), Received(c.mail.text)) << n;
        for (int i = 0; i < c.mail.attachments.size(); ++i) {
            const QJsonObject a = parts[i + 1].toObject();
            EXPECT_EQ(a["filename"].toString(), c.mail.attachments[i].fileName);
            // The server writes each decoded attachment to a file and reports that file's path.
            QFile f(a["file"].toString());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The bytes are compared with == inside EXPECT_TRUE, so a mismatch reports only the
            // attachment's index.
            EXPECT_TRUE(f.readAll() == c.mail.attachments[i].data) << i;
        }
    }
}

TEST(MailSmtp, RefusedSilentAndCancelledSendsReportWithoutSending) {
    // nothing listens
    SmtpResult r = SendSmtp({"127.0.0.1", soratest::FreeLocalPort(), 5}, "a@example.jp",
                            {"b@example.jp"}, "Subject: x\r\n\r\nx\r\n");
    // A refused connection is reported as an error and not as a cancellation.
    EXPECT_FALSE(r.sent);
    EXPECT_FALSE(r.cancelled);
    EXPECT_FALSE(r.error.isEmpty());

    // a server that takes the connection and never greets: the time-out ends the wait
    soratest::SilentServer silent;
    // With the third field at 1, the wait for the greeting ends on the time-out.
    r = SendSmtp({"127.0.0.1", silent.port(), 1}, "a@example.jp", {"b@example.jp"},
                 "Subject: x\r\n\r\nx\r\n");
    EXPECT_FALSE(r.sent);
    EXPECT_FALSE(r.cancelled);
    EXPECT_TRUE(r.error.contains("timeout", Qt::CaseInsensitive) ||
                r.error.contains("timed out", Qt::CaseInsensitive))
        << r.error.toStdString();

    // the cancel flag stops the same wait long before its time-out
    std::atomic<bool> cancel{false};
    // The flag is set from another thread after 300 ms, while SendSmtp is still waiting for the
    // greeting.
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    // With the time-out at 600, only the cancel flag can end this call within the test.
    r = SendSmtp({"127.0.0.1", silent.port(), 600}, "a@example.jp", {"b@example.jp"},
                 "Subject: x\r\n\r\nx\r\n", &cancel);
    // The thread is joined before its object is destroyed; destroying a joinable std::thread calls
    // std::terminate.
    canceller.join();
    EXPECT_FALSE(r.sent);
    EXPECT_TRUE(r.cancelled) << r.error.toStdString();
}

TEST(MailCli, SendsTheTextAndTheNamedDataSetsThroughTheSameComposer) {
    soratest::LocalSmtpServer smtp;
    QTemporaryDir home;
    // The data set of 2024 lives under dat/2024 of the home; --attach 2024 is expected to send it
    // as a single attachment named 2024.cab.
    QDir().mkpath(home.filePath("dat/2024"));
    QFile data(home.filePath("dat/2024/SiwakeTable.dat"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("journal");
    data.close();
    QFile text(home.filePath("text.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The text file has LF line ends and contains 髙, which the ISO-2022-JP encoder refuses.
    text.write("本文です\n髙橋\n");
    text.close();
    const QString port = QString::number(smtp.port());
    struct Case {
        QStringList args;
        int rc;
        QStringList files; // attachment names
    };
    // Exit code 0 means the mail was sent. Code 2 is for refused arguments: an unknown data set, a
    // missing subject, or a recipient with CRLF that would add a Bcc header. Code 1 is for a send
    // that fails because nothing listens on the port.
    const Case cases[] = {
        {{"--to", "me@example.jp", "--subject", "件名", "--text", text.fileName(), "--server",
          "127.0.0.1", "--port", port},
         0,
         {}},
        {{"--attach", "2024", "--to", "me@example.jp", "--subject", "件名", "--text",
          text.fileName(), "--server", "127.0.0.1", "--port", port},
         0,
         {"2024.cab"}},
        {{"--attach", "none", "--to", "me@example.jp", "--subject", "s", "--text", text.fileName()},
         2,
         {}},
        {{"--to", "me@example.jp", "--text", text.fileName()}, 2, {}},
        {{"--to", "me@example.jp\r\nBcc: x@example.jp", "--subject", "s", "--text",
          text.fileName()},
         2,
         {}},
        {{"--to", "me@example.jp", "--subject", "s", "--text", text.fileName(), "--server",
          "127.0.0.1", "--port", QString::number(soratest::FreeLocalPort())},
         1,
         {}},
    };
    // Only successful sends are counted, so the count follows the server's message numbers.
    int received = 0;
    for (const Case& c : cases) {
        QString o, e;
        QTextStream out(&o), err(&e);
        // "--home" and "mail" come before each case's arguments, so every run uses the temporary
        // home.
        const int rc = RunCli(QStringList{"--home", home.path(), "mail"} + c.args, out, err,
                              QDir::currentPath());
        // The stream buffers its text, so it is flushed before e is printed on a mismatch.
        err.flush();
        EXPECT_EQ(rc, c.rc) << e.toStdString();
        // A failed run sends nothing and leaves the server's numbering unchanged.
        if (rc != 0)
            continue;
        const QJsonObject m = smtp.message(++received);
        EXPECT_EQ(m["headers"].toObject()["Subject"].toString(), "件名");
        EXPECT_EQ(m["rcpt_tos"].toArray().first().toString(), "me@example.jp");
        const QJsonArray parts = m["parts"].toArray();
        EXPECT_EQ(soratest::PartText(parts[0]), "本文です\n髙橋\n");
        QStringList files;
        for (int i = 1; i < parts.size(); ++i)
            files << parts[i].toObject()["filename"].toString();
        EXPECT_EQ(files, c.files);
        // The packed 2024.cab must not be left behind in the home after the send.
        EXPECT_FALSE(QFile::exists(home.filePath("2024.cab")));
    }
}
