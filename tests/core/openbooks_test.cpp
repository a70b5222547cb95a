/*
 * Checks how OpenBooks turns a data set folder into one SQLite file per table and how it creates,
 * seeds, upgrades, repairs and guards those files. Each table file is attached under a schema of
 * its table's own name. Helpers write old-layout table files straight through Database before
 * OpenBooks runs. The tests then compare snapshots or query the result through the books'
 * connection. A BooksFixture built with false as its last argument leaves opening to the test.
 * Tests that change files on disk call endSession first and OpenBooks after, so the changed files
 * are read afresh.
 */
#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/ini.h"
#include "books/core/schema.h"
#include "books/core/textfile.h"
#include "core/fixture.h"
#include "core/mounts.h"
#include "slips/core/slipimport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace sora;

namespace {

// The seven tables a new folder gets. TekiyoTable's file sits in dicDir and the rest sit in the
// data set folder.
const QStringList kCreated{tables::KamokuBun, tables::Kamoku, tables::Siwake, tables::BumonBetu,
                           tables::SubName,   tables::Bumon,  tables::Tekiyo};

// Lists each column as "name type" in declared order. The table name is passed twice, as table and
// as schema, because each table file is attached under a schema of its own name.
QStringList declared(Database& db, const QString& table) {
    QStringList out;
    for (const Row& r :
         db.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?1, ?1)"), {table}))
        out << r.value("name").toString() + QLatin1Char(' ') + r.value("type").toString();
    return out;
}

// Row count, columns and indexes of every table: what a second opening must leave as it was.
QStringList snapshot(Database& db) {
    QStringList s;
    for (const QString& t : kCreated) {
        s << t + QStringLiteral(": %1 rows")
                     .arg(db.count(QStringLiteral("SELECT * FROM ") + QuoteId(t)));
        s << declared(db, t);
        // Indexes come from each attached schema's own sqlite_master, sorted by name so two
        // snapshots list them in the same order.
        for (const Row& r : db.query(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE "
                                                    "type='index' ORDER BY name")
                                         .arg(QuoteId(t))))
            s << r.value("name").toString();
    }
    return s;
}

// Gives the DenNo of the one journal row with PASSWORDCHK=1. With no marker row or with several,
// it gives a text holding the count instead, so a comparison with a number fails and shows that
// count. A null result therefore means exactly one marker whose DenNo is still empty.
QVariant markerDenNo(Database& db) {
    const QVector<Row> rows =
        db.query(QStringLiteral("SELECT DenNo FROM SiwakeTable WHERE PASSWORDCHK=1"));
    return rows.size() == 1 ? rows.first().value("DenNo")
                            : QVariant(QStringLiteral("markers: %1").arg(rows.size()));
}

// Builds one table file of an old layout in our own store.
void buildFile(const QString& folder, const QString& table, const QString& create,
               const QVector<std::pair<QString, QVariantList>>& inserts = {}) {
    // The folder may not exist yet, since a fixture built with false creates none. Each table
    // lives in "<table>.dat" inside it.
    QDir().mkpath(folder);
    Database db;
    db.open(QDir(folder).filePath(table + QStringLiteral(".dat")));
    db.exec(create);
    for (const auto& [sql, params] : inserts)
        db.exec(sql, params);
}

// The layout before the upgrade: amounts sit in the FLOAT columns Kari_Kingaku and Kasi_Kingaku,
// there is no Bumonid1, and the PASSWORDCHK marker column exists only when asked for.
QString oldJournalSql(bool withMarkerColumn) {
    return QStringLiteral(
               "CREATE TABLE SiwakeTable (id_No INTEGER PRIMARY KEY AUTOINCREMENT, DenNo INTEGER, "
               "Hizuke INTEGER, NenGetu INTEGER, Bumonid SMALLINT, KariBun SMALLINT, "
               "KariSub SMALLINT, Kariid SMALLINT, Kari_Kingaku FLOAT, Kari_Tax INTEGER, "
               "KasiBun SMALLINT, KasiSub SMALLINT, Kasiid SMALLINT, Kasi_Kingaku FLOAT, "
               "Kasi_Tax INTEGER, Tekiyou CHARACTER(60), Tourokubi INTEGER, Kousinbi INTEGER, "
               "FurikaeBetu SMALLINT, GyoNo SMALLINT, DelChk BOOLEAN, KiritoriChk BOOLEAN, "
               "etc CHARACTER(6), Renketuid INTEGER%1)")
        .arg(withMarkerColumn ? QStringLiteral(", PASSWORDCHK BOOLEAN") : QString());
}

// A journal of the layout before 1071: two live rows, and the marker when the layout has one.
void buildOldJournal(const QString& folder, bool markerColumn, QVariant markerVersion) {
    QVector<std::pair<QString, QVariantList>> rows;
    const QString cols = markerColumn ? QStringLiteral(",PASSWORDCHK") : QString();
    const QString val = markerColumn ? QStringLiteral(",0") : QString();
    // The first row gives its amounts as 5000.0 and the second as the integer 1200, so the upgrade
    // is seen to store both as whole integers.
    rows.push_back(
        {QStringLiteral("INSERT INTO SiwakeTable (DenNo,Hizuke,Kariid,Kari_Kingaku,Kasiid,"
                        "Kasi_Kingaku,DelChk%1) VALUES (?1,?2,?3,?4,?5,?6,0%2)")
             .arg(cols, val),
         {1, 20240410, 1, 5000.0, 29, 5000.0}});
    rows.push_back(
        {QStringLiteral("INSERT INTO SiwakeTable (DenNo,Hizuke,Kariid,Kari_Kingaku,Kasiid,"
                        "Kasi_Kingaku,DelChk%1) VALUES (?1,?2,?3,?4,?5,?6,0%2)")
             .arg(cols, val),
         {2, 20240411, 47, 1200, 1, 1200}});
    // An invalid markerVersion leaves the marker column without a marker row, just as a layout
    // without the column has none.
    if (markerColumn && markerVersion.isValid())
        rows.push_back({QStringLiteral("INSERT INTO SiwakeTable (DenNo,PASSWORDCHK) VALUES (?1,1)"),
                        {markerVersion}});
    buildFile(folder, tables::Siwake, oldJournalSql(markerColumn), rows);
}

// A chart of accounts whose opening balances are in the old columns: "KisyuKingaku1" …
// "KisyuKingaku10", or in the oldest layout "KisyuKingaku", "KisyuKingaku1" … "KisyuKingaku9".
void buildOldChart(const QString& folder, bool oldest) {
    // Builds the ten old balance column names in order. With oldest, n=1 gives "KisyuKingaku" and
    // n=10 gives "KisyuKingaku9"; otherwise n gives "KisyuKingaku<n>".
    QStringList oldCols;
    for (int n = 1; n <= 10; ++n)
        oldCols << (oldest ? (n == 1 ? QStringLiteral("KisyuKingaku")
                                     : QStringLiteral("KisyuKingaku%1").arg(n - 1))
                           : QStringLiteral("KisyuKingaku%1").arg(n));
    QString create = QStringLiteral(
        "CREATE TABLE KamokuTable (Kamokuid SMALLINT PRIMARY KEY, KamokuBun SMALLINT, "
        "KamokuSub SMALLINT, KamokuSubName CHARACTER(30), KamokuName CHARACTER(30), "
        "Naiyou CHARACTER(50), Taisyaku SMALLINT, KoteiChk SMALLINT, SortNo SMALLINT, "
        "TaxChk BOOLEAN, HyoujiChk SMALLINT");
    for (const QString& c : oldCols)
        create += QStringLiteral(", ") + c + QStringLiteral(" LARGEINT");
    create += QLatin1Char(')');
    // ?1 … ?4 carry Kamokuid, KamokuBun, KamokuName and Taisyaku, HyoujiChk is fixed at 1, and ?5
    // … ?14 bind the ten balances in the order of oldCols.
    QString insert = QStringLiteral("INSERT INTO KamokuTable (Kamokuid,KamokuBun,KamokuName,"
                                    "Taisyaku,HyoujiChk,") +
                     oldCols.join(QLatin1Char(',')) +
                     QStringLiteral(") VALUES (?1,?2,?3,?4,1,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14)");
    QVariantList cash{1, 1, QStringLiteral("現金"), 1};
    // The balances 100, 200 … 1000 go into old column n in turn, so after the upgrade
    // KisyuKingaku_n must hold n*100 whichever naming the chart used.
    for (int n = 1; n <= 10; ++n)
        cash << n * 100;
    buildFile(folder, tables::Kamoku, create, {{insert, cash}});
}

// Writes three department kinds under BumonBetu 1, with BumonSyukeySyu 1, 2 and 3, and one
// department of kind 1. Both tables lack the newer kubun and SyoryakuName columns.
void buildOldDepartments(const QString& folder) {
    const QString ins = QStringLiteral(
        "INSERT INTO BumonBetuTable (BumonBetu,BumonBunName,BumonSyukeySyu,BumonSyukeySyuName) "
        "VALUES (1,?1,?2,?3)");
    buildFile(
        folder, tables::BumonBetu,
        QStringLiteral("CREATE TABLE BumonBetuTable (id_No INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "BumonBetu SmallInt, BumonBunName CHARACTER(30), BumonSyukeySyu "
                       "SmallInt, BumonSyukeySyuName CHARACTER(30), KessanTitol "
                       "CHARACTER(30), SyunyuChk BOOLEAN, SortNo Integer)"),
        {{ins, {QStringLiteral("本部"), 1, QStringLiteral("事業収入・事業費")}},
         {ins, {QStringLiteral("本部"), 2, QStringLiteral("管理費")}},
         {ins, {QStringLiteral("本部"), 3, QStringLiteral("会費")}}});
    buildFile(folder, tables::Bumon,
              QStringLiteral("CREATE TABLE BumonTable (Bumonid SmallInt PRIMARY KEY, BumonBetu "
                             "SmallInt, SubNo SmallInt, BumonName CHARACTER(30), SortNo Integer)"),
              {{QStringLiteral("INSERT INTO BumonTable (Bumonid,BumonBetu,SubNo,BumonName,SortNo) "
                               "VALUES (1,1,0,?1,1)"),
                {QStringLiteral("講座事業")}}});
}

// Journal rows enough to fill several pages of the journal's file.
void fillJournal(Database& db, int rows) {
    // A recursive CTE counts i from 1 to rows and inserts one live journal row per i, dated
    // 20240401 + i%28, with i*100 on both sides. It writes the current amount columns, so it needs
    // books already open in the new layout.
    db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?1) "
                "INSERT INTO SiwakeTable (DenNo,GyoNo,Hizuke,Kariid,KariBun,Kari_KingakuC,Kasiid,"
                "KasiBun,Kasi_KingakuC,Tekiyou,FurikaeBetu,PASSWORDCHK,DelChk) "
                "SELECT i,1,20240401+(i%28),1,1,i*100,29,10,i*100,'row '||i,1,0,0 FROM n"),
            {rows});
}

// Overwrites bytes of a file with random bytes, as a failing disk or a stray program does.
void scribble(const QString& file, qint64 offset, int bytes) {
    // The fixed seed 13 makes the same bytes on every run. A failing ASSERT only returns from this
    // function. The size check keeps the write inside the file so it cannot grow it: for offset
    // 65536 and 4096 bytes the file must be longer than 69632 bytes.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GT(f.size(), offset + bytes);
    QByteArray junk(bytes, '\0');
    QRandomGenerator gen(13);
    for (char& c : junk)
        c = static_cast<char>(gen.bounded(256));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(junk), bytes);
}

// Reads the version entry from the version ini found under the data set folder. These tests expect
// "2082" after a writable opening.
QString verIni(const AppContext& ctx) {
    return ReadIni(FindPath(ctx.datasetDir(), files::VerIni), QStringLiteral("バージョン"),
                   QStringLiteral("設定"));
}

} // namespace

// A default fixture opens data set 2024 under dat/, creating every table with exactly the columns
// of its table definition.
TEST(OpenBooks, NewFolderGetsEveryTableSeededWithMarkers) {
    soratest::BooksFixture f;
    Database& db = f.ctx.books.db();
    const QString data = f.ctx.datasetDir();
    EXPECT_EQ(QFileInfo(data).absoluteFilePath(), QDir(f.dir.path()).filePath("dat/2024"));
    for (const QString& t : kCreated) {
        const QString folder = t == tables::Tekiyo ? f.ctx.dicDir() : data;
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(t + ".dat"))) << t.toStdString();
        // every column with its declared type, as the table definitions give them
        QStringList expected;
        for (const ColumnDef& c : FindTableDef(t)->columns)
            expected << c.name + QLatin1Char(' ') +
                            (c.type == "AUTOINC" ? QStringLiteral("INTEGER") : c.type);
        // (SQLite spells the type INTEGER in capitals whatever the declaration's case)
        EXPECT_EQ(declared(db, t).join(", ").toUpper().toStdString(),
                  expected.join(", ").toUpper().toStdString());
    }
    // KessanTable is not among the created tables and must not appear.
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath("KessanTable.dat")));

    // Seeding fills 19 groups and the chart, with account 1 named from the seed. TekiyoTable
    // starts empty and SubNameTable starts with one row.
    EXPECT_EQ(db.count("SELECT * FROM KamokuBunTable"), 19);
    EXPECT_GT(db.count("SELECT * FROM KamokuTable WHERE PASSWORDCHK=0"), 50);
    EXPECT_EQ(db.scalar("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=1").toString(), "現金");
    EXPECT_GT(db.count("SELECT * FROM BumonTable"), 0);
    EXPECT_GT(db.count("SELECT * FROM BumonBetuTable"), 0);
    EXPECT_EQ(db.count("SELECT * FROM SubNameTable"), 1);
    EXPECT_EQ(db.count("SELECT * FROM TekiyoTable"), 0);

    // The chart holds one marker row without a Kamokuid. The journal holds only its marker row,
    // whose DenNo stays null on this first opening and is stamped on the next.
    EXPECT_EQ(db.count("SELECT * FROM KamokuTable WHERE PASSWORDCHK=1"), 1);
    EXPECT_EQ(db.count("SELECT * FROM KamokuTable WHERE PASSWORDCHK=1 AND Kamokuid IS NULL"), 1);
    EXPECT_EQ(db.count("SELECT * FROM SiwakeTable"), 1);
    EXPECT_TRUE(markerDenNo(db).isNull());
    EXPECT_EQ(verIni(f.ctx), "2082");
}

// A second and a third opening must leave every row count, column and index as they were. The only
// change is the journal marker's DenNo, which becomes 2082 and stays there.
TEST(OpenBooks, SecondOpeningAddsNothingAndStampsTheJournalMarker) {
    soratest::BooksFixture f;
    const QStringList before = snapshot(f.ctx.books.db());
    OpenBooks(f.ctx);
    Database& db = f.ctx.books.db();
    EXPECT_EQ(snapshot(db).join("\n").toStdString(), before.join("\n").toStdString());
    EXPECT_EQ(markerDenNo(db).toInt(), 2082);
    OpenBooks(f.ctx);
    EXPECT_EQ(snapshot(f.ctx.books.db()).join("\n").toStdString(), before.join("\n").toStdString());
    EXPECT_EQ(markerDenNo(f.ctx.books.db()).toInt(), 2082);
}

// Runs two old folders through an opening each. One has journal marker 1070 and chart columns
// KisyuKingaku1 … 10; the other has no marker and the oldest chart naming. The fixture built with
// false lets the old files be written before OpenBooks sees the folder.
TEST(OpenBooks, OldLayoutsAreUpgraded) {
    struct Case {
        const char* what;
        bool oldestChart;
        bool journalMarker; // marker 1070 when present; without one the journal counts as 0
    };
    for (const Case& c : {Case{"marker 1070, KisyuKingaku1..10", false, true},
                          Case{"no marker, oldest KisyuKingaku", true, false}}) {
        SCOPED_TRACE(c.what);
        soratest::BooksFixture f(20240401, 20250331, QStringLiteral("old"), false);
        const QString folder = QDir(f.dir.path()).filePath("dat/old");
        // Without a marker column no marker value is passed, so the journal has neither the column
        // nor a marker row.
        buildOldJournal(folder, c.journalMarker, c.journalMarker ? QVariant(1070) : QVariant());
        buildOldChart(folder, c.oldestChart);
        buildOldDepartments(folder);

        OpenBooks(f.ctx);
        Database& db = f.ctx.books.db();

        // journal: new amount columns hold the old whole-yen values; old columns are gone
        EXPECT_FALSE(db.hasColumn("SiwakeTable", "Kari_Kingaku"));
        EXPECT_FALSE(db.hasColumn("SiwakeTable", "Kasi_Kingaku"));
        EXPECT_TRUE(db.hasColumn("SiwakeTable", "Bumonid1"));
        // Only the two live rows are read, since PASSWORDCHK=0 excludes the marker. typeof proves
        // the upgraded value is stored as an integer, not a float.
        const QVector<Row> rows = db.query(
            "SELECT Kari_KingakuC, Kasi_KingakuC, typeof(Kari_KingakuC) AS t FROM SiwakeTable "
            "WHERE PASSWORDCHK=0 ORDER BY DenNo");
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0].value("Kari_KingakuC").toLongLong(), 5000);
        EXPECT_EQ(rows[0].value("Kasi_KingakuC").toLongLong(), 5000);
        EXPECT_EQ(rows[0].value("t").toString(), "integer");
        EXPECT_EQ(rows[1].value("Kari_KingakuC").toLongLong(), 1200);
        if (c.journalMarker) {
            EXPECT_EQ(markerDenNo(db).toInt(), 2082);
        } else {
            EXPECT_TRUE(markerDenNo(db).isNull()); // marker added after the upgrade
            // The marker that the upgrade adds is stamped at the following opening, as in a new
            // folder.
            OpenBooks(f.ctx);
            EXPECT_EQ(markerDenNo(f.ctx.books.db()).toInt(), 2082);
        }

        // chart: opening balances moved to KisyuKingaku_1 … _10; marker row added
        Database& d2 = f.ctx.books.db();
        for (int n = 1; n <= 10; ++n) {
            EXPECT_EQ(d2.scalar(QStringLiteral("SELECT KisyuKingaku_%1 FROM KamokuTable WHERE "
                                               "Kamokuid=1")
                                    .arg(n))
                          .toLongLong(),
                      n * 100)
                << n;
            EXPECT_FALSE(d2.hasColumn("KamokuTable", QStringLiteral("KisyuKingaku%1").arg(n)));
        }
        EXPECT_FALSE(d2.hasColumn("KamokuTable", "KisyuKingaku"));
        // The old chart's one account stays live beside the single marker row the upgrade adds.
        EXPECT_EQ(d2.count("SELECT * FROM KamokuTable WHERE PASSWORDCHK=1"), 1);
        EXPECT_EQ(d2.count("SELECT * FROM KamokuTable WHERE PASSWORDCHK=0"), 1);

        // departments: kubun from the sub-group names; new columns empty, departments shown
        EXPECT_EQ(d2.query("SELECT kubun FROM BumonBetuTable ORDER BY BumonSyukeySyu").size(), 3);
        QList<qint64> kubun;
        // Ordered by BumonSyukeySyu 1, 2 and 3, the kubun derived from the sub-group names comes
        // out as 1, 2 and 0.
        for (const Row& r : d2.query("SELECT kubun FROM BumonBetuTable ORDER BY BumonSyukeySyu"))
            kubun << r.value("kubun").toLongLong();
        EXPECT_EQ(kubun, (QList<qint64>{1, 2, 0}));
        EXPECT_TRUE(d2.scalar("SELECT SyoryakuName FROM BumonTable WHERE Bumonid=1").isNull());
        f.loadCaches();
        ASSERT_EQ(f.ctx.cache.departments.size(), 1);
        EXPECT_TRUE(f.ctx.cache.departments[0].HyojiChk);
        EXPECT_EQ(f.ctx.cache.departments[0].BumonSyukeySyu, 0);

        // the tables that were missing are created (KamokuBunTable empty: nothing is seeded into
        // a chart that exists), and the version file is written
        EXPECT_EQ(d2.count("SELECT * FROM KamokuBunTable"), 0);
        EXPECT_TRUE(d2.hasTable("SubNameTable"));
        EXPECT_TRUE(d2.hasTable("TekiyoTable"));
        EXPECT_EQ(verIni(f.ctx), "2082");
    }
}

// Checks two cases where UpgradeJournalAmounts must leave the journal in its old layout: a marker
// of 1071, which needs no upgrade, and a marker of 1070 whose upgrade fails. startSession opens
// the folder without the rest of OpenBooks, so only the upgrade step runs.
TEST(UpgradeJournalAmounts, LeavesCurrentJournalsAndFailedUpgradesAsTheyWere) {
    struct Case {
        const char* what;
        int marker;
        bool blockDrop; // an index on the old column makes dropping it fail
    };
    for (const Case& c : {Case{"marker 1071", 1071, false}, Case{"failing upgrade", 1070, true}}) {
        SCOPED_TRACE(c.what);
        soratest::BooksFixture f(20240401, 20250331, QStringLiteral("old"), false);
        const QString folder = QDir(f.dir.path()).filePath("dat/old");
        buildOldJournal(folder, true, c.marker);
        // The index on Kari_Kingaku makes dropping that column fail. The step must not throw, and
        // because it rolls back as a whole the marker keeps 1070.
        if (c.blockDrop) {
            Database raw;
            raw.open(QDir(folder).filePath("SiwakeTable.dat"));
            raw.exec("CREATE INDEX old_amount ON SiwakeTable (Kari_Kingaku)");
        }
        f.ctx.books.startSession(f.ctx.datasetDir(), f.ctx.dicDir());
        EXPECT_NO_THROW(UpgradeJournalAmounts(f.ctx));
        Database& db = f.ctx.books.db();
        EXPECT_TRUE(db.hasColumn("SiwakeTable", "Kari_Kingaku"));
        EXPECT_TRUE(db.hasColumn("SiwakeTable", "Kasi_Kingaku"));
        EXPECT_FALSE(db.hasColumn("SiwakeTable", "Kari_KingakuC")); // rolled back as a whole
        EXPECT_EQ(markerDenNo(db).toInt(), c.marker);
    }
}

// Rows written with one side zero or null are repaired by the next opening. A zero or null side
// takes the other side's nonzero amount, so 0/5000 becomes 5000/5000 and null/700 becomes 700/700.
// Equal sides, 0/0 and null/null stay as they are, and 0/null ends as null on both sides. The
// marker row's null amounts are left alone.
TEST(OpenBooks, RepairsOneSidedAmounts) {
    soratest::BooksFixture f;
    Database& db = f.ctx.books.db();
    struct Case {
        QVariant kari, kasi, wantKari, wantKasi;
    };
    const QVariant null;
    const QVector<Case> cases{{0, 5000, 5000, 5000}, {5000, 0, 5000, 5000},
                              {null, 700, 700, 700}, {null, null, null, null},
                              {300, 300, 300, 300},  {0, null, null, null},
                              {0, 0, 0, 0}};
    // DenNo i+1 ties each row to its case so the results can be matched after reopening.
    for (int i = 0; i < cases.size(); ++i)
        db.exec("INSERT INTO SiwakeTable (DenNo,Hizuke,Kari_KingakuC,Kasi_KingakuC,DelChk,"
                "PASSWORDCHK) VALUES (?1,20240501,?2,?3,0,0)",
                {i + 1, cases[i].kari, cases[i].kasi});
    OpenBooks(f.ctx);
    Database& d2 = f.ctx.books.db();
    for (int i = 0; i < cases.size(); ++i) {
        const QVector<Row> r = d2.query(
            "SELECT Kari_KingakuC, Kasi_KingakuC FROM SiwakeTable WHERE DenNo=?1 AND PASSWORDCHK=0",
            {i + 1});
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].value("Kari_KingakuC"), cases[i].wantKari) << i;
        EXPECT_EQ(r[0].value("Kasi_KingakuC"), cases[i].wantKasi) << i;
    }
    const QVector<Row> marker =
        d2.query("SELECT Kari_KingakuC, Kasi_KingakuC FROM SiwakeTable WHERE PASSWORDCHK=1");
    ASSERT_EQ(marker.size(), 1);
    EXPECT_TRUE(marker[0].value("Kari_KingakuC").isNull());
    EXPECT_TRUE(marker[0].value("Kasi_KingakuC").isNull());
}

// Names that climb out of dat or hold a separator or a drive part are refused with FileError
// before anything is made, neither the target nor dat itself. An empty name puts the table files
// straight into dat.
TEST(OpenBooks, RefusesUnsafeDataSetNamesAndUsesDatForTheEmptyName) {
    for (const QString& bad : {QStringLiteral("../outside"), QStringLiteral("a/b"),
                               QStringLiteral(".."), QStringLiteral("c:x")}) {
        soratest::BooksFixture f(20240401, 20250331, bad, false);
        EXPECT_THROW(OpenBooks(f.ctx), FileError) << bad.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(f.dir.path()).filePath("outside")));
        EXPECT_FALSE(QFileInfo::exists(QDir(f.dir.path()).filePath("dat")));
    }
    soratest::BooksFixture f(20240401, 20250331, QString());
    EXPECT_TRUE(QFileInfo::exists(QDir(f.dir.path()).filePath("dat/KamokuTable.dat")));
}

// Without the chart's seed file the opening fails with an error naming that file, and the whole
// creation is rolled back. The next opening, after the file returns, therefore finds no half-made
// chart and seeds it fully.
TEST(OpenBooks, MissingSeedFileIsNamedAndTheNextOpeningSeeds) {
    soratest::BooksFixture f(20240401, 20250331, QStringLiteral("2024"), false);
    const QString seed = QDir(f.dir.path()).filePath("Kamoku.ini");
    ASSERT_TRUE(QFile::rename(seed, seed + ".away"));
    try {
        OpenBooks(f.ctx);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains("Kamoku.ini")) << e.what();
    }
    // the creation rolled back: nothing half-made stays behind
    EXPECT_EQ(
        f.ctx.books.db().count("SELECT 1 FROM KamokuTable.sqlite_master WHERE name='KamokuTable'"),
        0);
    ASSERT_TRUE(QFile::rename(seed + ".away", seed));
    OpenBooks(f.ctx);
    EXPECT_EQ(
        f.ctx.books.db().scalar("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=1").toString(),
        "現金");
    EXPECT_EQ(f.ctx.books.db().count("SELECT * FROM KamokuBunTable"), 19);
}

// loadCaches runs the department group cleanup. While SubNameTable has groups, the SubNo values
// stay and the data set ini is not written, so the check runs again next time. Once the groups are
// deleted, every SubNo is cleared and the ini records 2082.
TEST(CleanDepartmentGroups, ClearsGroupNumbersOnlyWhenNoGroupExists) {
    soratest::BooksFixture f;
    Database& db = f.ctx.books.db();
    const QString ini = FindPath(f.ctx.datasetDir(), files::DatasetIni);
    ASSERT_GT(db.count("SELECT * FROM BumonTable WHERE SubNo>0"), 0);

    // groups exist: nothing changes and nothing is recorded, so the test repeats next time
    f.loadCaches();
    EXPECT_GT(db.count("SELECT * FROM BumonTable WHERE SubNo>0"), 0);
    EXPECT_FALSE(QFileInfo::exists(ini));

    db.exec("DELETE FROM SubNameTable");
    f.loadCaches();
    EXPECT_EQ(db.count("SELECT * FROM BumonTable WHERE SubNo>0"), 0);
    EXPECT_EQ(ReadIni(ini, "Ver", "set"), "2082");
}

// Widths count cp932 bytes: an ideograph takes two bytes and a half-width katakana one.
// KamokuName's 30 bytes hold 15 ideographs but not 15 plus "a", and they hold 30 half-width
// katakana. An unknown table and a non-text column both give 0.
TEST(Schema, TextWidthsInCp932Bytes) {
    EXPECT_EQ(TextWidth(tables::Siwake, "tekiyou"), 60);
    EXPECT_EQ(TextWidth(tables::Kamoku, "KamokuName"), 30);
    EXPECT_EQ(TextWidth(tables::Siwake, "Hizuke"), 0);
    EXPECT_EQ(TextWidth("NoSuchTable", "x"), 0);
    EXPECT_TRUE(FitsTextWidth(tables::Kamoku, "KamokuName", QString(15, QChar(0x73FE))));
    EXPECT_FALSE(FitsTextWidth(tables::Kamoku, "KamokuName", QString(15, QChar(0x73FE)) + "a"));
    EXPECT_TRUE(FitsTextWidth(tables::Kamoku, "KamokuName", QString(30, QChar(0xFF71)))); // ｱ
}

// For each case the test adds journal rows, notes the table counts, ends the session, and empties
// or removes one file. Opening must then throw a FileError naming the file's native path and the
// repair. It must leave that file at size 0 and leave the other tables' counts as they were.
TEST(OpenBooks, BooksWithTablesNeverGetATableMadeAgain) {
    // A table file that is there but holds nothing (emptied), or a chart, journal or department
    // file that has gone, is damage: named, pointing to the repair, and nothing is made or seeded.
    struct Case {
        QString table;
        bool remove; // the file is gone instead of emptied
    };
    const Case cases[] = {{tables::Siwake, false},    {tables::Kamoku, false},
                          {tables::Bumon, false},     {tables::KamokuBun, false},
                          {tables::BumonBetu, false}, {tables::SubName, false},
                          {tables::Tekiyo, false},    {tables::Kamoku, true},
                          {tables::Siwake, true},     {tables::Bumon, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString() + (c.remove ? " removed" : " emptied"));
        soratest::BooksFixture f;
        Database& db = f.ctx.books.db();
        fillJournal(db, 3);
        const qint64 categories = db.count("SELECT * FROM KamokuBunTable");
        const qint64 kinds = db.count("SELECT * FROM BumonBetuTable");
        const QString file = f.ctx.books.tableFile(c.table);
        // The session is ended so no open connection holds the file while it is emptied or
        // removed.
        f.ctx.books.endSession();
        if (c.remove)
            ASSERT_TRUE(QFile::remove(file));
        else
            ASSERT_TRUE(QFile::resize(file, 0));
        try {
            OpenBooks(f.ctx);
            ADD_FAILURE() << "opened without a word";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(file))) << e.what();
            EXPECT_TRUE(e.message().contains("データ最適化")) << e.what();
        }
        // A removed file also reports size 0, so this checks that no table file was made in its
        // place.
        EXPECT_EQ(QFileInfo(file).size(), 0);
        Database& d = f.ctx.books.db();
        if (c.table != tables::KamokuBun) {
            EXPECT_EQ(d.count("SELECT * FROM KamokuBunTable"), categories);
        }
        if (c.table != tables::BumonBetu) {
            EXPECT_EQ(d.count("SELECT * FROM BumonBetuTable"), kinds);
        }
        if (c.table != tables::Siwake) {
            EXPECT_EQ(d.count("SELECT * FROM SiwakeTable WHERE PASSWORDCHK=0"), 3);
        }
    }
}

// A 3000-row journal spans several pages, and 4096 random bytes at offset 65536 damage it. The
// damaged books open read-only and list the file. They give a notice naming it and the repair, and
// they refuse bulk writes with DbError.
TEST(OpenBooks, DamagedTableFileOpensReadOnlyAndRefusesBulkWrites) {
    soratest::BooksFixture f;
    f.loadCaches();
    fillJournal(f.ctx.books.db(), 3000);
    const QString journal = f.ctx.books.tableFile(tables::Siwake);
    f.ctx.books.endSession();
    // an unchanged file opens without damage, whichever way it is checked
    OpenBooks(f.ctx);
    EXPECT_FALSE(f.ctx.books.isReadOnly());
    // An empty text from checkTableFile means no damage was found in that file.
    EXPECT_EQ(f.ctx.books.checkTableFile(tables::Siwake, false), QString());
    f.ctx.books.endSession();

    scribble(journal, 2 * 32768, 4096); // inside the third page
    OpenBooks(f.ctx);
    EXPECT_TRUE(f.ctx.books.isReadOnly());
    EXPECT_EQ(f.ctx.books.damagedFiles(), QStringList{journal});
    const QString notice = f.ctx.books.readOnlyNotice();
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(journal))) << notice.toStdString();
    EXPECT_TRUE(notice.contains("データ最適化")) << notice.toStdString();
    EXPECT_THROW(f.ctx.books.CheckBeforeBulkWrite(), DbError);

    // an import refuses the damaged file as a whole, blaming no line of its own
    const QString csv = f.dir.filePath("slips.csv");
    {
        QFile out(csv);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("slip,date,kind,dept,debit,credit,amount,description\n"
                  "B,20240406,2,,,12,3000,入金\n");
    }
    // The file's modification time proves that the refused import wrote nothing to the journal.
    const QDateTime before = QFileInfo(journal).lastModified();
    const ImportResult r = ImportSlipsCsv(f.ctx, csv);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 0);
    EXPECT_TRUE(r.reason.contains("読み取り専用")) << r.reason.toStdString();
    EXPECT_EQ(QFileInfo(journal).lastModified(), before);

    // a bulk write checks the files in full itself, on books opened before the damage
    soratest::BooksFixture g;
    fillJournal(g.ctx.books.db(), 3000);
    const QString other = g.ctx.books.tableFile(tables::Siwake);
    g.ctx.books.endSession();
    scribble(other, 2 * 32768, 4096);
    g.ctx.books.ensureActive();
    try {
        g.ctx.books.CheckBeforeBulkWrite();
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(other))) << e.what();
        EXPECT_TRUE(e.message().contains("データ最適化")) << e.what();
    }
    EXPECT_TRUE(g.ctx.books.isReadOnly());
}

TEST(OpenBooks, ReadOnlyBooksAreOpenedWithoutAnyWrite) {
    // A folder that cannot be written (played by the writability probe, and for real by a
    // read-only mount where mounts are allowed) is opened read-only: nothing is normalised,
    // the version file stays as it was, and a write names the file it could not change.
    soratest::BooksFixture f;
    Database& db = f.ctx.books.db();
    // The row is one-sided, 0 against 5000, which a writable opening would repair. Reading 0 later
    // therefore proves nothing was normalised.
    db.exec("INSERT INTO SiwakeTable (DenNo,Hizuke,Kariid,Kari_KingakuC,Kasiid,Kasi_KingakuC,"
            "PASSWORDCHK,DelChk) VALUES (1,20240410,1,0,29,5000,0,0)");
    // An older version text is written so that any rewrite by the opening would show.
    WriteIni(FindPath(f.ctx.datasetDir(), files::VerIni), "バージョン", "設定", "2000");
    f.ctx.books.endSession();

    // Runs one read-only opening and checks three things: the notice names the folder, neither the
    // row nor the version file changed, and a write throws DbError naming SiwakeTable.dat. The
    // session is then ended so the next run opens afresh.
    auto check = [](AppContext& ctx, const QString& folder) {
        SCOPED_TRACE(folder.toStdString());
        OpenBooks(ctx);
        ASSERT_TRUE(ctx.books.isReadOnly());
        EXPECT_TRUE(ctx.books.readOnlyNotice().contains(QDir::toNativeSeparators(folder)))
            << ctx.books.readOnlyNotice().toStdString();
        Database& d = ctx.books.db();
        EXPECT_EQ(d.scalar("SELECT Kari_KingakuC FROM SiwakeTable WHERE DenNo=1").toLongLong(), 0);
        EXPECT_EQ(verIni(ctx), "2000");
        try {
            ctx.books.ExecSql("UPDATE SiwakeTable SET Tekiyou='x'");
            ADD_FAILURE() << "written";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains("SiwakeTable.dat")) << e.what();
        }
        ctx.books.endSession();
    };

    // The probe answers false for any folder, which plays an unwritable folder. Setting it to
    // nullptr restores the real check before the mount case.
    f.ctx.books.setWritableProbe([](const QString&) { return false; });
    check(f.ctx, f.ctx.datasetDir());
    f.ctx.books.setWritableProbe(nullptr);

    soratest::Mount ro = soratest::Mount::readOnlyView(f.dir.path());
    // Where no read-only mount can be made, the rest of the test is skipped rather than failed.
    if (!ro.ok())
        GTEST_SKIP() << ro.why().toStdString();
    ScriptedPrompter prompter;
    // A separate context on the mounted path copies Seti and Periods from the fixture, so it opens
    // the data set the fixture made.
    AppContext ctx(ro.path(), &prompter);
    ctx.Seti = f.ctx.Seti;
    ctx.Periods = f.ctx.Periods;
    check(ctx, ctx.datasetDir());
}

// Books.db-mj files play leftover super-journals. While any table file still has a rollback
// journal they are kept, because that journal may name one. Once none is left, the next opening
// deletes them all.
TEST(OpenBooks, StaleSuperJournalsGoWhenNoTableFileHasAJournal) {
    soratest::BooksFixture f;
    f.ctx.books.endSession();
    const QDir data(f.ctx.datasetDir());
    // Writes a few bytes so each file exists and is not empty.
    auto touch = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("soramame");
    };
    touch(data.filePath("Books.db-mj0A1B2C3D"));
    touch(data.filePath("Books.db-mj4E5F6071"));
    // a rollback journal that no opening has dealt with yet may still name a super-journal
    touch(data.filePath("KessanTable.dat-journal"));
    OpenBooks(f.ctx);
    EXPECT_EQ(data.entryList({"Books.db-mj*"}, QDir::Files).size(), 2);

    f.ctx.books.endSession();
    ASSERT_TRUE(QFile::remove(data.filePath("KessanTable.dat-journal")));
    OpenBooks(f.ctx);
    EXPECT_EQ(data.entryList({"Books.db-mj*"}, QDir::Files), QStringList());
}
