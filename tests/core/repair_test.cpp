#include "books/core/context.h"
#include "books/core/sqlite_db.h"
#include "cli/cli.h"
#include "fixture.h"
#include "maintenance/core/repair.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

using namespace sora;

namespace {

constexpr int kRows = 6000;

// Writes a few bytes over the header of a leaf page of the table (the middle one of its leaves),
// as a failing disk would.
void DamageLeafPage(const QString& file, const QString& table) {
    qint64 page = 0, pageSize = 0;
    {
        Database db;
        db.open(file, true);
        pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        const QVector<Row> leaves =
            db.query(QStringLiteral("SELECT pageno FROM dbstat WHERE name=?1 AND pagetype='leaf' "
                                    "ORDER BY pageno"),
                     {table});
        ASSERT_GE(leaves.size(), 3);
        page = leaves.at(leaves.size() / 2).values.value(0).toLongLong();
    }
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    out.seek((page - 1) * pageSize);
    out.write(QByteArray("\xff\xff\x7f\x7f", 4));
}

// Books whose journal spans many pages; then one leaf page of the journal's table is damaged by
// a few bytes written over its header, as a failing disk would.
class RepairTest : public ::testing::Test {
protected:
    soratest::BooksFixture f;
    QString file;
    QSet<qint64> readable; // row numbers still readable one by one in the damaged file

    void SetUp() override {
        Transaction tx(f.ctx.books.db());
        for (int i = 1; i <= kRows; ++i)
            f.ctx.books.ExecSql(
                QStringLiteral("INSERT INTO SiwakeTable (PASSWORDCHK, DelChk, Hizuke, Kariid, "
                               "Kasiid, Kari_KingakuC, Kasi_KingakuC, Tekiyou) "
                               "VALUES (0, 0, 20240501, 1, 2, ?1, ?1, ?2)"),
                {i, QStringLiteral("摘要の文字 %1").arg(i)});
        tx.commit();
        file = f.ctx.books.tableFile(tables::Siwake);
        f.ctx.books.endSession();
    }

    void damageLeafPage() {
        DamageLeafPage(file, tables::Siwake);
        Database db;
        db.open(file, true);
        for (qint64 id = 1; id <= kRows + 10; ++id) { // the books may hold a row of their own
            try {
                if (db.count(QStringLiteral("SELECT * FROM SiwakeTable WHERE rowid=?1"), {id}) == 1)
                    readable.insert(id);
            } catch (const DbError&) {
            }
        }
        ASSERT_GT(readable.size(), 0);
        ASSERT_LT(readable.size(), kRows);
    }

    QSet<qint64> rowIds() {
        QSet<qint64> out;
        for (const Row& r : f.ctx.books.db().query(QStringLiteral("SELECT rowid FROM SiwakeTable")))
            out.insert(r.values.value(0).toLongLong());
        return out;
    }
    QByteArray bytes(const QString& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
};

TEST_F(RepairTest, RebuildKeepsEveryReadableRowAndTheDamagedFile) {
    damageLeafPage();
    const QByteArray damaged = bytes(file);
    OpenBooks(f.ctx);
    ASSERT_TRUE(f.ctx.books.isReadOnly());

    // the check names the damaged table and finds the others sound, in the list's order
    const auto found = CheckTableFiles(f.ctx.books.datasetDir());
    QStringList order, bad;
    for (const auto& [table, findings] : found) {
        order << table;
        if (!findings.isEmpty())
            bad << table;
    }
    EXPECT_EQ(order, (QStringList{"BumonBetuTable", "BumonTable", "KamokuBunTable", "KamokuTable",
                                  "SiwakeTable", "SubNameTable"}));
    EXPECT_EQ(bad, QStringList{"SiwakeTable"});

    ASSERT_TRUE(RepairAllowed(f.ctx));
    const RepairResult r = RepairTable(f.ctx, tables::Siwake);
    EXPECT_EQ(r.rowsSaved, readable.size());
    EXPECT_FALSE(r.lostRanges.isEmpty());
    for (const auto& [lo, hi] : r.lostRanges)
        for (qint64 id = std::max<qint64>(lo, 1); id <= std::min<qint64>(hi, kRows + 10); ++id)
            EXPECT_FALSE(readable.contains(id)) << id;
    // the damaged file is kept beside the repaired one, byte for byte
    EXPECT_EQ(bytes(r.keptFile), damaged);
    EXPECT_EQ(QFileInfo(r.keptFile).dir(), QFileInfo(file).dir());
    EXPECT_FALSE(TableFilesOf(f.ctx.books.datasetDir()).contains(QFileInfo(r.keptFile).fileName()));

    // the books open writable on the rebuilt file, which holds exactly the readable rows
    EXPECT_FALSE(f.ctx.books.isReadOnly());
    EXPECT_TRUE(f.ctx.Seti.DataEditable);
    EXPECT_EQ(rowIds(), readable);
    for (const auto& [table, findings] : CheckTableFiles(f.ctx.books.datasetDir()))
        EXPECT_TRUE(findings.isEmpty()) << table.toStdString() << findings.toStdString();
    // the daily sums are those of the saved rows, and a new row gets a number never used before
    EXPECT_EQ(f.ctx.books.db()
                  .scalar(QStringLiteral("SELECT sum(Kari_KingakuC) FROM SiwakeSum WHERE Side=0"))
                  .toLongLong(),
              f.ctx.books.db()
                  .scalar(QStringLiteral("SELECT sum(Kari_KingakuC) FROM SiwakeTable "
                                         "WHERE DelChk=0 AND PASSWORDCHK=0"))
                  .toLongLong());
    f.ctx.books.ExecSql(QStringLiteral("INSERT INTO SiwakeTable (PASSWORDCHK, DelChk, Hizuke) "
                                       "VALUES (0, 0, 20240502)"));
    EXPECT_GT(f.ctx.books.db().lastInsertId(), kRows + 1);
}

TEST_F(RepairTest, CheckAsksBeforeRepairing) {
    damageLeafPage();
    const QByteArray damaged = bytes(file);
    OpenBooks(f.ctx);
    f.prompter.push(Answer::No);
    QStringList lines = CheckTables(f.ctx);
    EXPECT_EQ(lines.filter("SiwakeTable"), QStringList{"SiwakeTableデータ修復"});
    EXPECT_TRUE(lines.contains("KamokuTableデータは正常"));
    ASSERT_GE(f.prompter.prompts().size(), 2);
    EXPECT_EQ(f.prompter.prompts().at(0).text, "データが不整合ですので修復しますか");
    EXPECT_EQ(f.prompter.lastText(), "完了しました");
    EXPECT_EQ(bytes(file), damaged); // declined: nothing touched

    f.prompter.push(Answer::Yes);
    QVector<RepairResult> repairs;
    lines = CheckTables(f.ctx, &repairs);
    ASSERT_EQ(repairs.size(), 1);
    EXPECT_EQ(repairs.first().rowsSaved, readable.size());
    EXPECT_TRUE(IntegrityFindings(file).isEmpty());
}

// Writes over the first page of a table file, where its header (offset 0) or its schema
// (offset 100) lies, so that SQLite cannot open the file at all.
void DamageFirstPage(const QString& file, qint64 offset) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    out.seek(offset);
    out.write(offset == 0 ? QByteArray(100, '\0') : QByteArray("\xff\xff\xff\xff", 4));
}

TEST(RepairFirstPage, BooksOpenReadOnlyWithTheFileMarkedAndRepairStartsTheTableEmpty) {
    struct Case {
        QString table;
        qint64 offset;
    };
    const Case cases[] = {
        {tables::Siwake, 0}, {tables::Kamoku, 100}, {tables::Bumon, 0}, {tables::SubName, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString() + " at " + std::to_string(c.offset));
        soratest::BooksFixture f;
        f.ctx.books.ExecSql(QStringLiteral("INSERT INTO SiwakeTable (PASSWORDCHK, DelChk, Hizuke, "
                                           "Kari_KingakuC, Kasi_KingakuC) VALUES (0, 0, 20240501, "
                                           "700, 700)"));
        const QString file = f.ctx.books.tableFile(c.table);
        f.ctx.books.endSession();
        DamageFirstPage(file, c.offset);
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray damaged = in.readAll();

        // opened read-only, the file marked, the other tables readable
        ASSERT_NO_THROW(OpenBooks(f.ctx));
        EXPECT_TRUE(f.ctx.books.isReadOnly());
        EXPECT_EQ(f.ctx.books.unreadableFiles(), QStringList{file});
        EXPECT_EQ(f.ctx.books.damagedFiles(), QStringList{file});
        const QString notice = f.ctx.books.readOnlyNotice();
        for (const QString& word : {QDir::toNativeSeparators(file), QStringLiteral("データ最適化"),
                                    QStringLiteral("リストア")})
            EXPECT_TRUE(notice.contains(word)) << notice.toStdString();
        const QString other = c.table == tables::Siwake ? tables::Kamoku : tables::Siwake;
        EXPECT_GT(f.ctx.books.db().count(QStringLiteral("SELECT * FROM ") + other), 0);
        EXPECT_THROW(f.ctx.books.ExecSql(QStringLiteral("UPDATE SiwakeTable SET Tekiyou='x'")),
                     DbError);

        // the repair keeps the damaged file and starts the table empty, saying so
        ASSERT_TRUE(RepairAllowed(f.ctx));
        const RepairResult r = RepairTable(f.ctx, c.table);
        EXPECT_TRUE(r.nothingRead);
        EXPECT_EQ(r.rowsSaved, 0);
        EXPECT_TRUE(r.reportLines().join('\n').contains("空のテーブル"))
            << r.reportLines().join('\n').toStdString();
        QFile kept(r.keptFile);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);

        // the books open writable again, the table there and empty of rows of its own
        EXPECT_FALSE(f.ctx.books.isReadOnly());
        EXPECT_TRUE(f.ctx.books.unreadableFiles().isEmpty());
        EXPECT_TRUE(IntegrityFindings(file).isEmpty());
        const bool marked = c.table == tables::Siwake || c.table == tables::Kamoku;
        EXPECT_EQ(
            f.ctx.books.db().count(QStringLiteral("SELECT * FROM ") + c.table +
                                   (marked ? QStringLiteral(" WHERE PASSWORDCHK=0") : QString())),
            0);
        f.ctx.books.ExecSql(QStringLiteral("UPDATE SiwakeTable SET Tekiyou='x'"));
    }
}

TEST(RepairNames, DescriptionsAndTableFiles) {
    EXPECT_EQ(TableFileDescription("SiwakeTable.dat"), "仕訳のテーブル");
    EXPECT_EQ(TableFileDescription("bumonbetutable.DAT"), "部門別大分類のテーブル");
    EXPECT_EQ(TableFileDescription("Books.db"), "");
}

int runCli(const QString& home, const QStringList& args, QString* outText, QString* errText) {
    QString o, e;
    QTextStream out(&o), err(&e);
    const int rc = RunCli(QStringList{"--home", home} + args, out, err, QDir::currentPath());
    out.flush();
    err.flush();
    *outText = o;
    *errText = e;
    return rc;
}

TEST(RepairCli, CheckThenRepair) {
    QTemporaryDir home;
    QString out, err;
    ASSERT_EQ(runCli(home.path(), {"init", "--start", "20240401"}, &out, &err), 0);
    ASSERT_EQ(runCli(home.path(), {"generate", "--rows", "20000"}, &out, &err), 0)
        << err.toStdString();
    ASSERT_EQ(runCli(home.path(), {"check"}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("SiwakeTableデータは正常"));

    DamageLeafPage(home.path() + "/dat/2024/SiwakeTable.dat", "SiwakeTable");
    EXPECT_EQ(runCli(home.path(), {"check"}, &out, &err), 1);
    EXPECT_TRUE(out.contains("SiwakeTableデータが不整合です")) << out.toStdString();
    EXPECT_TRUE(out.contains("KamokuTableデータは正常")) << out.toStdString();
    // other commands refuse the damaged books
    EXPECT_EQ(runCli(home.path(), {"tidy", "--trash"}, &out, &err), 1);
    EXPECT_EQ(runCli(home.path(), {"repair", "NoSuchTable"}, &out, &err), 2);
    EXPECT_EQ(runCli(home.path(), {"repair", "SiwakeTable"}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("修復前のファイル")) << out.toStdString();
    EXPECT_EQ(runCli(home.path(), {"check"}, &out, &err), 0) << out.toStdString();

    // a damaged first page: the check names the file, the repair starts the table empty
    {
        QFile f(home.path() + "/dat/2024/SubNameTable.dat");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(100);
        f.write(QByteArray("\xff\xff\xff\xff", 4));
    }
    EXPECT_EQ(runCli(home.path(), {"check"}, &out, &err), 1);
    EXPECT_TRUE(out.contains("SubNameTableデータが不整合です")) << out.toStdString();
    EXPECT_TRUE(out.contains("KamokuTableデータは正常")) << out.toStdString();
    EXPECT_EQ(runCli(home.path(), {"tidy", "--trash"}, &out, &err), 1);
    EXPECT_TRUE(err.contains("SubNameTable.dat")) << err.toStdString();
    EXPECT_EQ(runCli(home.path(), {"repair", "SubNameTable"}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("空のテーブル")) << out.toStdString();
    EXPECT_TRUE(out.contains("修復前のファイル")) << out.toStdString();
    EXPECT_EQ(runCli(home.path(), {"check"}, &out, &err), 0) << out.toStdString();
    EXPECT_EQ(runCli(home.path(), {"info"}, &out, &err), 0) << err.toStdString();
}

} // namespace
