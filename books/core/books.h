#pragma once
// The books session: one SQLite connection for the current data set. Each table is one SQLite
// file "<Table>.dat" in its folder, attached under the table's own name, so a table is present
// exactly when its .dat file exists. The connection's main database is a small file on disk in
// the data set folder ("Books.db") and the journal mode is a rollback journal, so a transaction
// that writes several table files commits atomically across them. Work tables live in the
// temporary schema, in memory.

#include "books/core/sqlite_db.h"

#include <QString>
#include <QStringList>

namespace sora {

class AppContext;

// Table names of the books.
namespace tables {
inline const QString KamokuBun = QStringLiteral("KamokuBunTable");
inline const QString Kamoku = QStringLiteral("KamokuTable");
inline const QString Siwake = QStringLiteral("SiwakeTable");
inline const QString BumonBetu = QStringLiteral("BumonBetuTable");
inline const QString SubName = QStringLiteral("SubNameTable");
inline const QString Bumon = QStringLiteral("BumonTable");
inline const QString Kessan = QStringLiteral("KessanTable");
inline const QString Tekiyo = QStringLiteral("TekiyoTable"); // in the dictionary folder
} // namespace tables

class Books {
public:
    Books() = default;
    Books(const Books&) = delete;
    Books& operator=(const Books&) = delete;

    // (Re)starts the session on a data set folder and the dictionary folder: closes any open
    // connection, opens the main database and attaches every table file that exists.
    void startSession(const QString& datasetDir, const QString& dicDir);
    // Makes the session inactive: no table file stays open (before backups copy the folders).
    void endSession();
    bool isActive() const { return db_.isOpen(); }
    // Reopens the last session after endSession (a cancelled close, a restore).
    void ensureActive();

    const QString& datasetDir() const { return datasetDir_; }
    const QString& dicDir() const { return dicDir_; }

    // Whether "<table>.dat" exists in the table's folder.
    bool tablePresent(const QString& table) const;
    // The file of a table: the dictionary table lives in the dictionary folder.
    QString tableFile(const QString& table) const;
    // Opens a table file (creating an empty file when missing) and attaches it. Every table file
    // is opened through this one function.
    void openTableFile(const QString& table);

    Database& db();

    // Data-access helpers over the session.
    void ExecSql(const QString& sql, const QVariantList& params = {});
    void ExecDicSql(const QString& sql, const QVariantList& params = {});
    qint64 QueryCount(const QString& sql, const QVariantList& params = {});
    bool FieldExists(const QString& table, const QString& column);
    // Adds the column when missing. `type` is one of the program's own type texts.
    void AddColumn(const QString& table, const QString& column, const QString& type);
    void DropColumn(const QString& table, const QString& column);
    // The largest value of the column (live rows only for KamokuTable and SiwakeTable); 0 when
    // there is no row.
    qint64 MaxColumnValue(const QString& table, const QString& column);
    // Refills the category columns of every live journal row from the chart of accounts when
    // any live row has a category missing.
    void RepairJournalCategories();

private:
    Database db_;
    QString datasetDir_;
    QString dicDir_;
};

// Prepares the folders and the session and creates or upgrades every table of the current data
// set (seeding a new chart of accounts and departments). Errors reach the caller.
void OpenBooks(AppContext& ctx);
// The journal-amount upgrade of journals older than version 1071. Errors are swallowed.
void UpgradeJournalAmounts(AppContext& ctx);
// Clears department group numbers that point to no group at all.
void CleanDepartmentGroups(AppContext& ctx);

} // namespace sora
