#pragma once
// A thin layer over one SQLite connection: prepared statements with bound values, transactions,
// attached table files and column introspection. Every value reaches SQLite through a bind call;
// identifiers (table and column names) come only from the program's own constants and are quoted.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <stdexcept>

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

    // Parameters are numbered from 1. A null QVariant binds NULL; bool binds 0/1.
    Statement& bind(int index, const QVariant& value);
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
    int columnIndex(const QString& name) const; // -1 when absent (case ignored)

private:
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
    // 15 tries, 100 ms apart.
    void open(const QString& mainFile);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Attaches a database file under a schema name (a constant of the program).
    void attach(const QString& schema, const QString& file);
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

    // Column names of a table in any attached schema (or the temp schema), in order.
    QStringList columns(const QString& table);
    bool hasColumn(const QString& table, const QString& column);
    bool hasTable(const QString& table);
    // The schema that holds the table ("temp", "main" or an attached name); empty when none.
    QString schemaOf(const QString& table);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Runs a block of writes as one transaction; rolls back unless commit() was called. Inside an
// open transaction it becomes a savepoint, so routines that write together can nest.
class Transaction {
public:
    explicit Transaction(Database& db);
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

} // namespace sora
