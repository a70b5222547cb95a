#pragma once
// A thin layer over one SQLite connection: prepared statements with bound values, transactions,
// attached table files and column introspection. Every value reaches SQLite through a bind call;
// identifiers (table and column names) come only from the program's own constants and are quoted.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace sora {

// An error of the store (SQLite or the file system below it). The message is shown as it stands.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isPrepared() const { return stmt_ != nullptr; }

    // Parameters are numbered from 1. A null QVariant binds NULL; bool binds 0/1.
    Statement& bind(int index, const QVariant& value);
    // Typed binds for statements run many times: the same values reach SQLite as through the
    // QVariant form (a null QString binds '' as it does there), without building a QVariant.
    Statement& bind(int index, int value);
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);
    // Other whole numbers (bool, unsigned, long …); an unsigned value beyond qint64 is refused.
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    Statement& bind(int index, T value) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(qint64)) {
            if (value > static_cast<T>(INT64_MAX))
                throw DbError(QStringLiteral("value out of range"));
        }
        return bind(index, static_cast<qint64>(value));
    }
    Statement& bindNull(int index);
    Statement& bindAll(const QVariantList& values);
    // Advances to the next row; false when done. Throws DbError on failure.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int col) const;
    bool isNull(int col) const;
    QVariant value(int col) const;
    qint64 int64(int col, qint64 nullValue = 0) const;
    int intValue(int col, int nullValue = 0) const {
        return static_cast<int>(int64(col, nullValue));
    }
    bool boolValue(int col, bool nullValue = false) const;
    QString text(int col, const QString& nullValue = QString()) const;
    // The UTF-8 bytes of a text column, valid until the next step or reset (empty for null).
    QByteArrayView textBytes(int col) const;
    int columnIndex(const QString& name) const; // -1 when absent (case ignored)

private:
    // Returns the statement, or throws the connection's error when a bind failed.
    Statement& bound(int rc);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// One row of a query result read into memory, addressed by column name (case ignored) or index.
struct Row {
    QStringList names;
    QVariantList values;
    QVariant value(const QString& name) const;
    bool has(const QString& name) const;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when needed) the main database file. Rollback journal, foreign keys off,
    // work tables of the temporary schema kept in memory, and the busy wait of the books:
    // 15 tries, 100 ms apart. A read-only connection opens the main file and every attached file
    // for reading only and creates nothing; an empty main file name opens it in memory.
    // Without a key given, the file's registered key applies (EncryptionKeyFor); an empty key
    // opens it plain. A key that does not open the file raises DbError at once.
    void open(const QString& mainFile, bool readOnly = false,
              const std::optional<QByteArray>& key = std::nullopt);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    bool isReadOnly() const { return readOnly_; }

    // Attaches a database file under a schema name (a constant of the program), with its key as
    // open() takes it.
    void attach(const QString& schema, const QString& file,
                const std::optional<QByteArray>& key = std::nullopt);
    // Encrypts the schema's file with a new key (an empty key decrypts it), pages and all.
    void rekey(const QString& schema, const QByteArray& key);
    // SQLite's quick check of one attached file: empty when the file is sound, otherwise what
    // SQLite found (its first few findings, or the error that stopped the check).
    QString quickCheck(const QString& schema);
    void detach(const QString& schema);
    bool isAttached(const QString& schema) const;

    void exec(const QString& sql, const QVariantList& params = {});
    Statement prepare(const QString& sql);
    QVector<Row> query(const QString& sql, const QVariantList& params = {});
    // Number of rows the query returns.
    qint64 count(const QString& sql, const QVariantList& params = {});
    // The first column of the first row; the default when there is no row or it is null.
    QVariant scalar(const QString& sql, const QVariantList& params = {},
                    const QVariant& def = QVariant());
    qint64 lastInsertId() const;
    int changes() const;
    // Rows inserted, changed or deleted since the connection was opened.
    qint64 totalChanges() const;

    // Column names of a table in any attached schema (or the temp schema), in order.
    QStringList columns(const QString& table);
    bool hasColumn(const QString& table, const QString& column);
    bool hasTable(const QString& table);
    // The schema that holds the table ("temp", "main" or an attached name); empty when none.
    QString schemaOf(const QString& table);

    void begin();
    // Begins a transaction that takes the write lock of one table's file at once (with the busy
    // wait, as begin() does for every file) and the other files' only when they are written.
    // A transaction that writes that file alone then commits it without a super-journal and
    // without syncing the files it did not write; one that writes several stays atomic.
    void beginWriting(const QString& schema, const QString& table);
    void commit();
    void rollback();
    bool inTransaction() const;

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
};

// Runs a block of writes as one transaction; rolls back unless commit() was called. Inside an
// open transaction it becomes a savepoint, so routines that write together can nest.
class Transaction {
public:
    explicit Transaction(Database& db);
    // Outside a transaction, begins it with beginWriting(schema, table).
    Transaction(Database& db, const QString& schema, const QString& table);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& db_;
    bool done_ = false;
    bool nested_ = false;
};

// Quotes an identifier of the program's own (table, column, schema) for SQL text.
QString QuoteId(const QString& identifier);

// Encryption at rest (SQLite3 Multiple Ciphers, ChaCha20-Poly1305: every page, and every page of
// the rollback journal, is encrypted and authenticated, so that a changed page is found and never
// read). The files registered here by name (in any folder, case ignored) are opened with the key
// by every open() and attach() of the process; every other file is plain. The key is the
// library's passphrase: a password, stretched by the library with the salt kept in the file, or
// "raw:" and 32 bytes taken as the key itself. An empty list turns encryption off.
void SetEncryptedFiles(const QStringList& fileNames, const QByteArray& key);
// The registered key (empty when encryption is off).
QByteArray RegisteredEncryptionKey();
// Whether the file's name is registered (whatever the file holds).
bool IsEncryptedFileName(const QString& file);
// Whether the file is there as a plain (unencrypted) SQLite database.
bool IsPlainDatabaseFile(const QString& file);
// The key that opens the file: the registered key for a registered name, unless the file is a
// plain database not yet encrypted (read as it is until it is converted); empty otherwise.
QByteArray EncryptionKeyFor(const QString& file);
// The message for a file that the key does not open.
QString WrongKeyMessage(const QString& file);

} // namespace sora
