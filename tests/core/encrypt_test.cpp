/*
 * Checks that the chart of accounts and journal table files are stored encrypted while the other
 * table files stay plain, and that the books come through crashes, a wrong password, tampered
 * pages, in-place conversion of plain files and a backup and restore. Each test builds a fresh
 * fixture through makeBooks, which writes known secret values and closes the session. It then
 * scans raw file bytes with leaks, reopens with OpenBooks and compares secretsRead against
 * expectedSecrets. SetTableEncryption and SetTablePassword change process-wide state, so
 * PasswordGuard turns encryption back on when each test object is destroyed.
 */
#include "books/core/books.h"
#include "books/core/context.h"
#include "books/core/sqlite_db.h"
#include "books/core/textfile.h"
#include "fixture.h"
#include "maintenance/core/backup.h"
#include "maintenance/core/restore.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace sora;

namespace {

// These values are distinctive enough that finding their UTF-8 bytes anywhere in a file can only
// mean the file holds them in the clear.
const QString kSecretText = QStringLiteral("山田花子様よりご寄付");
const QString kSecretAccount = QStringLiteral("秘密会員会費");
// The amount is searched both as bare digits and in comma-grouped form, so a leak in either
// spelling is caught.
const qint64 kSecretAmount = 7654321;

// Every test leaves the process with the fixed password and encryption on.
struct PasswordGuard {
    // Runs from the destructor, so encryption is switched back on even when an ASSERT returns
    // early from a test body.
    ~PasswordGuard() { SetTableEncryption(true); }
};

// An unopenable or missing file gives an empty array, so it reports no leaks and hashes the same
// as an empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The secrets found in the clear in a file.
QStringList leaks(const QString& path) {
    // Each secret's UTF-8 bytes are searched as a raw substring; found keeps the list's order, so
    // comparing it against an expected QStringList is order-sensitive.
    const QByteArray bytes = readFile(path);
    QStringList found;
    for (const QString& s :
         {kSecretText, kSecretAccount, QString::number(kSecretAmount), QStringLiteral("7,654,321")})
        if (bytes.contains(s.toUtf8()))
            found << s;
    return found;
}

// Every file below the folder with its content's hash (the session's main file, which records
// check stamps, left out).
QStringList snapshot(const QString& folder) {
    QStringList out;
    // Hidden files are included and subfolders walked, so a journal or temporary copy left beside
    // the table files changes the snapshot.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Matched by suffix, so a Books.db at any depth is skipped.
        if (path.endsWith(QLatin1String("Books.db")))
            continue;
        // Each entry is the relative path, a space and the hex SHA-1 of the bytes, so two
        // snapshots are equal only when the same files exist with the same content.
        out << QDir(folder).relativeFilePath(path) + QLatin1Char(' ') +
                   QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex();
    }
    // Sorting makes the result independent of the iterator's visiting order.
    out.sort();
    return out;
}

// Runs a transaction that rewrites the chart and the journal in a child process, which is
// killed before it commits: the rollback journals stay behind, hot, as after a power loss.
void crashInTransaction(Books& books) {
    const QString siwake = books.tableFile(tables::Siwake);
    const QString kamoku = books.tableFile(tables::Kamoku);
    // The paths are taken first and the session is then ended, so the parent holds no open
    // connection to these files while the child writes them.
    books.endSession();
    // The child kills itself with SIGKILL inside the open transaction, so no rollback, destructor
    // or exit handler runs and the journals stay on disk.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            Database db;
            db.open(siwake);
            db.attach(QStringLiteral("k"), kamoku);
            // a small page cache, so that changed pages are written to the file before the
            // commit (after their originals went to the synced rollback journal)
            db.exec(QStringLiteral("PRAGMA main.cache_size=2"));
            // The explicit BEGIN makes the updates and inserts on both the main and the attached
            // file one transaction, so each file gets its own rollback journal.
            db.exec(QStringLiteral("BEGIN"));
            db.exec(QStringLiteral("UPDATE main.SiwakeTable SET Tekiyou='x', Kari_KingakuC=1"));
            db.exec(QStringLiteral("UPDATE k.KamokuTable SET KamokuName='x'"));
            // Each pass copies every journal row, so six passes grow the table 64-fold, enough
            // with a two-page cache to push changed pages out before the commit.
            for (int i = 0; i < 6; ++i)
                db.exec(QStringLiteral("INSERT INTO main.SiwakeTable (Tekiyou) SELECT "
                                       "printf('%d', random()) || Tekiyou FROM main.SiwakeTable"));
            ::kill(::getpid(), SIGKILL);
        } catch (...) {
        }
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WIFSIGNALED tells the signal death apart from reaching _exit(2), which only happens if an
    // exception was swallowed by the catch.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not reach its crash";
}

// The fixture is held by pointer so makeBooks can build it under a chosen encryption setting, and
// looped tests can rebuild it for each case.
class EncryptTest : public ::testing::Test {
protected:
    PasswordGuard guard; // declared first: restores the password after the books are closed
    std::unique_ptr<soratest::BooksFixture> f;

    // Plain books are made with encryption off, as an older program left them.
    void makeBooks(bool plain = false) {
        // Encryption is set before the fixture is built because the fixture creates the table
        // files, and it is turned on again afterwards so every later open runs encrypted.
        SetTableEncryption(!plain);
        f = std::make_unique<soratest::BooksFixture>();
        addSecrets();
        // Closes the books so tests look at the files at rest and must reopen with OpenBooks.
        f->ctx.books.endSession();
        SetTableEncryption(true);
    }
    void addSecrets() {
        Books& b = f->ctx.books;
        // DenNo 1 is the key secretsRead looks for; the amount is bound to both debit and credit.
        b.ExecSql(QStringLiteral("INSERT INTO SiwakeTable (PASSWORDCHK, DelChk, DenNo, Hizuke, "
                                 "Kari_KingakuC, Kasi_KingakuC, Tekiyou) "
                                 "VALUES (0, 0, 1, 20240501, ?1, ?1, ?2)"),
                  {kSecretAmount, kSecretText});
        // Renames the lowest-id account with PASSWORDCHK 0; if none qualifies the subquery yields
        // NULL, nothing changes, and secretsRead would end with a count of 0.
        b.ExecSql(QStringLiteral("UPDATE KamokuTable SET KamokuName=?1 WHERE Kamokuid=(SELECT "
                                 "min(Kamokuid) FROM KamokuTable WHERE PASSWORDCHK=0)"),
                  {kSecretAccount});
    }
    QString file(const QString& table) const { return f->ctx.books.tableFile(table); }
    // Joins description, debit amount and the number of accounts named with the secret as
    // text/amount/count; with the secrets intact this is the secret text, then /7654321/1,
    // matching expectedSecrets.
    QString secretsRead() {
        Database& db = f->ctx.books.db();
        return db.scalar(QStringLiteral("SELECT Tekiyou FROM SiwakeTable WHERE DenNo=1"))
                   .toString() +
               QLatin1Char('/') +
               db.scalar(QStringLiteral("SELECT Kari_KingakuC FROM SiwakeTable WHERE DenNo=1"))
                   .toString() +
               QLatin1Char('/') +
               QString::number(db.count(QStringLiteral("SELECT 1 FROM KamokuTable WHERE "
                                                       "KamokuName=?1"),
                                        {kSecretAccount}));
    }
    QString expectedSecrets() const {
        return kSecretText + QStringLiteral("/%1/1").arg(kSecretAmount);
    }
};

} // namespace

TEST_F(EncryptTest, OnlyTheChartAndTheJournalAreEncryptedAndNothingOfThemShowsInTheClear) {
    makeBooks();
    // the dictionary is plain: the scan finds a secret written there
    OpenBooks(f->ctx);
    f->ctx.books.ExecDicSql(QStringLiteral("INSERT INTO TekiyoTable (TekiyoName) VALUES (?1)"),
                            {kSecretText});
    f->ctx.books.endSession();
    // Only the Kamoku and Siwake files must fail IsPlainDatabaseFile and are scanned for leaks;
    // the other five must still be plain.
    const struct {
        QString table;
        bool encrypted;
    } cases[] = {{tables::Kamoku, true}, {tables::Siwake, true},   {tables::KamokuBun, false},
                 {tables::Bumon, false}, {tables::SubName, false}, {tables::BumonBetu, false},
                 {tables::Tekiyo, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        EXPECT_EQ(IsPlainDatabaseFile(file(c.table)), !c.encrypted);
        if (c.encrypted) {
            EXPECT_EQ(leaks(file(c.table)), QStringList());
        }
    }
    EXPECT_EQ(leaks(file(tables::Tekiyo)), QStringList{kSecretText});
    // Reopening proves the encrypted files still decode to the values written.
    OpenBooks(f->ctx);
    EXPECT_EQ(secretsRead(), expectedSecrets());
}

TEST_F(EncryptTest, HotJournalsLeftByACrashHoldNothingInTheClearAndAreRolledBack) {
    makeBooks();
    OpenBooks(f->ctx);
    crashInTransaction(f->ctx.books);
    // Both files of the crashed transaction must have a non-empty journal, and neither journal may
    // show a secret, though a rollback journal holds copies of the original pages.
    for (const QString& t : {tables::Siwake, tables::Kamoku}) {
        const QString journal = file(t) + QStringLiteral("-journal");
        ASSERT_GT(QFileInfo(journal).size(), 0) << journal.toStdString();
        EXPECT_EQ(leaks(journal), QStringList()) << journal.toStdString();
    }
    // the journal's pages went to its file before the crash: its journal is hot
    const QByteArray hot("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    // ASSERT stops the test unless the journal starts with these eight bytes, since the rollback
    // check below would otherwise prove nothing.
    ASSERT_TRUE(readFile(file(tables::Siwake) + QStringLiteral("-journal")).startsWith(hot));
    // Opening must roll the hot journal back: the secrets return and the journal file is removed.
    OpenBooks(f->ctx);
    EXPECT_EQ(secretsRead(), expectedSecrets());
    EXPECT_FALSE(QFileInfo::exists(file(tables::Siwake) + QStringLiteral("-journal")));
}

TEST_F(EncryptTest, AWrongKeySaysSoAndChangesNothing) {
    makeBooks();
    // Taken before the wrong-key attempt, so any file the failed open creates, changes or leaves
    // behind shows up in the comparison.
    const QStringList before = snapshot(f->dir.path());
    // The password is process-wide and PasswordGuard only turns encryption on, so the default
    // password is set back explicitly below.
    SetTablePassword(QStringLiteral("ちがう"));
    try {
        OpenBooks(f->ctx);
        // Reached only if OpenBooks returned; the caught message must both hint at a wrong
        // password and name a Table.dat file.
        FAIL() << "opened with a wrong key";
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains(QStringLiteral("パスワードが違うか"))) << e.what();
        EXPECT_TRUE(message.contains(QStringLiteral("Table.dat"))) << e.what();
    }
    // The session is ended even after the failed open, so nothing held open affects the snapshot
    // comparison.
    f->ctx.books.endSession();
    EXPECT_EQ(snapshot(f->dir.path()), before);
    SetTablePassword(kDefaultTablePassword);
    OpenBooks(f->ctx);
    EXPECT_EQ(secretsRead(), expectedSecrets());
}

// Each case rebuilds the books, flips one byte per 32768-byte page in the chosen range, and
// expects both a raw SQLite read and OpenBooks to refuse the file.
TEST_F(EncryptTest, ATamperedPageIsReportedAndNeverRead) {
    const struct {
        const char* name;
        bool firstPage; // else every page but the first
    } cases[] = {{"first page", true}, {"data pages", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeBooks();
        OpenBooks(f->ctx);
        // The recursive count yields 300 rows with a tenfold description, growing the journal file
        // past three pages so there are data pages to corrupt.
        f->ctx.books.ExecSql(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                           "i < 300) INSERT INTO SiwakeTable (PASSWORDCHK, DelChk, DenNo, Hizuke, "
                           "Tekiyou) SELECT 0, 0, 2, 20240502, ?1 FROM n"),
            {kSecretText.repeated(10)});
        f->ctx.books.endSession();
        const QString siwake = file(tables::Siwake);
        QFile raw(siwake);
        ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
        const qint64 page = 32768;
        ASSERT_GT(raw.size(), 3 * page);
        // First page: one flip at offset 100, as the next step, 32868, is past the page. Data
        // pages: offsets 33768, 66536 and so on, one byte in every page after the first up to the
        // end of file.
        for (qint64 at = c.firstPage ? 100 : page + 1000; at < (c.firstPage ? page : raw.size());
             at += page) {
            raw.seek(at);
            char byte = 0;
            raw.getChar(&byte);
            raw.seek(at);
            // XOR with a nonzero mask always changes the byte, whatever its value.
            raw.putChar(static_cast<char>(byte ^ 0x5a));
        }
        raw.close();

        // SQLite itself refuses every read of the changed pages
        Database db;
        // Either the open or the query may throw; EXPECT_THROW accepts a DbError from either.
        EXPECT_THROW(
            {
                db.open(siwake, true);
                db.query(QStringLiteral("SELECT Tekiyou FROM SiwakeTable"));
            },
            DbError);
        // and the books say which file is damaged
        QString said;
        // The damage may surface as a thrown error or as books opened with a read-only notice and
        // a list of damaged files; both paths land in said, so the check accepts either.
        try {
            OpenBooks(f->ctx);
            said = f->ctx.books.readOnlyNotice() + f->ctx.books.damagedFiles().join(',');
        } catch (const std::exception& e) {
            said = QString::fromUtf8(e.what());
        }
        // The path is compared in native separators, the form the books report it in.
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(siwake))) << said.toStdString();
        f->ctx.books.endSession();
    }
}

TEST_F(EncryptTest, PlainBooksAreEncryptedInPlaceAndAnInterruptionLeavesThemReadable) {
    enum class Cut { None, BeforeSwitch, LeftOverCopy, HotJournal };
    const struct {
        const char* name;
        Cut cut;
    } cases[] = {{"whole", Cut::None},
                 {"cut before the switch", Cut::BeforeSwitch},
                 {"copy of a killed conversion left", Cut::LeftOverCopy},
                 {"plain files with hot journals", Cut::HotJournal}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Books are made plain, as an older program left them, then each case disturbs the
        // conversion before the final open.
        makeBooks(true);
        ASSERT_TRUE(IsPlainDatabaseFile(file(tables::Siwake)));
        ASSERT_TRUE(IsPlainDatabaseFile(file(tables::Kamoku)));
        const QString copy = file(tables::Siwake) + QStringLiteral(".encrypting");
        if (c.cut == Cut::HotJournal) {
            // Encryption is off during the crash so the child writes plain pages and a plain
            // journal; the next open must roll that back and then convert.
            SetTableEncryption(false);
            crashInTransaction(f->ctx.books);
            SetTableEncryption(true);
        }
        if (c.cut == Cut::LeftOverCopy) {
            // A stale .encrypting copy with junk content must be cleared by the conversion, not
            // taken for a finished copy.
            QFile junk(copy);
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write("half a copy");
        }
        if (c.cut == Cut::BeforeSwitch) {
            // The probe sees each converted file's name; throwing for Siwake aborts only that
            // file's switch.
            f->ctx.books.setSwitchProbe([](const QString& converted) {
                if (converted.contains(tables::Siwake))
                    throw DbError(QStringLiteral("cut off"));
            });
            // the books open all the same, the journal still plain; the next opening converts it
            OpenBooks(f->ctx);
            EXPECT_EQ(secretsRead(), expectedSecrets());
            f->ctx.books.setSwitchProbe({});
            f->ctx.books.endSession();
            // After the cut Siwake is still plain while Kamoku is already encrypted and no copy
            // remains, so each file is converted and switched on its own.
            EXPECT_TRUE(IsPlainDatabaseFile(file(tables::Siwake)));
            EXPECT_FALSE(IsPlainDatabaseFile(file(tables::Kamoku)));
            EXPECT_FALSE(QFileInfo::exists(copy));
        }
        // Every case ends here: both files must be encrypted, free of secrets, with no journal and
        // no leftover copy.
        OpenBooks(f->ctx);
        EXPECT_EQ(secretsRead(), expectedSecrets());
        f->ctx.books.endSession();
        for (const QString& t : {tables::Siwake, tables::Kamoku}) {
            EXPECT_FALSE(IsPlainDatabaseFile(file(t))) << t.toStdString();
            EXPECT_EQ(leaks(file(t)), QStringList()) << t.toStdString();
            EXPECT_FALSE(QFileInfo::exists(file(t) + QStringLiteral("-journal")));
        }
        EXPECT_FALSE(QFileInfo::exists(copy));
    }
}

TEST_F(EncryptTest, BackupsKeepTheFilesEncryptedAndRestoreBringsThemBack) {
    makeBooks();
    // A fixed timestamp makes the backup land in a known year and timestamp folder below bk.
    ASSERT_TRUE(BackupDataSet(f->ctx, f->dir.filePath("bk"), true,
                              QDateTime(QDate(2024, 5, 1), QTime(10, 0))));
    const QString backup = f->dir.filePath("bk/2024/202405011000");
    for (const QString& t : {tables::Siwake, tables::Kamoku}) {
        // The copies must be byte-identical to the live encrypted files, so the backup carries the
        // encrypted bytes rather than decrypted ones.
        const QString copy = FindPath(backup + QStringLiteral("/dat"), t + QStringLiteral(".dat"));
        EXPECT_EQ(readFile(copy), readFile(file(t))) << t.toStdString();
        EXPECT_EQ(leaks(copy), QStringList());
    }
    // The backup explanation must tell the user that a password is needed.
    EXPECT_TRUE(BackupExplanation(f->ctx.Seti).contains(QStringLiteral("パスワードが必要")));

    OpenBooks(f->ctx);
    // Deleting the secret row makes the restore observable: secretsRead matches again only if the
    // restored files replace the live ones.
    f->ctx.books.ExecSql(QStringLiteral("DELETE FROM SiwakeTable WHERE DenNo=1"));
    // Queues a Yes for the restore's confirmation prompt.
    f->prompter.push(Answer::Yes);
    ASSERT_TRUE(RestoreBackup(f->ctx, backup)) << f->prompter.lastText().toStdString();
    EXPECT_EQ(secretsRead(), expectedSecrets());
}
