/*
 * Tests for RestoreBackup and for the backup and restore commands of the command line. The fixture
 * makes books with one journal row and one dictionary entry and backs them up with a fixed time
 * stamp. It then adds a second row, a second entry and new settings files, and reopens the books,
 * so that every test restores over data that differs from the backup. The tests cover the replaced
 * tables and dictionary and the settings that are kept, the refusals, and a failure injected
 * through SetRestoreFault at each restore step, each of which must leave the files unchanged. They
 * also cover a damaged backup, books too damaged to open, and progress. The last test drives the
 * same path through RunCli, as a user would, with a temporary home folder.
 */
#include "books/core/context.h"
#include "books/core/fileops.h"
#include "books/core/textfile.h"
#include "cli/cli.h"
#include "fixture.h"
#include "maintenance/core/backup.h"
#include "maintenance/core/restore.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>

using namespace sora;

namespace {

// Books with one journal row and one dictionary entry, backed up; then changed: a second row,
// a second entry and new settings.
class RestoreTest : public ::testing::Test {
protected:
    // Supplies the context, the temporary data folder and the scripted prompter used by every
    // test.
    soratest::BooksFixture f;
    // The folder of the backup made in SetUp. Its name comes from the time stamp passed to
    // BackupDataSet: 2024-05-01 10:00 gives bk/2024/202405011000.
    QString backup;

    // The backup is taken while the session is ended, and ensureActive reopens the books before
    // the rows that the backup must not contain are added. Each ASSERT here only stops SetUp, and
    // gtest then skips the test body.
    void SetUp() override {
        writeFile("KankyoSet.ini", "settings before");
        addRow(1000);
        addEntry(QStringLiteral("会費"));
        f.ctx.books.endSession();
        ASSERT_TRUE(BackupDataSet(f.ctx, f.dir.filePath("bk"), true,
                                  QDateTime(QDate(2024, 5, 1), QTime(10, 0))));
        backup = f.dir.filePath("bk/2024/202405011000");
        f.ctx.books.ensureActive();
        addRow(2000);
        addEntry(QStringLiteral("寄付"));
        writeFile("KankyoSet.ini", "settings after");
        writeFile("CkSet.ini", "options after");
        // Opened once more, as every failed restore leaves them: the opening's own repairs of the
        // rows made here are done before the files are compared.
        f.ctx.books.endSession();
        OpenBooks(f.ctx);
        // Drops the prompts made while setting up, so that the tests can count and read only the
        // prompts of the restore, as the first test does with its two prompts.
        f.prompter.clear();
    }
    // Clears the failure hook so that a step chosen to fail in one test cannot fail a restore in a
    // later test.
    void TearDown() override { SetRestoreFault({}); }

    // WriteOnly truncates, so the file holds exactly the given bytes, which the first test
    // compares byte for byte. An ASSERT failure here only returns from this helper.
    void writeFile(const QString& name, const QByteArray& content) {
        QFile file(f.dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The same amount goes on both sides, and PASSWORDCHK is 0 so that amounts() counts the row.
    void addRow(qint64 amount) {
        f.ctx.books.ExecSql(
            QStringLiteral("INSERT INTO SiwakeTable (PASSWORDCHK, DelChk, Hizuke, "
                           "Kari_KingakuC, Kasi_KingakuC) VALUES (0, 0, 20240501, ?, ?)"),
            {amount, amount});
    }
    void addEntry(const QString& text) {
        f.ctx.books.ExecDicSql(QStringLiteral("INSERT INTO TekiyoTable (TekiyoName) VALUES (?)"),
                               {text});
    }
    // The debit amounts of the rows with PASSWORDCHK=0, sorted and joined by commas: "1000,2000"
    // before a restore and "1000" after a successful one.
    QString amounts() {
        QStringList out;
        for (const Row& r : f.ctx.books.db().query(QStringLiteral(
                 "SELECT Kari_KingakuC FROM SiwakeTable WHERE PASSWORDCHK=0 ORDER BY 1")))
            out << r.values.value(0).toString();
        return out.join(',');
    }
    // The dictionary entries sorted by text and joined by commas, so "会費,寄付" before a restore and
    // "会費" after.
    QString entries() {
        QStringList out;
        for (const Row& r : f.ctx.books.db().query(
                 QStringLiteral("SELECT TekiyoName FROM TekiyoTable ORDER BY 1")))
            out << r.values.value(0).toString();
        return out.join(',');
    }
    // Every file below the data folder with its content's hash (the main file of the session
    // records check stamps and is left out), so that any change shows.
    QStringList snapshot() const {
        QStringList out;
        QDirIterator it(f.dir.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = QDir(f.dir.path()).relativeFilePath(path);
            // The backup folder is the source of the restore, not data it may change, so it stays
            // out of the comparison.
            if (rel.startsWith("bk/") || rel.endsWith("Books.db"))
                continue;
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            // Each file gives a line of its relative path and the first 12 hex digits of its
            // SHA-1.
            out << rel + " " +
                       QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                           .toHex()
                           .left(12);
        }
        // The lines are sorted so that two snapshots compare equal whatever order the directory
        // iterator yields.
        out.sort();
        return out;
    }
};

} // namespace

// One Yes is queued for the confirmation. The restore asks that question with No as the default,
// then reports completion, so exactly two prompts are recorded.
TEST_F(RestoreTest, ReplacesTablesAndDictionaryButNotTheSettings) {
    EXPECT_EQ(amounts(), "1000,2000");
    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(RestoreBackup(f.ctx, backup));
    ASSERT_EQ(f.prompter.prompts().size(), 2);
    EXPECT_EQ(
        f.prompter.prompts()[0].text,
        QStringLiteral("データをリストアしますか\r\nリストアを実行しますと、現在のデータを置き"
                       "換えますので\r\n元には戻せなくなります"));
    EXPECT_EQ(f.prompter.prompts()[0].caption, QStringLiteral("実行確認"));
    EXPECT_EQ(f.prompter.prompts()[0].defaultAnswer, Answer::No);
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("リストアが完了しました"));
    EXPECT_TRUE(f.ctx.books.isActive());
    EXPECT_EQ(amounts(), "1000");
    EXPECT_EQ(entries(), QStringLiteral("会費"));
    // The cache must be filled again after the restore, since an emptied cache would leave the
    // accounts list empty.
    EXPECT_FALSE(f.ctx.cache.accounts.isEmpty()); // caches reloaded
    QFile settings(f.dir.filePath("KankyoSet.ini"));
    settings.open(QIODevice::ReadOnly);
    // KankyoSet.ini keeps the content written after the backup, because the restore replaces
    // tables and dictionary only.
    EXPECT_EQ(settings.readAll(), QByteArray("settings after"));
    // no working folder is left behind
    EXPECT_EQ(ListFolder(f.dir.filePath("dat")), QStringList{"2024"});
    EXPECT_FALSE(QFileInfo::exists(f.dir.filePath(".restore-dic")));
    EXPECT_FALSE(QFileInfo::exists(f.dir.filePath(".restore-old-dic")));
}

// Three refusals in a row: an unanswered question, books marked not editable, and a folder that is
// not a backup. One snapshot taken before all three must still match after them.
TEST_F(RestoreTest, DeclinedOrRefusedChangesNothing) {
    const auto before = snapshot();
    EXPECT_FALSE(RestoreBackup(f.ctx, backup)); // the question answered No
    f.ctx.Seti.DataEditable = false;
    EXPECT_FALSE(RestoreBackup(f.ctx, backup));
    EXPECT_EQ(f.prompter.lastText(),
              QStringLiteral("編集が出来ないようになっていますのでリストアが出来ません"));
    f.ctx.Seti.DataEditable = true;
    // bk holds year folders, not a backup folder, so the restore finds no books to restore.
    EXPECT_FALSE(RestoreBackup(f.ctx, f.dir.filePath("bk"))); // not a backup folder
    EXPECT_TRUE(
        f.prompter.lastText().contains(QStringLiteral("リストアできる帳簿のデータがありません")));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(amounts(), "1000,2000");
}

// Fails each of the eight steps in turn through the hook. Every run must throw a FileError saying
// the books are unchanged, and must leave the snapshot, the open books, both rows, both entries
// and the dat folder as SetUp left them.
TEST_F(RestoreTest, AFailureAtEachStepLeavesEverythingAsItWas) {
    const auto before = snapshot();
    for (RestoreStep failing :
         {RestoreStep::CopyTables, RestoreStep::CopyDictionary, RestoreStep::Check,
          RestoreStep::MoveOldTables, RestoreStep::MoveNewTables, RestoreStep::MoveOldDictionary,
          RestoreStep::MoveNewDictionary, RestoreStep::Open}) {
        // Prints the number of the failing step with any expectation that fails inside this
        // iteration.
        SCOPED_TRACE(static_cast<int>(failing));
        SetRestoreFault([failing](RestoreStep s) { return s == failing; });
        // Each restore asks again, so every iteration needs its own Yes.
        f.prompter.push(Answer::Yes);
        try {
            RestoreBackup(f.ctx, backup);
            ADD_FAILURE() << "the restore did not fail";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("帳簿は元のままです")));
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(f.ctx.books.isActive());
        EXPECT_EQ(amounts(), "1000,2000");
        EXPECT_EQ(entries(), QStringLiteral("会費,寄付"));
        EXPECT_EQ(ListFolder(f.dir.filePath("dat")), QStringList{"2024"});
    }
}

// Damages the backup's journal file past its header, then expects the restore to fail naming that
// file, before any live file changes.
TEST_F(RestoreTest, ADamagedTableFileInTheBackupIsFoundBeforeAnythingIsReplaced) {
    // The second page of the journal's file overwritten.
    QFile journal(FindPath(backup, "dat/SiwakeTable.dat"));
    ASSERT_TRUE(journal.open(QIODevice::ReadWrite));
    const QByteArray header = journal.read(100);
    // The page size is read as two big-endian bytes at offset 16, where 1 stands for 65536. For
    // example, bytes 0x10 0x00 give 4096, and the second page then starts at byte 4096.
    int pageSize = (uchar(header.at(16)) << 8) | uchar(header.at(17));
    if (pageSize == 1)
        pageSize = 65536;
    // A second page must exist for the overwrite to damage the table's content and not to grow the
    // file.
    ASSERT_GE(journal.size(), 2 * pageSize);
    journal.seek(pageSize);
    // The whole second page is filled with one constant byte, while the header on the first page
    // stays intact.
    journal.write(QByteArray(pageSize, '\xA5'));
    journal.close();
    const auto before = snapshot();
    f.prompter.push(Answer::Yes);
    try {
        RestoreBackup(f.ctx, backup);
        ADD_FAILURE() << "the damaged backup was restored";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains("SiwakeTable.dat")) << e.message().toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(amounts(), "1000,2000");
}

// Damaged live books open read-only, and the restore is still allowed. Afterwards the books are
// writable, DataEditable is true again, and the replaced files are kept.
TEST_F(RestoreTest, BooksWithAFileThatCannotBeOpenedAreRestoredAndTheDamagedDataKept) {
    const QString journal = f.ctx.books.tableFile(tables::Siwake);
    f.ctx.books.endSession();
    {
        QFile out(journal);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        // Zeroes the first 100 bytes, the header, so that OpenBooks can only open the books
        // read-only.
        out.write(QByteArray(100, '\0')); // the header of the first page
    }
    QFile in(journal);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Keeps the damaged bytes so that the copy left below DataBak can be compared with them
    // exactly.
    const QByteArray damaged = in.readAll();
    in.close();
    OpenBooks(f.ctx);
    ASSERT_TRUE(f.ctx.books.isReadOnly());
    f.ctx.Seti.DataEditable = false; // as the start-up leaves read-only books

    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(RestoreBackup(f.ctx, backup));
    EXPECT_FALSE(f.ctx.books.isReadOnly());
    EXPECT_TRUE(f.ctx.Seti.DataEditable);
    EXPECT_EQ(amounts(), "1000");
    // the replaced books are kept below DataBak, the damaged file byte for byte
    const QString message = f.prompter.lastText();
    ASSERT_TRUE(message.startsWith(QStringLiteral("壊れていたデータは次のフォルダに残しました")))
        << message.toStdString();
    // The message is the notice line, CR LF, then the folder, so taking everything after the first
    // CR LF gives the folder's path.
    const QString kept = message.section("\r\n", 1);
    EXPECT_TRUE(kept.startsWith(f.dir.filePath("DataBak/2024/"))) << kept.toStdString();
    QFile keptJournal(FindPath(kept, "dat/SiwakeTable.dat"));
    ASSERT_TRUE(keptJournal.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptJournal.readAll(), damaged);
    EXPECT_EQ(ListFolder(f.dir.filePath("dat")), QStringList{"2024"});

    // books read-only for another reason are still refused
    f.ctx.books.setWritableProbe([](const QString&) { return false; });
    f.ctx.books.endSession();
    OpenBooks(f.ctx);
    f.ctx.Seti.DataEditable = false;
    EXPECT_FALSE(RestoreBackup(f.ctx, backup));
    EXPECT_EQ(f.prompter.lastText(),
              QStringLiteral("編集が出来ないようになっていますのでリストアが出来ません"));
}

// Each reported count must be at least the one before it, and the last count must equal the total,
// which must be positive.
TEST_F(RestoreTest, ProgressReachesTheTotal) {
    qint64 last = -1;
    qint64 total = 0;
    bool forward = true;
    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(RestoreBackup(f.ctx, backup, [&](qint64 done, qint64 all) {
        forward = forward && done >= last;
        last = done;
        total = all;
    }));
    EXPECT_TRUE(forward);
    EXPECT_GT(total, 0);
    EXPECT_EQ(last, total);
}

// The commands as a user runs them: a backup into a folder, a change, the restore.
TEST(MaintenanceCli, BackupThenRestore) {
    // All books, backups and imported files live below this temporary folder, which run() passes
    // as --home.
    QTemporaryDir home;
    // Runs one command with the given arguments and returns its exit code. Output and error text
    // are copied out only when a pointer is given.
    const auto run = [&home](const QStringList& args, QString* outText = nullptr,
                             QString* errText = nullptr) {
        QString o, e;
        QTextStream out(&o), err(&e);
        const int rc =
            RunCli(QStringList{"--home", home.path()} + args, out, err, QDir::currentPath());
        out.flush();
        err.flush();
        if (outText)
            *outText = o;
        if (errText)
            *errText = e;
        return rc;
    };
    ASSERT_EQ(run({"init", "--start", "20240401", "--org2", "そらまめの会"}), 0);
    ASSERT_EQ(run({"generate", "--rows", "40"}), 0);
    QString out, err;
    const QString to = QDir(home.path()).filePath("usb");
    ASSERT_EQ(run({"backup", "--to", to}, &out, &err), 0) << err.toStdString();
    ASSERT_TRUE(out.startsWith("backup: ")) << out.toStdString();
    // Drops the 8 characters of "backup: " and the line end, leaving the folder of the new backup.
    const QString made = out.mid(8).trimmed();
    EXPECT_TRUE(made.startsWith(to + "/2024/"));
    EXPECT_TRUE(QFileInfo(made + "/dat/SiwakeTable.dat").isFile());
    // a second backup within the minute is refused with the message (unless the minute turned)
    const int again = run({"backup", "--to", to}, &out, &err);
    // The test checks the refusal only when the year folder still holds a single backup, that is,
    // when both runs fell in the same minute.
    if (ListFolder(to + "/2024").size() == 1) {
        EXPECT_EQ(again, 1);
        EXPECT_TRUE(err.contains(QStringLiteral("同じ日付時間があります")));
    }

    // The info output serves as a fingerprint of the books. The import must change it, and the
    // restore must bring it back.
    QString info;
    run({"info"}, &info);
    const QString csv = QDir(home.path()).filePath("slips.csv");
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("slip,date,kind,dept,debit,credit,amount,description\n"
                   "B,20240406,2,,,12,3000,入金\n");
    }
    ASSERT_EQ(run({"import", csv}), 0);
    QString grown;
    run({"info"}, &grown);
    ASSERT_NE(info, grown);

    // without --yes the question refuses
    EXPECT_EQ(run({"restore", "--from", made}, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("データをリストアしますか")));
    EXPECT_EQ(run({"restore", "--from", made, "--yes"}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("リストアが完了しました")));
    QString after;
    run({"info"}, &after);
    EXPECT_EQ(after, info);

    // without --to: the first opening's folder, said on the error stream
    ASSERT_EQ(run({"backup"}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("に設定します")));
    EXPECT_TRUE(out.contains(QStringLiteral("そらまめの会/2024/")));

    // books whose chart cannot be opened at all are mended by the restore
    {
        // Writes four 0xFF bytes just after the 100-byte header of the chart file, so that info
        // fails and names the file.
        QFile chart(home.path() + "/dat/2024/KamokuTable.dat");
        ASSERT_TRUE(chart.open(QIODevice::ReadWrite));
        chart.seek(100);
        chart.write(QByteArray("\xff\xff\xff\xff", 4));
    }
    EXPECT_EQ(run({"info"}, &out, &err), 1);
    EXPECT_TRUE(err.contains("KamokuTable.dat")) << err.toStdString();
    EXPECT_EQ(run({"restore", "--from", made, "--yes"}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("壊れていたデータ"))) << err.toStdString();
    run({"info"}, &after);
    EXPECT_EQ(after, info);
}
