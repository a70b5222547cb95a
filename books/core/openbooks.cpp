// Preparing the books of the current data set: folders, session, and every table created or
// brought up to the current layout, with the marker rows and the amount repair.

#include "books/core/activity_lines.h"
#include "books/core/books.h"
#include "books/core/context.h"
#include "books/core/ini.h"
#include "books/core/journalsum.h"
#include "books/core/schema.h"
#include "books/core/seed.h"
#include "books/core/textfile.h"

#include <QDir>
#include <QFileInfo>

#include <QSet>

#include <optional>

namespace sora {

namespace {

const QString kVerSection = QStringLiteral("バージョン");
const QString kVerKey = QStringLiteral("設定");
const QString kDatasetSection = QStringLiteral("Ver");
const QString kDatasetKey = QStringLiteral("set");

void makeFolder(const QString& path) {
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        throw FileError(QStringLiteral("フォルダを作成できません: %1").arg(path));
}

// A table is held when its file exists and holds the table. A file that does not hold it (left
// empty by a creation that was rolled back, or emptied since) reports false; a file that is not
// a database at all is damaged.
bool tableHeld(Books& books, const QString& table) {
    if (!books.tablePresent(table))
        return false;
    Database& db = books.db();
    if (!db.isAttached(table))
        books.openTableFile(table);
    try {
        return db.count(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type='table' AND "
                                       "name=?1 COLLATE NOCASE")
                            .arg(QuoteId(table)),
                        {table}) > 0;
    } catch (const DbError& e) {
        throw FileError(DamagedFileMessage(books.tableFile(table), e.message()));
    }
}

// Which data set tables are held. Books that hold any table are never completed with new
// tables in place of files that are there but hold nothing, nor with a new chart, journal or
// department table when its file has gone: those are damage, reported by name. (A folder whose
// files all hold nothing is new, or its first opening was interrupted: it is made afresh.)
QSet<QString> heldTables(Books& books) {
    QSet<QString> held;
    for (const QString& t : DataSetTables())
        if (tableHeld(books, t))
            held.insert(t);
    if (held.isEmpty())
        return held;
    for (const QString& t : DataSetTables()) {
        if (held.contains(t))
            continue;
        const QString file = QDir::toNativeSeparators(books.tableFile(t));
        if (books.tablePresent(t))
            throw FileError(DamagedFileMessage(file, QStringLiteral("テーブルがありません")));
        if (t == tables::Kamoku || t == tables::Siwake || t == tables::Bumon)
            throw FileError(
                QStringLiteral("%1 がありません。帳簿の他のファイルはあるため、新しく作り直しませ"
                               "ん。メインメニューの「データ最適化」で修復してください。")
                    .arg(file));
    }
    // the dictionary, shared by the data sets, likewise
    if (books.tablePresent(tables::Tekiyo) && !tableHeld(books, tables::Tekiyo))
        throw FileError(DamagedFileMessage(books.tableFile(tables::Tekiyo),
                                           QStringLiteral("テーブルがありません")));
    return held;
}

// The quick check of the held table files that changed since their last clean check. Damaged
// files (with those that could not be opened at all) open the books read-only; returns false
// then.
bool checkHeldFiles(Books& books, const QSet<QString>& held) {
    QStringList damaged = books.unreadableFiles();
    QStringList findings;
    for (const QString& t : DataSetTables()) {
        if (!held.contains(t))
            continue;
        const QString found = books.checkTableFile(t, true);
        if (found.isEmpty())
            continue;
        damaged << books.tableFile(t);
        findings << found;
    }
    if (findings.isEmpty())
        return damaged.isEmpty();
    QStringList names;
    for (const QString& f : damaged)
        names << QDir::toNativeSeparators(f);
    books.setReadOnly(QStringLiteral("%1 が壊れている").arg(names.join(QStringLiteral("、"))),
                      damaged);
    return false;
}

// Why the books cannot be written (a read-only folder or medium, read-only table files), in a
// few words; empty when they can.
QString unwritableReason(Books& books, const QString& datasetDir) {
    if (!QFileInfo(datasetDir).isDir())
        return QString();
    if (!books.writable(datasetDir))
        return QStringLiteral("フォルダ %1 に書き込めない")
            .arg(QDir::toNativeSeparators(datasetDir));
    QStringList files{FindPath(datasetDir, QStringLiteral("Books.db"))};
    for (const QString& t : DataSetTables())
        files << FindPath(datasetDir, t + QStringLiteral(".dat"));
    files << FindPath(datasetDir, tables::Kessan + QStringLiteral(".dat"));
    for (const QString& f : files)
        if (QFileInfo::exists(f) && !books.writable(f))
            return QStringLiteral("%1 に書き込めない").arg(QDir::toNativeSeparators(f));
    return QString();
}

// Books that cannot or must not be written are only opened: nothing is created, upgraded or
// normalised. Every table must be there. Files SQLite cannot open at all (damaged at their first
// page) are marked damaged and stay detached; the reason is then that damage when none is given.
void openReadOnly(Books& books, const QString& datasetDir, const QString& dicDir,
                  const QString& reason) {
    if (!QFileInfo(datasetDir).isDir())
        throw FileError(QStringLiteral("データフォルダ %1 がありません")
                            .arg(QDir::toNativeSeparators(datasetDir)));
    books.startSession(datasetDir, dicDir, true);
    const QStringList unreadable = books.unreadableFiles();
    QStringList names;
    for (const QString& f : unreadable)
        names << QDir::toNativeSeparators(f);
    books.setReadOnly(
        reason.isEmpty()
            ? QStringLiteral("%1 が壊れていて開けない").arg(names.join(QStringLiteral("、")))
            : reason,
        unreadable);
    QSet<QString> readable;
    for (const QString& t : DataSetTables()) {
        if (!books.tablePresent(t))
            throw FileError(
                QStringLiteral("%1 がありません（%2ため、作成できません）")
                    .arg(QDir::toNativeSeparators(books.tableFile(t)), books.readOnlyReason()));
        if (unreadable.contains(books.tableFile(t)))
            continue;
        if (!tableHeld(books, t))
            throw FileError(
                DamagedFileMessage(books.tableFile(t), QStringLiteral("テーブルがありません")));
        readable.insert(t);
    }
    checkHeldFiles(books, readable);
}

// A commit across several table files that was cut off can leave SQLite's super-journal
// ("Books.db-mj…") behind, which nothing removes. Once no file of the books has a rollback
// journal left, none refers to a super-journal any more: those found before that look are
// stale. (A live commit keeps its files' journals until after its super-journal is gone.)
void removeStaleSuperJournals(const QString& datasetDir, const QString& dicDir) {
    const QDir data(datasetDir);
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    const QStringList supers = data.entryList({QStringLiteral("Books.db-mj*")}, files);
    if (supers.isEmpty())
        return;
    const QStringList journals{QStringLiteral("*-journal")};
    if (!data.entryList(journals, files).isEmpty() ||
        !QDir(dicDir).entryList(journals, files).isEmpty())
        return;
    for (const QString& name : supers)
        QFile::remove(data.filePath(name));
}

// Seeding fills new tables only: rows already there are never added to.
void requireEmpty(Books& books, const QStringList& seeded) {
    for (const QString& t : seeded)
        if (books.db().count(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QuoteId(t))) > 0)
            throw FileError(QStringLiteral("%1 には既に行があるため、初期データを追加しません。"
                                           "メインメニューの「データ最適化」で修復してください。")
                                .arg(QDir::toNativeSeparators(books.tableFile(t))));
}

void ensureMarker(Database& db, const QString& table) {
    const QString t = QuoteId(table);
    if (db.count(QStringLiteral("SELECT 1 FROM %1 WHERE PASSWORDCHK=1 LIMIT 1").arg(t)) == 0)
        db.exec(QStringLiteral("INSERT INTO %1 (PASSWORDCHK) VALUES (1)").arg(t));
}

// Copies an old amount column into its new column, keeping whole yen as integers.
QString copyAmount(const QString& target, const QString& source) {
    const QString s = QuoteId(source);
    return QStringLiteral("%1=CASE WHEN typeof(%2)='real' THEN CAST(round(%2) AS INTEGER) "
                          "ELSE %2 END")
        .arg(QuoteId(target), s);
}

} // namespace

void OpenBooks(AppContext& ctx) {
    const QString& name = ctx.Seti.DataSetName;
    if (!name.isEmpty() && !IsSafeDataSetName(name))
        throw FileError(
            QStringLiteral("データ名「%1」はフォルダ名に使えないため、帳簿を開けません").arg(name));

    Books& books = ctx.books;
    const QString datasetDir = ctx.datasetDir();
    const QString dicDir = ctx.dicDir();
    QString readOnly = books.readOnlyRequest();
    if (readOnly.isEmpty())
        readOnly = unwritableReason(books, datasetDir);
    if (!readOnly.isEmpty()) {
        openReadOnly(books, datasetDir, dicDir, readOnly);
        return;
    }

    // 1. folders
    makeFolder(ctx.path(files::DatFolder));
    makeFolder(datasetDir);
    makeFolder(dicDir);

    // 2. session: the chart and the journal are encrypted in place when they are still plain,
    // and opened with their key (Books::openTableFile)
    books.prepareEncryptedFiles(datasetDir);
    books.startSession(datasetDir, dicDir);
    if (!books.unreadableFiles().isEmpty()) {
        openReadOnly(books, datasetDir, dicDir, QString());
        return;
    }

    const QSet<QString> held = heldTables(books);
    if (!checkHeldFiles(books, held))
        return;
    const bool hasKamoku = held.contains(tables::Kamoku);
    const bool hasSiwake = held.contains(tables::Siwake);
    const bool hasBumonBetu = held.contains(tables::BumonBetu);
    const bool hasBumon = held.contains(tables::Bumon);
    const QStringList created{tables::KamokuBun, tables::Kamoku, tables::Siwake, tables::BumonBetu,
                              tables::SubName,   tables::Bumon,  tables::Tekiyo};
    // Attaching is not possible inside a transaction: every table file is opened first.
    for (const QString& t : created)
        books.openTableFile(t);

    // The journal's file is locked for writing at once; the other files only when something in
    // them changes, so that an opening that changes nothing commits without any sync.
    Database& db = books.db();
    std::optional<Transaction> tx;
    if (hasSiwake)
        tx.emplace(db, tables::Siwake, tables::Siwake);
    else
        tx.emplace(db);

    // 3. categories
    CreateTable(books, tables::KamokuBun);

    // 4. chart of accounts
    if (hasKamoku) {
        books.AddColumn(tables::Kamoku, QStringLiteral("PASSWORDCHK"), QStringLiteral("BOOLEAN"));
        // Checked first: an UPDATE, even one that changes nothing, joins the file to the commit.
        if (db.count(QStringLiteral("SELECT 1 FROM KamokuTable WHERE PASSWORDCHK IS NULL LIMIT 1")))
            db.exec(
                QStringLiteral("UPDATE KamokuTable SET PASSWORDCHK=0 WHERE PASSWORDCHK IS NULL"));
    } else {
        CreateTable(books, tables::Kamoku);
        requireEmpty(books, {tables::KamokuBun, tables::Kamoku});
        SeedAccounts(ctx);
    }
    ensureMarker(db, tables::Kamoku);
    UpgradeActivityLines(books);

    // 5. journal
    if (hasSiwake) {
        books.AddColumn(tables::Siwake, QStringLiteral("Bumonid1"), QStringLiteral("SmallInt"));
        books.AddColumn(tables::Siwake, QStringLiteral("PASSWORDCHK"), QStringLiteral("BOOLEAN"));
        db.exec(QStringLiteral("UPDATE SiwakeTable SET PASSWORDCHK=0 WHERE PASSWORDCHK IS NULL"));
        UpgradeJournalAmounts(ctx);
    } else {
        CreateTable(books, tables::Siwake);
    }
    ensureMarker(db, tables::Siwake);
    EnsureIndexes(books, tables::Siwake);
    EnsureJournalSummary(books);

    // 6. department kinds and their sub-groups
    if (hasBumonBetu) {
        books.AddColumn(tables::BumonBetu, QStringLiteral("kubun"), QStringLiteral("INTEGER"));
        const QVariantList kinds{QStringLiteral("事業収入・事業費"), 1, QStringLiteral("管理費"),
                                 2};
        if (db.count(QStringLiteral("SELECT 1 FROM BumonBetuTable WHERE (BumonSyukeySyuName=?1 "
                                    "AND kubun IS NOT ?2) OR (BumonSyukeySyuName=?3 AND "
                                    "kubun IS NOT ?4) LIMIT 1"),
                     kinds)) {
            db.exec(QStringLiteral("UPDATE BumonBetuTable SET kubun=1 WHERE BumonSyukeySyuName=?1"),
                    {kinds.at(0)});
            db.exec(QStringLiteral("UPDATE BumonBetuTable SET kubun=2 WHERE BumonSyukeySyuName=?1"),
                    {kinds.at(2)});
        }
    } else {
        CreateTable(books, tables::BumonBetu);
    }

    // 7. department groups
    CreateTable(books, tables::SubName);

    // 8. departments
    if (hasBumon) {
        books.AddColumn(tables::Bumon, QStringLiteral("BumonSyukeySyu"),
                        QStringLiteral("SmallInt"));
        books.AddColumn(tables::Bumon, QStringLiteral("SyoryakuName"),
                        QStringLiteral("CHARACTER(30)"));
        books.AddColumn(tables::Bumon, QStringLiteral("HyojiChk"), QStringLiteral("BOOLEAN"));
    } else {
        CreateTable(books, tables::Bumon);
        requireEmpty(books, {tables::BumonBetu, tables::SubName, tables::Bumon});
        SeedDepartments(ctx);
    }

    // 9. description dictionary
    CreateTable(books, tables::Tekiyo);

    // 10. amount repair: a live row with one side zero or missing takes the other side's amount.
    // Rows whose sides are already equal would only be rewritten with the same value and are
    // skipped; the partial indexes of zero and missing amounts hold every row these look at.
    db.exec(QStringLiteral("UPDATE SiwakeTable SET Kari_KingakuC=Kasi_KingakuC "
                           "WHERE (Kari_KingakuC=0 OR (Kari_KingakuC IS NULL AND PASSWORDCHK=0)) "
                           "AND Kasi_KingakuC IS NOT Kari_KingakuC"));
    db.exec(QStringLiteral("UPDATE SiwakeTable SET Kasi_KingakuC=Kari_KingakuC "
                           "WHERE (Kasi_KingakuC=0 OR (Kasi_KingakuC IS NULL AND PASSWORDCHK=0)) "
                           "AND Kari_KingakuC IS NOT Kasi_KingakuC"));

    tx->commit();
    QStringList createdNow;
    for (const QString& t : DataSetTables())
        if (!held.contains(t))
            createdNow << t;
    books.recordCheckedFiles(createdNow);
    removeStaleSuperJournals(datasetDir, dicDir);

    // 11. version file (left alone when it already holds the version)
    const QString verIni = FindPath(datasetDir, files::VerIni);
    const QString version = QString::number(ctx.Seti.DataVersion);
    if (ReadIni(verIni, kVerSection, kVerKey) != version)
        WriteIni(verIni, kVerSection, kVerKey, version);
}

void UpgradeJournalAmounts(AppContext& ctx) {
    Books& books = ctx.books;
    if (books.isReadOnly())
        return;
    try {
        Database& db = books.db();
        const qint64 stored =
            db.scalar(QStringLiteral("SELECT DenNo FROM SiwakeTable WHERE PASSWORDCHK=1 LIMIT 1"),
                      {}, 0)
                .toLongLong();
        if (stored >= 1071)
            return;

        Transaction tx(db);
        for (const QString& old :
             {QStringLiteral("Kari_Kingaku"), QStringLiteral("Kasi_Kingaku")}) {
            if (!books.FieldExists(tables::Siwake, old))
                continue;
            const QString target = old + QLatin1Char('C');
            books.AddColumn(tables::Siwake, target, QStringLiteral("LARGEINT"));
            db.exec(QStringLiteral("UPDATE SiwakeTable SET %1 WHERE PASSWORDCHK=0")
                        .arg(copyAmount(target, old)));
            books.DropColumn(tables::Siwake, old);
        }

        const QString base = QStringLiteral("KisyuKingaku");
        const bool oldest = books.FieldExists(tables::Kamoku, base);
        for (int n = 1; n <= 10; ++n) {
            QString old;
            if (oldest)
                old = n == 1 ? base : base + QString::number(n - 1);
            else
                old = base + QString::number(n);
            if (!books.FieldExists(tables::Kamoku, old))
                continue;
            const QString target = QStringLiteral("KisyuKingaku_%1").arg(n);
            books.AddColumn(tables::Kamoku, target, QStringLiteral("LARGEINT"));
            db.exec(QStringLiteral("UPDATE KamokuTable SET %1").arg(copyAmount(target, old)));
        }
        for (int n = 1; n <= 10; ++n)
            books.DropColumn(tables::Kamoku, base + QString::number(n));
        books.DropColumn(tables::Kamoku, base);

        db.exec(QStringLiteral("UPDATE SiwakeTable SET DenNo=?1 WHERE PASSWORDCHK=1"),
                {ctx.Seti.DataVersion});
        tx.commit();
    } catch (const std::exception&) {
        // The journal keeps its old layout and its marker version; the next opening tries again.
    }
}

void CleanDepartmentGroups(AppContext& ctx) {
    if (ctx.books.isReadOnly())
        return;
    Database& db = ctx.books.db();
    if (db.count(QStringLiteral("SELECT 1 FROM SubNameTable WHERE SubNo>0")) != 0)
        return;
    if (db.count(QStringLiteral("SELECT 1 FROM BumonTable WHERE SubNo>0")) == 0)
        return;
    {
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE BumonTable SET SubNo=0 WHERE SubNo>0"));
        db.exec(QStringLiteral("DELETE FROM SubNameTable WHERE SubNo=0"));
        tx.commit();
    }
    WriteIni(FindPath(ctx.books.datasetDir(), files::DatasetIni), kDatasetSection, kDatasetKey,
             QString::number(ctx.Seti.DataVersion));
}

} // namespace sora
