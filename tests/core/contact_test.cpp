/*
 * Tests the contact-the-developer flow. ContactChecks tracks which data sets to attach.
 * ContactModel::prepare validates the input, asks for confirmation, stores the user's entries and
 * yields a ContactJob, which RunContactJob sends and finish reports on. ContactFixture builds a
 * temporary home with two data-set folders, plus a non-data-set folder and a stray file that must
 * not be listed, and a settings file. Its scripted prompter answers from a queue, so each test
 * pushes an answer before calling prepare. Mail tests point the settings at a local SMTP server,
 * inspect the received message, and unpack the cabinet attachment with the external gcab tool.
 */
#include "books/core/context.h"
#include "books/core/ini.h"
#include "books/core/textfile.h"
#include "core/smtp_server.h"
#include "online/core/contact.h"
#include "online/core/onlinesettings.h"

#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

using namespace sora;

namespace {

// Members are built in declaration order, so dir and prompter exist before ctx takes the folder
// path and the prompter's address.
struct ContactFixture {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    AppContext ctx{dir.path(), &prompter};

    ContactFixture() {
        ctx.Seti.OrgName2 = "NPO法人そらまめ";
        for (const char* set : {"2024", "2023", "old.bak"})
            QDir().mkpath(dir.filePath(QString("dat/") + set));
        // The explicit length keeps the leading zero bytes that constructing from a plain C string
        // would cut off; the pattern is repeated 5000 times.
        Put("dat/2024/SiwakeTable.dat", QByteArray("\x00\x01仕訳", 9).repeated(5000));
        Put("dat/2024/Books.db", "db");
        Put("dat/2023/KamokuTable.dat", "2023");
        Put("KankyoSet.ini", "[会計セット]\r\n");
        Put("dat/file.dat", "not a data set");
    }
    // Writes bytes to a path relative to the temporary folder; a failed open aborts the calling
    // test.
    void Put(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void useServer(int port, int timeout = 10) {
        WriteIniValues(ctx.path(files::CkSet), kOnlineSection,
                       {{"MailServer", "127.0.0.1"},
                        {"SupportAddress", "help@example.jp"},
                        {"SenderName", "ソラマメ会計"},
                        {"TimeOut", QString::number(timeout)}});
        WriteContactPort(ctx, QString::number(port));
    }
    // Reads back what prepare stored in the contact section of the Haset file.
    QString haset(const char* key) const {
        return ReadIni(ctx.path(files::Haset), kContactSection, key);
    }
};

// Fields in order: name, mail, system index 4, subject and body text.
ContactInput Input() {
    return {"豆田 花子", "hanako@example.jp", 4, "データの件", "よろしくお願いします。"};
}

} // namespace

// Entry 0 means no attachment and entries 1 and up are the data sets in order. Clicking 0 ticks it
// and clears the rest, and clicking a data entry toggles it and clears entry 0. For example,
// clicks {1, 2, 0} end with only entry 0 ticked.
TEST(ContactChecks, NoAttachmentAndTheDataEntriesExcludeEachOther) {
    struct Case {
        QVector<int> clicks;
        QVector<bool> checked;
    };
    const Case cases[] = {
        {{}, {true, false, false}},      {{1}, {false, true, false}},
        {{1, 2}, {false, true, true}},   {{1, 2, 0}, {true, false, false}},
        {{0}, {true, false, false}},     // a click never clears it
        {{1, 1}, {false, false, false}}, // unticking every entry leaves nothing ticked
    };
    for (const Case& c : cases) {
        ContactChecks checks({"2023", "2024"});
        for (int i : c.clicks)
            checks.click(i);
        QVector<bool> got;
        for (int i = 0; i < checks.size(); ++i)
            got << checks.checked(i);
        EXPECT_EQ(got, c.checked) << c.clicks.size();
    }
    ContactChecks checks({"2023", "2024"});
    // Index 2 is "2024" because entry 0 comes before the data sets.
    checks.click(2);
    EXPECT_EQ(checks.text(0), "添付しない");
    EXPECT_EQ(checks.chosenDataSets(), QStringList{"2024"});
}

// With nothing stored, port defaults to 587 and system to 0. A stored OS index of 99 lies outside
// the list and reads back as 0, and the port is read from the key "ポート".
TEST(ContactModel, ListsDataSetsAndReadsTheUsersEntries) {
    ContactFixture f;
    EXPECT_EQ(ContactDataSets(f.ctx), QStringList({"2023", "2024"}));
    ContactSettings s = ReadContactSettings(f.ctx);
    EXPECT_EQ(s.port, "587");
    EXPECT_EQ(s.system, 0);
    WriteIniValues(f.ctx.path(files::Haset), kContactSection,
                   {{"Name", "豆田"}, {"Mail", "m@example.jp"}, {"OS", "99"}, {"ポート", "25"}});
    s = ReadContactSettings(f.ctx);
    EXPECT_EQ(s.name, "豆田");
    EXPECT_EQ(s.mail, "m@example.jp");
    EXPECT_EQ(s.system, 0) << "an index outside the list";
    EXPECT_EQ(s.port, "25");
}

// Each case asks exactly one question. A name or mail that is blank or whitespace is checked
// first, and subject and text only when no data set is ticked. Otherwise the confirmation wording
// depends on whether any data entry was clicked; even {1, 1}, which leaves nothing ticked, gets
// the data question. The entries are stored only when a job results.
TEST(ContactModel, SendStopsOnEachCheckAndAsksTheRightQuestion) {
    struct Case {
        ContactInput in;
        QVector<int> clicks;
        Answer answer;
        QString prompt;
        bool job;
    };
    ContactInput noName = Input();
    noName.name = " ";
    ContactInput noMail = Input();
    noMail.mail.clear();
    ContactInput noSubject = Input();
    noSubject.subject.clear();
    ContactInput noText = Input();
    noText.text = "\n";
    const QString mailQ = "開発元にメールを送りますか";
    const QString dataQ = "データを開発元に送りますか";
    const Case cases[] = {
        {noName,
         {},
         Answer::Yes,
         "名前とメールアドレスは返信のとき必要ですので入力してください",
         false},
        {noMail,
         {1},
         Answer::Yes,
         "名前とメールアドレスは返信のとき必要ですので入力してください",
         false},
        {noSubject, {}, Answer::Yes, "件名と本文を入力してください", false},
        {noText, {}, Answer::Yes, "件名と本文を入力してください", false},
        {Input(), {}, Answer::No, mailQ, false},
        {Input(), {}, Answer::Yes, mailQ, true},
        {noSubject, {1}, Answer::Yes, dataQ, true}, // data may go without subject and text
        {Input(), {1, 1}, Answer::Yes, dataQ, true},
    };
    for (const Case& c : cases) {
        ContactFixture f;
        f.prompter.push(c.answer);
        ContactModel model(f.ctx);
        for (int i : c.clicks)
            model.checks().click(i);
        const std::optional<ContactJob> job = model.prepare(c.in);
        ASSERT_EQ(f.prompter.prompts().size(), 1);
        EXPECT_EQ(f.prompter.lastText(), c.prompt);
        EXPECT_EQ(f.prompter.prompts().last().caption, "確認");
        EXPECT_EQ(job.has_value(), c.job) << c.prompt.toStdString();
        // Name is written to Haset only for cases that produce a job.
        EXPECT_EQ(f.haset("Name"), c.job ? c.in.name : QString()) << "stored only when sent";
    }
}

// prepare puts a header of organisation name, software name, version, user name, mail and OS label
// above the text. With entry 0 ticked by default, attach is false.
TEST(ContactModel, TheHeaderGoesOnTopOnceAndTheEntriesAreStored) {
    ContactFixture f;
    ContactModel model(f.ctx);
    f.prompter.push(Answer::Yes);
    std::optional<ContactJob> job = model.prepare(Input());
    ASSERT_TRUE(job);
    const QString header = "NPO法人そらまめ\nソフト名 ソラマメ会計\nバージョン 2082\n"
                           "名前 豆田 花子\nE_Mail hanako@example.jp\nOS WindowXp\n";
    EXPECT_EQ(job->fieldText, header + "よろしくお願いします。");
    EXPECT_EQ(f.haset("Mail"), "hanako@example.jp");
    EXPECT_EQ(f.haset("OS"), "4");
    EXPECT_FALSE(job->attach);
    // a second try on the text that kept its header
    ContactInput again = Input();
    // Feeding back text that already starts with the header must not add a second copy.
    again.text = job->fieldText;
    f.prompter.push(Answer::Yes);
    job = model.prepare(again);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->fieldText, header + "よろしくお願いします。");
}

// The sent message has three parts: the body with a trailing newline, 2024.cab packed from the
// dat/2024 folder, and the settings file. The From header combines the sender name with the
// support address, and the cab file is removed after sending.
TEST(ContactMail, TheServerGetsTheTextAndTheDataSetsAsCabinets) {
    soratest::LocalSmtpServer smtp;
    ContactFixture f;
    f.useServer(smtp.port());
    ContactModel model(f.ctx);
    model.checks().click(2); // "2024"
    f.prompter.push(Answer::Yes);
    const std::optional<ContactJob> job = model.prepare(Input());
    ASSERT_TRUE(job);
    const ContactOutcome outcome = RunContactJob(*job);
    ASSERT_TRUE(outcome.sent) << outcome.error.toStdString();
    EXPECT_TRUE(model.finish(outcome));
    EXPECT_EQ(f.prompter.lastText(), "メールの送信が完了しました");
    EXPECT_FALSE(QFile::exists(f.dir.filePath("2024.cab"))) << "removed after sending";

    const QJsonObject m = smtp.message(1);
    EXPECT_EQ(m["headers"].toObject()["Subject"].toString(), "データの件");
    EXPECT_EQ(m["headers"].toObject()["From"].toString(), "ソラマメ会計 <help@example.jp>");
    EXPECT_EQ(m["rcpt_tos"].toArray().first().toString(), "help@example.jp");
    const QJsonArray parts = m["parts"].toArray();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(soratest::PartText(parts[0]), job->fieldText + "\n");
    EXPECT_EQ(parts[1].toObject()["filename"].toString(), "2024.cab");
    EXPECT_EQ(parts[2].toObject()["filename"].toString(), "KankyoSet.ini");

    const QString out = f.dir.filePath("extracted");
    QDir().mkpath(out);
    QProcess gcab;
    // -x extracts into the folder given by -C; the test allows up to 60 seconds.
    gcab.start("gcab", {"-x", "-C", out, parts[1].toObject()["file"].toString()});
    ASSERT_TRUE(gcab.waitForFinished(60000));
    ASSERT_EQ(gcab.exitCode(), 0);
    const QDir src(f.dir.filePath("dat/2024"));
    // Same file names on both sides, then byte-for-byte equal contents.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), src.entryList(QDir::Files));
    for (const QString& name : src.entryList(QDir::Files)) {
        QFile a(src.filePath(name)), b(QDir(out).filePath(name));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(a.readAll() == b.readAll()) << name.toStdString();
    }
    QFile kankyo(parts[2].toObject()["file"].toString());
    ASSERT_TRUE(kankyo.open(QIODevice::ReadOnly));
    EXPECT_EQ(kankyo.readAll(), QByteArray("[会計セット]\r\n"));

    // every data entry unticked: only the settings file goes with the mail
    ContactModel none(f.ctx);
    // Two clicks on entry 1 leave nothing ticked, so the mail carries only the settings file: two
    // parts.
    none.checks().click(1);
    none.checks().click(1);
    f.prompter.push(Answer::Yes);
    const std::optional<ContactJob> bare = none.prepare(Input());
    ASSERT_TRUE(bare);
    EXPECT_EQ(f.prompter.prompts()[f.prompter.prompts().size() - 1].text,
              "データを開発元に送りますか");
    ASSERT_TRUE(RunContactJob(*bare).sent);
    const QJsonArray bareParts = smtp.message(2)["parts"].toArray();
    ASSERT_EQ(bareParts.size(), 2);
    EXPECT_EQ(bareParts[1].toObject()["filename"].toString(), "KankyoSet.ini");
}

TEST(ContactMail, AFailedSendOnPort25Switches587AndOtherPortsStay) {
    // If something listens on port 25 the send could succeed, so the test is skipped.
    if (soratest::LocalPortAnswers(25))
        GTEST_SKIP() << "something answers on 127.0.0.1:25";
    struct Case {
        int port;
        QString message;
        QString stored;
    };
    // A free port has no listener, so the connection is refused.
    const int refused = soratest::FreeLocalPort();
    // A failure on port 25 stores 587 and asks the user to send again, while any other failing
    // port is kept as it was.
    const Case cases[] = {
        {25, "送信ポートが合わないので変更します\r\nもう一度送信してください", "587"},
        {refused, "何らかの理由で送信出来ませんでした", QString::number(refused)},
    };
    for (const Case& c : cases) {
        ContactFixture f;
        f.useServer(c.port);
        ContactModel model(f.ctx);
        model.checks().click(1); // "2023", packed and then removed
        f.prompter.push(Answer::Yes);
        const std::optional<ContactJob> job = model.prepare(Input());
        ASSERT_TRUE(job);
        const ContactOutcome outcome = RunContactJob(*job);
        EXPECT_FALSE(outcome.sent);
        EXPECT_FALSE(model.finish(outcome));
        const auto& prompts = f.prompter.prompts();
        // At least the confirmation, an "Error: " message and the final message.
        ASSERT_GE(prompts.size(), 3);
        EXPECT_TRUE(prompts[prompts.size() - 2].text.startsWith("Error: "));
        EXPECT_EQ(prompts.last().text, c.message);
        EXPECT_EQ(prompts.last().caption, "確認");
        EXPECT_EQ(f.haset("ポート"), c.stored);
        EXPECT_EQ(model.settings().port, c.stored) << "the next try uses it";
        // The packed cab is removed even when sending fails.
        EXPECT_FALSE(QFile::exists(f.dir.filePath("2023.cab")));
    }
}
