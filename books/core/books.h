#pragma once
// The books session: one SQLite connection for the current data set. Each table is one SQLite
// file "<Table>.dat" in its folder, attached under the table's own name, so a table is present
// exactly when its .dat file exists. The connection's main database is a small file on disk in
// the data set folder ("Books.db") and the journal mode is a rollback journal, so a transaction
// that writes several table files commits atomically across them. Work tables live in the
// temporary schema, in memory.

#include "books/core/sqlite_db.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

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

// The data set tables that OpenBooks creates, in the order it creates them (without the
// dictionary table of the dictionary folder).
const QStringList& DataSetTables();

// The chart of accounts and the journal are encrypted at rest, their rollback journals too; the
// other table files are plain. Until the user sets a password of their own, the files are
// encrypted with the fixed password the books have always used.
inline const QString kDefaultTablePassword = QStringLiteral("qtwplmz");
const QStringList& EncryptedTables();
// The key of the encrypted tables for a password. The fixed password is known to everyone, so
// stretching it would protect nothing: its key is its SHA-256 hash, used as the key itself. A
// password of the user's own is stretched by the library (PBKDF2-SHA256 with the salt kept in
// each file) at every opening of a file.
QByteArray TableKey(const QString& password);
// Makes the password the one every opening of the encrypted tables uses in this process.
void SetTablePassword(const QString& password);
// The key every opening of the encrypted tables uses now (empty when encryption is off).
QByteArray CurrentTableKey();
// Turns encryption off for the process, or back on with the fixed password: the benchmarks
// measure the plain store beside the encrypted one. Plain files stay readable either way.
void SetTableEncryption(bool on);

// A copy of a table file under another key, written beside it and checked: it opens with the
// new key, passes SQLite's quick check and holds every table with as many rows as the file.
// `oldKey` empty: the file is plain; `newKey` empty: the copy is plain. The file itself is only
// read (a rollback journal left by a crash is rolled back first). Throws DbError when the file
// cannot be read or the copy does not check out; no copy is left then.
void WriteCopyUnderKey(const QString& file, const QString& copy, const QByteArray& oldKey,
                       const QByteArray& newKey);
// Puts a written copy in the place of the file in one step (the file stays whole until then).
void SwitchInCopy(const QString& copy, const QString& file);
// The copy a password change writes beside each encrypted file before switching it in.
QString RekeyCopyOf(const QString& file);

class Books {
public:
    Books() = default;
    ~Books();
    Books(const Books&) = delete;
    Books& operator=(const Books&) = delete;

    // (Re)starts the session on a data set folder and the dictionary folder: closes any open
    // connection, opens the main database and attaches every table file that exists. A read-only
    // session opens every file for reading only and creates none.
    void startSession(const QString& datasetDir, const QString& dicDir, bool readOnly = false);
    // Makes the session inactive: no table file stays open (before backups copy the folders).
    void endSession();
    bool isActive() const { return db_.isOpen(); }
    // Reopens the last session after endSession (a cancelled close, a restore).
    void ensureActive();

    // Read-only books: why they were opened read-only, in a few words ("…に書き込めない"), and
    // the table files found damaged. OpenBooks sets both; empty while the books may be written.
    bool isReadOnly() const { return readOnly_; }
    const QString& readOnlyReason() const { return readOnlyReason_; }
    const QStringList& damagedFiles() const { return damaged_; }
    void setReadOnly(const QString& reason, const QStringList& damagedFiles = {});
    // The table files of this session that SQLite cannot open at all (their first page, which
    // holds the schema, is damaged): they stay detached, so their tables cannot be read.
    const QStringList& unreadableFiles() const { return unreadable_; }
    // Whether the books are read-only for no other reason than damaged files, so that a repair
    // or a restore may replace those files.
    bool readOnlyForDamageOnly() const;
    // The notice shown when the books were opened read-only (empty otherwise).
    QString readOnlyNotice() const;
    // Asks the following OpenBooks to open the books read-only, for the given reason (another
    // program writes them, a closed period); an empty reason withdraws the request.
    void requestReadOnly(const QString& reason) { readOnlyRequest_ = reason; }
    const QString& readOnlyRequest() const { return readOnlyRequest_; }

    // Whether a folder or file may be written. Tests replace the probe to play read-only media.
    using WritableProbe = std::function<bool(const QString& path)>;
    void setWritableProbe(WritableProbe probe) { writable_ = std::move(probe); }
    bool writable(const QString& path) const;

    // SQLite's quick check of a table file. With onlyWhenChanged the check is skipped when the
    // file's size and times are those recorded after its last clean check or clean close. A file
    // that passes is recorded. Returns what SQLite found (empty when the file is sound).
    QString checkTableFile(const QString& table, bool onlyWhenChanged);
    // Before a bulk write (an import, generated books): refuses read-only books and checks the
    // journal's and the chart's files in full; a damaged file raises DbError naming the file
    // and the repair.
    void CheckBeforeBulkWrite();
    // Records the size and times of the files checked in this process (and of the named files,
    // created sound in this session) as they are now, after writes of this process.
    void recordCheckedFiles(const QStringList& createdNow = {});

    const QString& datasetDir() const { return datasetDir_; }
    const QString& dicDir() const { return dicDir_; }

    // Whether "<table>.dat" exists in the table's folder.
    bool tablePresent(const QString& table) const;
    // The file of a table: the dictionary table lives in the dictionary folder.
    QString tableFile(const QString& table) const;
    // Opens a table file (creating an empty file when missing) and attaches it. Every table file
    // is opened through this one function; the chart's and the journal's with their key.
    void openTableFile(const QString& table);
    // Before a data set's files are opened: a password change cut off between its copies and
    // its switch is completed when the new password is the current one and dropped otherwise;
    // then every plain encrypted-table file is encrypted in place (a copy is encrypted and
    // checked, then switched in, so that an interruption leaves the plain file readable).
    // Closes the session first when it is on that folder. Errors reach the caller.
    void prepareEncryptedFiles(const QString& datasetDir);
    // Called with each converted copy just before it is switched in; tests throw from it to
    // play an interrupted conversion.
    using SwitchProbe = std::function<void(const QString& copy)>;
    void setSwitchProbe(SwitchProbe probe) { switchProbe_ = std::move(probe); }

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
    // Records the stamps of the files written in this session, then closes the connection.
    void closeSession();
    bool stampMatches(const QString& table);
    void recordStamp(const QString& table);

    Database db_;
    QString datasetDir_;
    QString dicDir_;
    bool readOnly_ = false;
    QString readOnlyReason_;
    QStringList damaged_;
    QStringList unreadable_;
    QString readOnlyRequest_;
    WritableProbe writable_;
    SwitchProbe switchProbe_;
    QSet<QString> verified_; // table files checked (or found unchanged) in this process
};

// The message for a damaged table file: names the file and points to the repair.
QString DamagedFileMessage(const QString& file, const QString& findings = QString());
// What mends damaged files: the repair, or a restore of a backup.
QString DamageRemedy();

// Prepares the folders and the session and creates or upgrades every table of the current data
// set (seeding a new chart of accounts and departments). Errors reach the caller.
void OpenBooks(AppContext& ctx);
// The journal-amount upgrade of journals older than version 1071. Errors are swallowed.
void UpgradeJournalAmounts(AppContext& ctx);
// Clears department group numbers that point to no group at all.
void CleanDepartmentGroups(AppContext& ctx);

} // namespace sora
