/*
 * Runs the Database wrapper against real files in a temporary folder. It covers a transaction that
 * spans two attached files, bound parameters and column lookup, and the errors and read-only
 * behaviour of a connection opened only for reading. Each test opens a main file first and then
 * attaches further files under schema names. Tables are created under those schema names, and
 * later statements reach them by their bare table names.
 */
#include "books/core/sqlite_db.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace sora;

TEST(Database, TransactionAcrossAttachedFilesIsAtomic) {
    QTemporaryDir dir;
    Database db;
    db.open(dir.filePath("main.db"));
    db.attach("A", dir.filePath("A.dat"));
    db.attach("B", dir.filePath("B.dat"));
    // Each table is created in its own attached file, so the unqualified names A and B below
    // resolve to tables in different files.
    db.exec("CREATE TABLE A.A (x INTEGER)");
    db.exec("CREATE TABLE B.B (y INTEGER)");
    {
        Transaction tx(db);
        db.exec("INSERT INTO A VALUES (?1)", {1});
        db.exec("INSERT INTO B VALUES (?1)", {2});
        // no commit: both inserts roll back together
    }
    EXPECT_EQ(db.count("SELECT * FROM A"), 0);
    EXPECT_EQ(db.count("SELECT * FROM B"), 0);
    {
        Transaction tx(db);
        db.exec("INSERT INTO A VALUES (?1)", {1});
        {
            // The inner transaction ends without a commit. The expectations show its insert into B
            // is undone while the outer commit still keeps A's row, so an uncommitted nested
            // transaction discards only its own work.
            Transaction inner(db);
            db.exec("INSERT INTO B VALUES (?1)", {2});
        }
        tx.commit();
    }
    EXPECT_EQ(db.count("SELECT * FROM A"), 1);
    EXPECT_EQ(db.count("SELECT * FROM B"), 0);
}

TEST(Database, BoundTextIsStoredAsTyped) {
    QTemporaryDir dir;
    Database db;
    db.open(dir.filePath("main.db"));
    db.exec("CREATE TABLE t (s TEXT, n INTEGER)");
    // Quotes, a semicolon and a comment marker show that bound text reaches the column unchanged
    // and is never run as SQL.
    const QString tricky = QStringLiteral("a\"b'c; DROP TABLE t; --");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so reading it back
    // unchanged shows the full 64-bit integer was kept.
    db.exec("INSERT INTO t VALUES (?1, ?2)", {tricky, QVariant(qint64(9007199254740993LL))});
    EXPECT_EQ(db.scalar("SELECT s FROM t").toString(), tricky);
    EXPECT_EQ(db.scalar("SELECT n FROM t").toLongLong(), 9007199254740993LL);
    // The column was created as lower-case s and is found as S, so hasColumn ignores the case of
    // the name.
    EXPECT_TRUE(db.hasColumn("t", "S"));
    EXPECT_THROW(db.exec("SELECT nonsense FROM nowhere"), DbError);
}

TEST(Database, FileErrorsNameTheFiles) {
    QTemporaryDir dir;
    const QString a = dir.filePath("A.dat");
    const QString b = dir.filePath("B.dat");
    {
        Database db;
        db.open(dir.filePath("main.db"));
        db.attach("A", a);
        db.attach("B", b);
        db.exec("CREATE TABLE A.A (x INTEGER)");
        db.exec("CREATE TABLE B.B (y INTEGER)");
    }
    // A read-only connection opens the files for reading only and creates nothing.
    Database ro;
    ro.open(dir.filePath("main.db"), true);
    ro.attach("A", a);
    ro.attach("B", b);
    EXPECT_EQ(ro.count("SELECT * FROM A"), 0);
    try {
        ro.exec("INSERT INTO B VALUES (1)");
        FAIL() << "written";
    } catch (const DbError& e) {
        // the file the statement writes, not the others
        EXPECT_TRUE(e.message().contains(b)) << e.what();
        EXPECT_FALSE(e.message().contains(a)) << e.what();
    }
    // Attaching a file that does not exist fails on a read-only connection, and the check after it
    // shows no empty file is left behind.
    EXPECT_THROW(ro.attach("C", dir.filePath("C.dat")), DbError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("C.dat")));
    EXPECT_EQ(ro.quickCheck("A"), QString());
}
