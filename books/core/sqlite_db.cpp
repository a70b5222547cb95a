/*
 * Wraps the SQLite C interface for the books. A Database owns one connection, to a main file or to
 * an in-memory database, and further files are attached to it, each under its own schema name.
 * Keys come from a process-wide registry that SetEncryptedFiles fills and a mutex guards, so files
 * should be registered before they are opened or attached. A Statement owns one prepared
 * statement: it binds QVariant values, steps, and reads columns, and every failure becomes a
 * DbError whose message can name the files involved. Transaction opens a write transaction, or a
 * savepoint when one is already open, and undoes its work unless commit runs.
 */
#include "books/core/sqlite_db.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QThread>
#include <QUrl>

#include <mutex>

namespace sora {

namespace {

// Handles a null handle, because Statement and the exec helpers can run while no connection is
// open.
QString lastError(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("database not open");
}

// The message of a failed statement. When a file below the books failed (read-only, damaged,
// full, unreadable), the message names the files: those the statement names (each table lives
// in the file attached under the table's own name), or every attached file when it names none
// (a commit).
QString stepError(sqlite3* db, sqlite3_stmt* stmt) {
    const QString msg = lastError(db);
    // The low byte of an extended code is the primary code, so SQLITE_IOERR_WRITE, for example,
    // reduces to SQLITE_IOERR. Only these file-level failures get file names in the message.
    switch (sqlite3_extended_errcode(db) & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        break;
    default:
        return msg;
    }
    // With no statement the SQL text is empty, so no schema is found in it and the message lists
    // every file.
    const QString sql = stmt ? QString::fromUtf8(sqlite3_sql(stmt)) : QString();
    QStringList named;
    QStringList all;
    // sqlite3_db_name gives index 0 for main, 1 for temp, then the attached schemas in order. It
    // returns null after the last one, which ends the loop.
    for (int i = 0;; ++i) {
        const char* schema = sqlite3_db_name(db, i);
        if (!schema)
            break;
        const char* file = sqlite3_db_filename(db, schema);
        // Temp and in-memory databases have an empty file name, so they are left out of both
        // lists.
        if (!file || !*file)
            continue;
        const QString path = QDir::toNativeSeparators(QString::fromUtf8(file));
        all << path;
        // Matches the schema as a whole word, ignoring case: a schema "kamoku" is found in "INSERT
        // INTO Kamoku.x" but not in "kamokuX".
        const QRegularExpression word(
            QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(QString::fromUtf8(schema))),
            QRegularExpression::CaseInsensitiveOption);
        // Indexes 0 and 1 (main and temp) are never counted as named, so the main file shows up
        // only in the list of all files.
        if (i > 1 && sql.contains(word))
            named << path;
    }
    // A failed COMMIT names no schema, so every file that has a path is listed, for example "a.db,
    // b.db: disk I/O error".
    const QStringList& files = named.isEmpty() ? all : named;
    return files.isEmpty() ? msg
                           : QStringLiteral("%1: %2").arg(files.join(QStringLiteral(", ")), msg);
}

// The books' lock wait: up to 15 retries, 100 ms apart, then the busy error reaches the caller.
int busyHandler(void*, int tries) {
    // tries starts at 0, so the handler sleeps 15 times (about 1.5 s in all) before returning 0
    // ends the wait.
    if (tries >= 15)
        return 0;
    QThread::msleep(100);
    return 1;
}

// The registered encrypted files and their key.
struct Encryption {
    // Guards names and key, because the registry can be read and replaced from any thread.
    std::mutex mutex;
    QStringList names; // file names, lower case
    QByteArray key;
};

Encryption& encryption() {
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static Encryption e;
    return e;
}

// Whether an open or attach that used a key failed because the key does not fit the file.
bool keyRefused(sqlite3* db) {
    // Uses the same low-byte reduction as stepError, so every extended variant of SQLITE_NOTADB
    // counts.
    return db && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_NOTADB;
}

} // namespace

void SetEncryptedFiles(const QStringList& fileNames, const QByteArray& key) {
    Encryption& e = encryption();
    const std::lock_guard<std::mutex> lock(e.mutex);
    // Each call replaces the whole registration. Names are stored in lower case so that lookups
    // ignore case.
    e.names.clear();
    for (const QString& n : fileNames)
        e.names << n.toLower();
    e.key = key;
}

QByteArray RegisteredEncryptionKey() {
    Encryption& e = encryption();
    const std::lock_guard<std::mutex> lock(e.mutex);
    return e.key;
}

bool IsEncryptedFileName(const QString& file) {
    Encryption& e = encryption();
    const std::lock_guard<std::mutex> lock(e.mutex);
    // Only the file-name part is compared, so the same name in any folder matches. An empty key
    // means nothing is registered.
    return !e.key.isEmpty() && e.names.contains(QFileInfo(file).fileName().toLower());
}

bool IsPlainDatabaseFile(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The 16-byte header that every plain SQLite file starts with, including its terminating NUL.
    // A file that is shorter or cannot be opened gives false.
    static const QByteArray header("SQLite format 3\0", 16);
    return f.read(16) == header;
}

QByteArray EncryptionKeyFor(const QString& file) {
    // A registered name whose file is still plain gets an empty key, so it is opened without one.
    if (!IsEncryptedFileName(file) || IsPlainDatabaseFile(file))
        return QByteArray();
    Encryption& e = encryption();
    const std::lock_guard<std::mutex> lock(e.mutex);
    return e.key;
}

QString WrongKeyMessage(const QString& file) {
    return QStringLiteral("%1 を開けません。パスワードが違うか、ファイルが壊れています。")
        .arg(QDir::toNativeSeparators(file));
}

DbError::DbError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString QuoteId(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
    if (!db_)
        throw DbError(QStringLiteral("database not open"));
    const QByteArray utf8 = sql.toUtf8();
    // The byte length is passed so no terminator is needed. A failed prepare may still have set
    // stmt_, so it is finalized before the throw.
    if (sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        const QString msg = lastError(db_);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw DbError(msg);
    }
}

Statement::~Statement() {
    if (stmt_)
        sqlite3_finalize(stmt_);
}

// The moved-from object keeps db_ but loses stmt_, so its destructor finalizes nothing.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_)
            sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

// Every bind passes its return code through here, so a failure throws DbError. Returning *this
// lets binds chain, as columns() does.
Statement& Statement::bound(int rc) {
    if (rc != SQLITE_OK)
        throw DbError(lastError(db_));
    return *this;
}

Statement& Statement::bind(int index, const QVariant& value) {
    // An invalid or null QVariant binds SQL NULL.
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        // A bool is stored as the integer 1 or 0.
        return bind(index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return bind(index, static_cast<qint64>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        // Unsigned values above INT64_MAX throw instead of wrapping: 2^63 fails, while 2^63-1
        // binds.
        if (!ok || value.toULongLong() > static_cast<qulonglong>(INT64_MAX))
            throw DbError(QStringLiteral("value out of range"));
        return bind(index, static_cast<qint64>(v));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return bound(sqlite3_bind_blob64(stmt_, index, b.constData(),
                                         static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT));
    }
    default:
        // Any other type binds as its string form.
        return bind(index, value.toString());
    }
}

Statement& Statement::bind(int index, int value) {
    return bound(sqlite3_bind_int(stmt_, index, value));
}

Statement& Statement::bind(int index, qint64 value) {
    return bound(sqlite3_bind_int64(stmt_, index, value));
}

Statement& Statement::bind(int index, double value) {
    return bound(sqlite3_bind_double(stmt_, index, value));
}

Statement& Statement::bind(int index, const QString& value) {
    // Encoded on the stack for the short texts of a row; SQLite copies the bytes.
    constexpr qsizetype kStack = 256;
    // UTF-8 needs at most 3 bytes per UTF-16 unit, so 256 units fit in 768 bytes. A 300-unit
    // string gets a 900-byte heap buffer instead.
    char stack[kStack * 3];
    QByteArray heap;
    char* buffer = stack;
    if (value.size() > kStack) {
        heap.resize(value.size() * 3);
        buffer = heap.data();
    }
    // A stateless encoder carries nothing over between calls, so each string is encoded on its
    // own.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const char* end = encoder.appendToBuffer(buffer, value);
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the stack buffer goes out of scope.
    return bound(sqlite3_bind_text64(stmt_, index, buffer,
                                     static_cast<sqlite3_uint64>(end - buffer), SQLITE_TRANSIENT,
                                     SQLITE_UTF8));
}

Statement& Statement::bindNull(int index) {
    return bound(sqlite3_bind_null(stmt_, index));
}

Statement& Statement::bindAll(const QVariantList& values) {
    // SQL parameters are 1-based, so values[0] binds ?1.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Every other code becomes a DbError, including SQLITE_BUSY once busyHandler gives up.
    throw DbError(stepError(db_, stmt_));
}

void Statement::reset() {
    // Resets the statement so it can run again. Cleared bindings read as NULL until they are bound
    // anew.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int col) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, col));
}

bool Statement::isNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

QVariant Statement::value(int col) const {
    switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_INTEGER:
        // Integers come back as qlonglong, text as QString, blobs as QByteArray, and NULL as an
        // invalid QVariant.
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, col));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col)),
                              sqlite3_column_bytes(stmt_, col)));
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(stmt_, col);
        return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, col)));
    }
    default:
        return QVariant();
    }
}

qint64 Statement::int64(int col, qint64 nullValue) const {
    // SQLite reads NULL as 0, so a null value of 0 needs no look at the column's type.
    if (nullValue != 0 && isNull(col))
        return nullValue;
    return sqlite3_column_int64(stmt_, col);
}

// NULL gives nullValue; any other value is true when its integer reading is non-zero.
bool Statement::boolValue(int col, bool nullValue) const {
    if (isNull(col))
        return nullValue;
    return sqlite3_column_int64(stmt_, col) != 0;
}

QString Statement::text(int col, const QString& nullValue) const {
    if (isNull(col))
        return nullValue;
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col)),
                             sqlite3_column_bytes(stmt_, col));
}

QByteArrayView Statement::textBytes(int col) const {
    // A NULL column has no text pointer and gives an empty view. The view points into SQLite's
    // memory, which the next step, reset or finalize can free.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? QByteArrayView(p, sqlite3_column_bytes(stmt_, col)) : QByteArrayView();
}

// Ignores case; the first match wins, and an unknown name gives -1.
int Statement::columnIndex(const QString& name) const {
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------- Row

QVariant Row::value(const QString& name) const {
    // Searches the names linearly, ignoring case. An unknown name gives an invalid QVariant.
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return values.at(i);
    return QVariant();
}

bool Row::has(const QString& name) const {
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- Database

Database::~Database() {
    close();
}

void Database::open(const QString& mainFile, bool readOnly, const std::optional<QByteArray>& key) {
    // Any earlier connection is released first, so open can be called again on the same object.
    close();
    // The program keeps no count of SQLite's memory; without it every allocation of SQLite
    // skips a global lock. Takes effect only before SQLite's first use.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
    // An empty name opens a private in-memory database.
    const QByteArray path = mainFile.isEmpty() ? QByteArray(":memory:") : mainFile.toUtf8();
    // NOMUTEX leaves the connection unserialized, so one Database must be used by one thread at a
    // time. Read-only connections enable URIs so that attach can pass "mode=ro" URIs; a writable
    // connection creates a missing main file.
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
        SQLITE_OPEN_NOMUTEX | (readOnly ? SQLITE_OPEN_URI : 0);
    if (sqlite3_open_v2(path.constData(), &db_, flags, nullptr) != SQLITE_OK) {
        const QString msg = lastError(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        // Open errors are prefixed with the file name.
        throw DbError(QStringLiteral("%1: %2").arg(mainFile, msg));
    }
    readOnly_ = readOnly;
    // Extended codes are switched on so that stepError and keyRefused can reduce them.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, busyHandler, nullptr);
    // An explicit key wins, even an empty one, which forces plain. Without one the registry
    // decides, and an in-memory database never gets a key.
    const QByteArray fileKey =
        key ? *key : (mainFile.isEmpty() ? QByteArray() : EncryptionKeyFor(mainFile));
    if (!fileKey.isEmpty()) {
        // The key is tried on the first page at once: a wrong key is reported here, by name.
        if (sqlite3_key_v2(db_, "main", fileKey.constData(), static_cast<int>(fileKey.size())) !=
                SQLITE_OK ||
            sqlite3_exec(db_, "SELECT count(*) FROM main.sqlite_master", nullptr, nullptr,
                         nullptr) != SQLITE_OK) {
            const QString msg = keyRefused(db_)
                                    ? WrongKeyMessage(mainFile)
                                    : QStringLiteral("%1: %2").arg(mainFile, lastError(db_));
            // The object is left closed, so a failed open leaves no half-keyed connection behind.
            close();
            throw DbError(msg);
        }
    }
    // Temporary tables and sort data stay in memory.
    exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    if (!readOnly_)
        exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

void Database::close() {
    if (db_) {
        // sqlite3_close_v2 postpones the real close until statements still alive are finalized.
        // readOnly_ is reset so that the next open starts fresh.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    readOnly_ = false;
}

void Database::attach(const QString& schema, const QString& file,
                      const std::optional<QByteArray>& key) {
    // Chooses the key the same way open does: an explicit key, or else the registry.
    const QByteArray fileKey = key ? *key : EncryptionKeyFor(file);
    // The file goes in as parameter ?1. The schema cannot be bound, so it is quoted as an
    // identifier.
    QString sql = QStringLiteral("ATTACH DATABASE ?1 AS ") + QuoteId(schema);
    QVariantList params;
    if (readOnly_) {
        // Read only, and never created: a missing file is an error, not a new empty table.
        QUrl uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
        uri.setQuery(QStringLiteral("mode=ro"));
        params << uri.toString(QUrl::FullyEncoded);
    } else {
        params << file;
    }
    // An empty key says "plain" (without one the library would take the main file's key).
    sql += QStringLiteral(" KEY ?2");
    if (fileKey.isEmpty())
        params << QStringLiteral("");
    else
        params << fileKey;
    try {
        exec(sql, params);
    } catch (const DbError&) {
        // A key that does not fit turns into the message naming the file; any other error is
        // rethrown unchanged.
        if (!fileKey.isEmpty() && keyRefused(db_))
            throw DbError(WrongKeyMessage(file));
        throw;
    }
    if (readOnly_)
        return;
    exec(QStringLiteral("PRAGMA ") + QuoteId(schema) + QStringLiteral(".journal_mode=DELETE"));
    // A transaction that writes this file alone commits by deleting its rollback journal; the
    // folder is synced after the delete, so that a commit survives a power loss right after it.
    exec(QStringLiteral("PRAGMA ") + QuoteId(schema) + QStringLiteral(".synchronous=EXTRA"));
    // A new file gets 32 KiB pages: wide index entries of the journal fit many to a page, which
    // makes loading and scanning a large journal markedly cheaper. An existing file keeps its
    // page size.
    exec(QStringLiteral("PRAGMA ") + QuoteId(schema) + QStringLiteral(".page_size=32768"));
}

void Database::rekey(const QString& schema, const QByteArray& key) {
    const QByteArray s = schema.toUtf8();
    if (sqlite3_rekey_v2(db_, s.constData(), key.constData(), static_cast<int>(key.size())) !=
        SQLITE_OK)
        throw DbError(lastError(db_));
}

QString Database::quickCheck(const QString& schema) {
    QStringList findings;
    try {
        // Reports at most 5 problems. "ok" lines are dropped, so an empty result means the check
        // passed.
        Statement st(db_, QStringLiteral("PRAGMA %1.quick_check(5)").arg(QuoteId(schema)));
        while (st.step()) {
            const QString line = st.text(0);
            if (line != QLatin1String("ok"))
                findings << line;
        }
    } catch (const DbError& e) {
        // A DbError becomes a finding instead of escaping, so a file that cannot be read still
        // yields a report.
        findings << e.message();
    }
    return findings.join(QStringLiteral("; "));
}

void Database::detach(const QString& schema) {
    exec(QStringLiteral("DETACH DATABASE ") + QuoteId(schema));
}

bool Database::isAttached(const QString& schema) const {
    if (!db_)
        return false;
    const QByteArray s = schema.toUtf8();
    // sqlite3_db_filename is null only for an unknown schema, so an in-memory attachment counts as
    // attached.
    return sqlite3_db_filename(db_, s.constData()) != nullptr;
}

void Database::exec(const QString& sql, const QVariantList& params) {
    Statement st(db_, sql);
    st.bindAll(params);
    while (st.step()) {
    }
}

Statement Database::prepare(const QString& sql) {
    return Statement(db_, sql);
}

QVector<Row> Database::query(const QString& sql, const QVariantList& params) {
    Statement st(db_, sql);
    st.bindAll(params);
    QVector<Row> rows;
    QStringList names;
    // Column names are read once and copied into each Row.
    const int n = st.columnCount();
    for (int i = 0; i < n; ++i)
        names << st.columnName(i);
    while (st.step()) {
        Row r;
        r.names = names;
        r.values.reserve(n);
        for (int i = 0; i < n; ++i)
            r.values << st.value(i);
        rows.push_back(std::move(r));
    }
    return rows;
}

qint64 Database::count(const QString& sql, const QVariantList& params) {
    Statement st(db_, sql);
    st.bindAll(params);
    qint64 n = 0;
    // Counts by stepping through every row the statement yields.
    while (st.step())
        ++n;
    return n;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params, const QVariant& def) {
    Statement st(db_, sql);
    st.bindAll(params);
    // No row, or a NULL first column, gives def.
    if (!st.step() || st.isNull(0))
        return def;
    return st.value(0);
}

qint64 Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const {
    // Counts only the most recent statement; totalChanges counts everything since open and gives 0
    // when closed.
    return sqlite3_changes(db_);
}

qint64 Database::totalChanges() const {
    return db_ ? sqlite3_total_changes64(db_) : 0;
}

QString Database::schemaOf(const QString& table) {
    // temp first, then main, then the attached files: the order SQLite resolves plain names in.
    QStringList schemas{QStringLiteral("temp"), QStringLiteral("main")};
    {
        Statement st(db_, QStringLiteral("PRAGMA database_list"));
        while (st.step()) {
            // Column 1 of database_list holds the schema name.
            const QString name = st.text(1);
            if (!schemas.contains(name))
                schemas << name;
        }
    }
    for (const QString& schema : schemas) {
        Statement st(db_, QStringLiteral("SELECT 1 FROM ") + QuoteId(schema) +
                              QStringLiteral(
                                  ".sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE"));
        st.bind(1, table);
        if (st.step())
            return schema;
    }
    return QString();
}

bool Database::hasTable(const QString& table) {
    return !schemaOf(table).isEmpty();
}

QStringList Database::columns(const QString& table) {
    const QString schema = schemaOf(table);
    QStringList cols;
    if (schema.isEmpty())
        return cols;
    Statement st(db_, QStringLiteral("SELECT name FROM pragma_table_info(?1, ?2)"));
    st.bind(1, table).bind(2, schema);
    while (st.step())
        cols << st.text(0);
    return cols;
}

bool Database::hasColumn(const QString& table, const QString& column) {
    const QStringList cols = columns(table);
    for (const QString& c : cols)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Database::begin() {
    // IMMEDIATE takes the write lock of every open file at once.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}
void Database::beginWriting(const QString& schema, const QString& table) {
    // A plain BEGIN locks nothing until first use, so only the named table's file gets the write
    // lock.
    exec(QStringLiteral("BEGIN"));
    try {
        // A write statement that changes no row takes the write lock of its file.
        exec(QStringLiteral("DELETE FROM %1.%2 WHERE 0").arg(QuoteId(schema), QuoteId(table)));
    } catch (...) {
        // Ends the open transaction, so the connection is back in autocommit before the error
        // propagates.
        rollback();
        throw;
    }
}
void Database::commit() {
    exec(QStringLiteral("COMMIT"));
}
void Database::rollback() {
    // Guarded so that a call without a transaction, such as after a COMMIT that already ended it,
    // does not throw.
    if (inTransaction())
        exec(QStringLiteral("ROLLBACK"));
}
bool Database::inTransaction() const {
    // An autocommit value of 0 means a transaction is open.
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db) : db_(db) {
    // Nested Transactions reuse the same savepoint name. SQLite resolves ROLLBACK TO and RELEASE
    // to the newest savepoint of that name, so the innermost one ends first.
    nested_ = db_.inTransaction();
    if (nested_)
        db_.exec(QStringLiteral("SAVEPOINT sora_nested"));
    else
        db_.begin();
}

// Same as above, except that an outermost transaction locks only the file of the named table.
Transaction::Transaction(Database& db, const QString& schema, const QString& table) : db_(db) {
    nested_ = db_.inTransaction();
    if (nested_)
        db_.exec(QStringLiteral("SAVEPOINT sora_nested"));
    else
        db_.beginWriting(schema, table);
}

Transaction::~Transaction() {
    // Uncommitted work is undone. ROLLBACK TO leaves the savepoint open, so it is released after
    // it. Errors are swallowed, because the destructor can run while an exception unwinds.
    if (!done_) {
        try {
            if (nested_) {
                db_.exec(QStringLiteral("ROLLBACK TO sora_nested"));
                db_.exec(QStringLiteral("RELEASE sora_nested"));
            } else {
                db_.rollback();
            }
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    if (nested_)
        db_.exec(QStringLiteral("RELEASE sora_nested"));
    else
        db_.commit();
    // Reached only when the commit succeeded. If it throws, done_ stays false and the destructor
    // rolls back.
    done_ = true;
}

} // namespace sora
