/*
 * Tests table encryption with an own password: how a password verifier is made and checked, how
 * ChangePassword re-keys the encrypted table files of every data set, how UnlockBooks asks for the
 * password, how opening the books settles a re-key cut off midway, and how the command line reads
 * the password from SORAMAME_PASSWORD. The fixture inserts one journal row, and its description is
 * read back after each step to show the books still read under the key in force. Tests call
 * SetTablePassword to set the key the process holds, as if the program had just started, and
 * PasswordGuard turns table encryption back on when a test ends.
 */
#include "books/core/books.h"
#include "books/core/context.h"
#include "books/core/ini.h"
#include "books/core/settings.h"
#include "books/core/sqlite_db.h"
#include "books/core/textfile.h"
#include "cli/cli.h"
#include "fixture.h"
#include "settings/core/password.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace sora;

namespace {

// Mixes non-ASCII characters, digits and a symbol. The CLI test spells the same text again as a
// UTF-8 literal passed through the environment.
const QString kOwn = QStringLiteral("そらまめ2024!");

struct PasswordGuard {
    // Runs on destruction, so encryption is switched back on however the test ends, even after a
    // failed ASSERT.
    ~PasswordGuard() { SetTableEncryption(true); }
};

// Whether the file opens with the key and shows its tables.
bool opensWith(const QString& file, const QByteArray& key) {
    // Only DbError is turned into false; any other exception reaches the test.
    try {
        Database db;
        db.open(file, true, key);
        // sqlite_master holds the schema, so a count above zero means the key produced a readable
        // database with at least one schema entry.
        return db.count(QStringLiteral("SELECT 1 FROM sqlite_master")) > 0;
    } catch (const DbError&) {
        return false;
    }
}

class PasswordTest : public ::testing::Test {
protected:
    // Declared before f, so it is destroyed after f: encryption is switched back on only once the
    // fixture's books are torn down.
    PasswordGuard guard;
    soratest::BooksFixture f;

    void SetUp() override {
        // One journal row with DenNo 1 and its description bound as ?1; description() reads it
        // back.
        f.ctx.books.ExecSql(QStringLiteral("INSERT INTO SiwakeTable (PASSWORDCHK, DelChk, DenNo, "
                                           "Hizuke, Tekiyou) VALUES (0, 0, 1, 20240501, ?1)"),
                            {QStringLiteral("会費")});
    }
    QString file(const QString& table) const { return f.ctx.books.tableFile(table); }
    QString verifier() const {
        return ReadIni(f.ctx.path(files::CkSet), QStringLiteral("パスワード"),
                       QStringLiteral("検証"));
    }
    // Every encrypted file of the data sets given opens with the password's key alone.
    void expectKeyedWith(const QString& password, const QStringList& folders) {
        for (const QString& folder : folders)
            for (const QString& t : EncryptedTables()) {
                const QString path = FindPath(folder, t + QStringLiteral(".dat"));
                SCOPED_TRACE(path.toStdString());
                EXPECT_TRUE(opensWith(path, TableKey(password)));
                // Tries the other of the two passwords the tests use, so exactly one wrong key is
                // checked per file.
                for (const QString& other : {kDefaultTablePassword, kOwn}) {
                    if (other != password) {
                        EXPECT_FALSE(opensWith(path, TableKey(other)));
                    }
                }
                // A re-key copy left beside a file would mean a change was neither finished nor
                // dropped.
                EXPECT_FALSE(QFileInfo::exists(RekeyCopyOf(path)));
            }
    }
    QString description() {
        return f.ctx.books.db()
            .scalar(QStringLiteral("SELECT Tekiyou FROM SiwakeTable WHERE DenNo=1"))
            .toString();
    }
};

} // namespace

TEST(PasswordVerifier, ChecksOnlyItsOwnPasswordAndHoldsNothingOfIt) {
    const QString v = MakePasswordVerifier(kOwn);
    EXPECT_FALSE(v.contains(kOwn));
    EXPECT_TRUE(v.startsWith(QStringLiteral("pbkdf2-sha256$200000$")));
    EXPECT_NE(MakePasswordVerifier(kOwn), v); // a fresh salt each time
    const struct {
        QString verifier;
        QString tried;
        bool accepted;
    } cases[] = {
        {v, kOwn, true},
        {v, kOwn + QLatin1Char(' '), false},
        {v, QStringLiteral("そらまめ2024"), false},
        {v, QString(), false},
        {QString(), QString(), false},
        {QStringLiteral("pbkdf2-sha256$0$AAAA$AAAA"), QString(), false},
        {QString(v).replace(QStringLiteral("$200000$"), QStringLiteral("$1$")), kOwn, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPasswordVerifier(c.verifier, c.tried), c.accepted)
            << c.verifier.toStdString() << " / " << c.tried.toStdString();
}

TEST_F(PasswordTest, AnOwnPasswordReKeysEveryDataSetAndIsAskedAtTheStart) {
    // a second data set, closed
    f.ctx.books.endSession();
    // Copies the current encrypted tables into a 2023 data set while the session is closed, so
    // ChangePassword must also re-key a data set that is not open.
    const QString other = f.ctx.path(files::DatFolder) + QStringLiteral("/2023");
    QDir().mkpath(other);
    for (const QString& t : EncryptedTables())
        ASSERT_TRUE(QFile::copy(file(t), QDir(other).filePath(t + QStringLiteral(".dat"))));

    // An empty current password and kOwn as the new one; an empty return means success, while the
    // failures below return a message.
    EXPECT_EQ(ChangePassword(f.ctx, QString(), kOwn), QString());
    EXPECT_TRUE(OwnPasswordSet(f.ctx));
    EXPECT_FALSE(verifier().contains(kOwn));
    expectKeyedWith(kOwn, {f.ctx.datasetDir(), other});
    EXPECT_EQ(description(), QStringLiteral("会費")); // the session goes on under the new key

    // the next start: asked once; a wrong answer is said and asked again, Cancel stops
    SetTablePassword(kDefaultTablePassword);
    // The first answer is wrong and the second right, so a successful unlock takes exactly two
    // asks and leaves the wrong-password message as the last prompt.
    QStringList answers{QStringLiteral("ちがう"), kOwn};
    int asked = 0;
    // Each call counts one ask and hands out the next answer; an empty list gives nullopt, which
    // UnlockBooks treats as Cancel.
    const auto ask = [&](const QString&) -> std::optional<QString> {
        ++asked;
        return answers.isEmpty() ? std::nullopt : std::optional<QString>(answers.takeFirst());
    };
    f.prompter.clear();
    EXPECT_EQ(UnlockBooks(f.ctx, ask), QString());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("パスワードが違います。"));
    OpenBooks(f.ctx);
    EXPECT_EQ(description(), QStringLiteral("会費"));
    // answers is empty by now, so the first ask cancels and the unlock is refused with the
    // not-entered message.
    EXPECT_EQ(UnlockBooks(f.ctx, ask),
              QStringLiteral("パスワードが入力されなかったため、帳簿を開きません。"));
    // Three wrong answers come before kOwn, and the unlock is still refused, so the right answer
    // at the fourth try is never accepted.
    answers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), kOwn};
    EXPECT_EQ(UnlockBooks(f.ctx, ask), QStringLiteral("パスワードが違うため、帳簿を開きません。"));

    // a wrong current password changes nothing; the right one returns to the fixed password
    SetTablePassword(kOwn);
    // The process holds kOwn as if it had been unlocked. A wrong current password returns an
    // error, and every file must still be keyed with kOwn.
    EXPECT_TRUE(ChangePassword(f.ctx, QStringLiteral("ちがう"), QString())
                    .startsWith(QStringLiteral("現在のパスワードが違います")));
    expectKeyedWith(kOwn, {f.ctx.datasetDir(), other});
    // An empty new password goes back to kDefaultTablePassword in both data sets.
    EXPECT_EQ(ChangePassword(f.ctx, kOwn, QString()), QString());
    EXPECT_FALSE(OwnPasswordSet(f.ctx));
    expectKeyedWith(kDefaultTablePassword, {f.ctx.datasetDir(), other});
    EXPECT_EQ(description(), QStringLiteral("会費"));
}

// Each case rebuilds a change cut off midway: every table has a re-key copy under kOwn beside it,
// but no copy has been switched in. Opening the books must then leave every file under the current
// password and no copy behind.
TEST_F(PasswordTest, AChangeCutOffBetweenItsCopiesAndItsSwitchIsFinishedOrDropped) {
    const struct {
        const char* name;
        bool stored; // the new verifier was stored before the cut
    } cases[] = {{"cut before the new password was stored", false},
                 {"cut after the new password was stored", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.ctx.books.endSession();
        for (const QString& t : EncryptedTables())
            WriteCopyUnderKey(file(t), RekeyCopyOf(file(t)), CurrentTableKey(), TableKey(kOwn));
        // Picks the password the process holds at open: kOwn when the switch should be finished,
        // the fixed one when it should be dropped.
        const QString now = c.stored ? kOwn : kDefaultTablePassword;
        SetTablePassword(now);
        OpenBooks(f.ctx);
        EXPECT_EQ(description(), QStringLiteral("会費"));
        f.ctx.books.endSession();
        expectKeyedWith(now, {f.ctx.datasetDir()});
        // back to the fixed password for the next case
        if (c.stored) {
            // The stored case leaves the files under kOwn, so they are re-keyed back by hand:
            // every copy is written first, then each is switched in.
            for (const QString& t : EncryptedTables())
                WriteCopyUnderKey(file(t), RekeyCopyOf(file(t)), TableKey(kOwn),
                                  TableKey(kDefaultTablePassword));
            for (const QString& t : EncryptedTables())
                SwitchInCopy(RekeyCopyOf(file(t)), file(t));
            SetTablePassword(kDefaultTablePassword);
        }
    }
}

// Runs the command line against a temporary home whose books are keyed with kOwn. The only
// password source given to it is SORAMAME_PASSWORD.
TEST(PasswordCli, TheCommandLineTakesThePasswordFromTheEnvironment) {
    PasswordGuard guard;
    QTemporaryDir home;
    const auto cli = [&](const QStringList& args, const char* password) {
        // Set only when a password is given and unset after each run, so a case without one never
        // sees the previous value.
        if (password)
            qputenv("SORAMAME_PASSWORD", password);
        QString out, err;
        QTextStream o(&out), e(&err);
        const int rc = RunCli(QStringList{QStringLiteral("--home"), home.path()} + args, o, e,
                              QDir::currentPath());
        o.flush();
        e.flush();
        qunsetenv("SORAMAME_PASSWORD");
        return std::make_pair(rc, err);
    };
    // init creates the books under the fixed password, with no environment variable set.
    ASSERT_EQ(cli({QStringLiteral("init"), QStringLiteral("--start"), QStringLiteral("20240401")},
                  nullptr)
                  .first,
              0);
    {
        ScriptedPrompter prompter;
        // An in-process context on the same home sets kOwn. It is destroyed at the end of the
        // block, before any CLI run.
        AppContext ctx(home.path() + QLatin1Char('/'), &prompter);
        LoadSettings(ctx);
        ASSERT_EQ(ChangePassword(ctx, QString(), kOwn), QString());
        ctx.books.endSession();
    }
    // Clears kOwn from this process, so only the environment can supply it to the CLI runs.
    SetTablePassword(kDefaultTablePassword);
    const struct {
        const char* password;
        int rc;
        QString said;
    } cases[] = {
        {nullptr, 1, QStringLiteral("パスワードが入力されなかったため、帳簿を開きません。")},
        {"ちがう", 1, QStringLiteral("パスワードが違います。")},
        {"そらまめ2024!", 0, QString()},
    };
    for (const auto& c : cases) {
        const auto [rc, err] = cli({QStringLiteral("info")}, c.password);
        EXPECT_EQ(rc, c.rc) << err.toStdString();
        EXPECT_TRUE(err.contains(c.said)) << err.toStdString();
    }
}
