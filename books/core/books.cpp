#include "books/core/books.h"

#include "books/core/textfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <filesystem>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace sora {

namespace {
const QString kMainFile = QStringLiteral("Books.db");
// Size and times of each table file after its last clean check or clean close, in the main
// database of the data set.
const QString kStampTable = QStringLiteral("FileCheck");

const QStringList& bookTables() {
    static const QStringList t{tables::KamokuBun, tables::Kamoku, tables::Siwake, tables::BumonBetu,
                               tables::SubName,   tables::Bumon,  tables::Kessan, tables::Tekiyo};
    return t;
}

QVariantList stampOf(const QString& path) {
    const QFileInfo fi(path);
    return {fi.size(), fi.lastModified().toMSecsSinceEpoch(),
            fi.metadataChangeTime().toMSecsSinceEpoch()};
}

QStringList encryptedFileNames() {
    QStringList names;
    for (const QString& t : EncryptedTables())
        names << t + QStringLiteral(".dat");
    return names;
}

// Every program starts with the fixed password.
[[maybe_unused]] const bool kDefaultPasswordSet = (SetTablePassword(kDefaultTablePassword), true);

// The tables of an open file and their row counts.
QMap<QString, qint64> rowCounts(Database& db) {
    QMap<QString, qint64> counts;
    for (const Row& r : db.query(QStringLiteral(
             "SELECT name FROM main.sqlite_master WHERE type='table' ORDER BY name"))) {
        const QString name = r.values.value(0).toString();
        counts.insert(name,
                      db.scalar(QStringLiteral("SELECT count(*) FROM main.%1").arg(QuoteId(name)))
                          .toLongLong());
    }
    return counts;
}

void syncPath(const QString& path) {
#ifndef Q_OS_WIN
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        ::fsync(f.handle());
#else
    Q_UNUSED(path);
#endif
}

// Whether the file opens with the key and holds a readable schema.
bool opensWith(const QString& file, const QByteArray& key) {
    try {
        Database db;
        db.open(file, true, key);
        db.count(QStringLiteral("SELECT 1 FROM main.sqlite_master"));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

bool probeWritable(const QString& path) {
#ifdef Q_OS_WIN
    return QFileInfo(path).isWritable();
#else
    // access() also answers for the administrator: a read-only medium is refused to everyone.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
#endif
}
} // namespace

const QStringList& DataSetTables() {
    static const QStringList t{tables::KamokuBun, tables::Kamoku,  tables::Siwake,
                               tables::BumonBetu, tables::SubName, tables::Bumon};
    return t;
}

const QStringList& EncryptedTables() {
    static const QStringList t{tables::Kamoku, tables::Siwake};
    return t;
}

QByteArray TableKey(const QString& password) {
    if (password == kDefaultTablePassword)
        return QByteArrayLiteral("raw:") +
               QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    return password.toUtf8();
}

void SetTablePassword(const QString& password) {
    SetEncryptedFiles(encryptedFileNames(), TableKey(password));
}

QByteArray CurrentTableKey() {
    return RegisteredEncryptionKey();
}

void SetTableEncryption(bool on) {
    if (on)
        SetTablePassword(kDefaultTablePassword);
    else
        SetEncryptedFiles({}, {});
}

QString RekeyCopyOf(const QString& file) {
    return file + QStringLiteral(".rekey");
}

void WriteCopyUnderKey(const QString& file, const QString& copy, const QByteArray& oldKey,
                       const QByteArray& newKey) {
    QFile::remove(copy);
    try {
        QMap<QString, qint64> counts;
        {
            // Opened for writing, so that a rollback journal left by a crash is rolled back
            // before the file is copied.
            Database src;
            src.open(file, false, oldKey);
            counts = rowCounts(src);
        }
        if (!QFile::copy(file, copy))
            throw DbError(
                QStringLiteral("%1 を複写できません").arg(QDir::toNativeSeparators(file)));
        {
            Database db;
            db.open(copy, false, oldKey);
            db.rekey(QStringLiteral("main"), newKey);
        }
        Database db;
        db.open(copy, true, newKey);
        const QString findings = db.quickCheck(QStringLiteral("main"));
        if (!findings.isEmpty() || rowCounts(db) != counts)
            throw DbError(QStringLiteral("%1 の暗号化を確かめられません（%2）")
                              .arg(QDir::toNativeSeparators(file), findings));
    } catch (...) {
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-journal"));
        throw;
    }
    syncPath(copy);
}

void SwitchInCopy(const QString& copy, const QString& file) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(copy.toStdU16String()),
                            std::filesystem::path(file.toStdU16String()), ec);
    if (ec)
        throw DbError(
            QStringLiteral("%1 を置き換えられません（%2）")
                .arg(QDir::toNativeSeparators(file), QString::fromStdString(ec.message())));
    syncPath(QFileInfo(file).absolutePath());
}

QString DamagedFileMessage(const QString& file, const QString& findings) {
    QString text = QStringLiteral("%1 が壊れています").arg(QDir::toNativeSeparators(file));
    if (!findings.isEmpty())
        text += QStringLiteral("（%1）").arg(findings);
    return text + QStringLiteral("。") + DamageRemedy();
}

QString DamageRemedy() {
    return QStringLiteral("メインメニューの「データ最適化」で修復するか、「ﾊﾞｯｸｱｯﾌﾟ・ﾊﾞｰｼﾞｮﾝ"
                          "ｱｯﾌﾟ・繰越処理」のバックアップからリストアしてください。");
}

Books::~Books() {
    try {
        closeSession();
    } catch (...) {
    }
}

void Books::startSession(const QString& datasetDir, const QString& dicDir, bool readOnly) {
    closeSession();
    if (datasetDir != datasetDir_ || dicDir != dicDir_)
        verified_.clear();
    datasetDir_ = datasetDir;
    dicDir_ = dicDir;
    readOnly_ = readOnly;
    if (!readOnly_) {
        readOnlyReason_.clear();
        damaged_.clear();
    }
    const QString mainFile = QDir(datasetDir_).filePath(kMainFile);
    if (readOnly_)
        db_.open(QFileInfo::exists(mainFile) ? mainFile : QString(), true);
    else
        db_.open(mainFile);
    unreadable_.clear();
    int encryptedPresent = 0;
    int encryptedUnopened = 0;
    for (const QString& t : bookTables()) {
        if (!tablePresent(t))
            continue;
        const bool encrypted = IsEncryptedFileName(tableFile(t));
        encryptedPresent += encrypted ? 1 : 0;
        try {
            openTableFile(t);
        } catch (const DbError&) {
            // A file whose bytes can be read but which SQLite cannot open is damaged at its
            // first page; it is left detached for the opening to report. A file that cannot be
            // read at all (no permission) is an error of its own.
            QFile file(tableFile(t));
            if (!file.open(QIODevice::ReadOnly))
                throw;
            unreadable_ << tableFile(t);
            encryptedUnopened += encrypted ? 1 : 0;
        }
    }
    // When none of the enciphered files opens, the key is wrong rather than every one of them
    // damaged: the books must not open (a repair would start those tables empty).
    if (encryptedPresent > 1 && encryptedUnopened == encryptedPresent) {
        for (const QString& f : std::as_const(unreadable_))
            if (IsEncryptedFileName(f))
                throw DbError(WrongKeyMessage(f));
    }
}

void Books::endSession() {
    closeSession();
}

void Books::closeSession() {
    // The files this session checked and then wrote are recorded as they were left, so that the
    // next opening need not read them through again. A session that met damage records nothing.
    if (db_.isOpen() && !db_.inTransaction() && db_.totalChanges() > 0) {
        try {
            recordCheckedFiles();
        } catch (const DbError&) {
            // Without a record the next opening checks the files again.
        }
    }
    db_.close();
}

void Books::recordCheckedFiles(const QStringList& createdNow) {
    if (readOnly_ || !damaged_.isEmpty() || !db_.isOpen())
        return;
    for (const QString& t : createdNow)
        verified_.insert(t);
    for (const QString& t : std::as_const(verified_))
        if (db_.isAttached(t))
            recordStamp(t);
}

void Books::ensureActive() {
    if (!db_.isOpen() && !datasetDir_.isEmpty())
        startSession(datasetDir_, dicDir_, readOnly_);
}

void Books::setReadOnly(const QString& reason, const QStringList& damagedFiles) {
    readOnlyReason_ = reason;
    damaged_ = damagedFiles;
    if (!damaged_.isEmpty())
        verified_.clear();
    if (!readOnly_ && !datasetDir_.isEmpty() && !db_.inTransaction())
        startSession(datasetDir_, dicDir_, true);
    readOnly_ = true;
}

QString Books::readOnlyNotice() const {
    if (!readOnly_)
        return QString();
    QString text = QStringLiteral("%1ため、帳簿を読み取り専用で開きました。"
                                  "表示と印刷はできますが、変更はできません。")
                       .arg(readOnlyReason_);
    if (!damaged_.isEmpty())
        text += DamageRemedy();
    return text;
}

bool Books::readOnlyForDamageOnly() const {
    return readOnly_ && !damaged_.isEmpty() && readOnlyRequest_.isEmpty() && writable(datasetDir_);
}

bool Books::writable(const QString& path) const {
    return writable_ ? writable_(path) : probeWritable(path);
}

bool Books::stampMatches(const QString& table) {
    if (db_.count(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name=?1"),
                  {kStampTable}) == 0)
        return false;
    const QVector<Row> rows =
        db_.query(QStringLiteral("SELECT Size, Modified, Changed FROM main.%1 WHERE File=?1")
                      .arg(kStampTable),
                  {table});
    return rows.size() == 1 && rows.first().values == stampOf(tableFile(table));
}

void Books::recordStamp(const QString& table) {
    if (readOnly_ || stampMatches(table))
        return;
    db_.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.%1 (File TEXT PRIMARY KEY, "
                            "Size INTEGER, Modified INTEGER, Changed INTEGER)")
                 .arg(kStampTable));
    db_.exec(QStringLiteral("INSERT OR REPLACE INTO main.%1 (File, Size, Modified, Changed) "
                            "VALUES (?1, ?2, ?3, ?4)")
                 .arg(kStampTable),
             QVariantList{table} + stampOf(tableFile(table)));
}

QString Books::checkTableFile(const QString& table, bool onlyWhenChanged) {
    Database& d = db();
    if (!d.isAttached(table)) {
        if (!tablePresent(table))
            return QString();
        openTableFile(table);
    }
    if (onlyWhenChanged && stampMatches(table)) {
        verified_.insert(table);
        return QString();
    }
    const QString findings = d.quickCheck(table);
    if (findings.isEmpty()) {
        verified_.insert(table);
        recordStamp(table);
    }
    return findings;
}

void Books::CheckBeforeBulkWrite() {
    if (readOnly_)
        throw DbError(readOnlyNotice());
    for (const QString& t : {tables::Siwake, tables::Kamoku}) {
        const QString findings = checkTableFile(t, false);
        if (findings.isEmpty())
            continue;
        const QString file = tableFile(t);
        setReadOnly(QStringLiteral("%1 が壊れている").arg(QDir::toNativeSeparators(file)), {file});
        throw DbError(DamagedFileMessage(file, findings));
    }
}

QString Books::tableFile(const QString& table) const {
    const QString folder = table == tables::Tekiyo ? dicDir_ : datasetDir_;
    return FindPath(folder, table + QStringLiteral(".dat"));
}

bool Books::tablePresent(const QString& table) const {
    return QFileInfo::exists(tableFile(table));
}

void Books::openTableFile(const QString& table) {
    if (!db_.isOpen())
        throw DbError(QStringLiteral("帳簿が開かれていません"));
    if (db_.isAttached(table))
        return;
    if (readOnly_ && !tablePresent(table))
        throw DbError(QStringLiteral("%1 がありません（読み取り専用の帳簿には作成できません）")
                          .arg(QDir::toNativeSeparators(tableFile(table))));
    db_.attach(table, tableFile(table));
}

void Books::prepareEncryptedFiles(const QString& datasetDir) {
    if (db_.isOpen() && QDir(datasetDir_) == QDir(datasetDir))
        closeSession();
    const QByteArray key = CurrentTableKey();
    for (const QString& t : EncryptedTables()) {
        const QString file = FindPath(datasetDir, t + QStringLiteral(".dat"));
        const QString rekeyed = RekeyCopyOf(file);
        if (QFileInfo::exists(rekeyed)) {
            // The password change stored its new password before switching the copies in: a
            // copy that opens with the current key is the file's latest state.
            if (!key.isEmpty() && opensWith(rekeyed, key) && !opensWith(file, key))
                SwitchInCopy(rekeyed, file);
            else
                QFile::remove(rekeyed);
            QFile::remove(rekeyed + QStringLiteral("-journal"));
        }
        const QString converted = file + QStringLiteral(".encrypting");
        QFile::remove(converted); // left by a conversion that was cut off
        QFile::remove(converted + QStringLiteral("-journal"));
        if (key.isEmpty() || !IsPlainDatabaseFile(file))
            continue;
        try {
            WriteCopyUnderKey(file, converted, QByteArray(), key);
            if (switchProbe_)
                switchProbe_(converted);
            SwitchInCopy(converted, file);
        } catch (const std::exception&) {
            // The file stays plain and is read as it is (a damaged one is then found by its
            // check); the next opening tries again.
            QFile::remove(converted);
            continue;
        }
        // The plain file's rollback journal (none after the roll-back above) must never be
        // taken for the encrypted file's.
        QFile::remove(file + QStringLiteral("-journal"));
    }
}

Database& Books::db() {
    ensureActive();
    return db_;
}

void Books::ExecSql(const QString& sql, const QVariantList& params) {
    db().exec(sql, params);
}

void Books::ExecDicSql(const QString& sql, const QVariantList& params) {
    if (!db().isAttached(tables::Tekiyo))
        openTableFile(tables::Tekiyo);
    db_.exec(sql, params);
}

qint64 Books::QueryCount(const QString& sql, const QVariantList& params) {
    return db().count(sql, params);
}

bool Books::FieldExists(const QString& table, const QString& column) {
    return db().hasColumn(table, column);
}

void Books::AddColumn(const QString& table, const QString& column, const QString& type) {
    if (FieldExists(table, column))
        return;
    const QString schema = db_.schemaOf(table);
    db_.exec(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3 %4")
                 .arg(QuoteId(schema), QuoteId(table), QuoteId(column), type));
}

void Books::DropColumn(const QString& table, const QString& column) {
    if (!FieldExists(table, column))
        return;
    const QString schema = db_.schemaOf(table);
    db_.exec(QStringLiteral("ALTER TABLE %1.%2 DROP COLUMN %3")
                 .arg(QuoteId(schema), QuoteId(table), QuoteId(column)));
}

qint64 Books::MaxColumnValue(const QString& table, const QString& column) {
    const bool marked = table.compare(tables::Kamoku, Qt::CaseInsensitive) == 0 ||
                        table.compare(tables::Siwake, Qt::CaseInsensitive) == 0;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(QuoteId(column), QuoteId(table));
    if (marked)
        sql += QStringLiteral(" WHERE PASSWORDCHK=0");
    sql += QStringLiteral(" ORDER BY %1 DESC LIMIT 1").arg(QuoteId(column));
    return db().scalar(sql, {}, 0).toLongLong();
}

void Books::RepairJournalCategories() {
    // The account conditions are kept away from the account indexes (unary +), so that SQLite
    // reads the small partial index of rows with a zero category instead of the whole journal.
    const qint64 broken = QueryCount(
        QStringLiteral("SELECT 1 FROM SiwakeTable WHERE (PASSWORDCHK=0 AND +Kariid>0 AND "
                       "+Kasiid>0) AND (KariBun=0 OR KasiBun=0) LIMIT 1"));
    if (broken <= 0)
        return;
    Transaction tx(db_);
    db_.exec(QStringLiteral(
        "UPDATE SiwakeTable SET KariBun=k.KamokuBun, KariSub=k.KamokuSub FROM KamokuTable AS k "
        "WHERE SiwakeTable.Kariid=k.Kamokuid AND SiwakeTable.PASSWORDCHK=0 AND k.PASSWORDCHK=0"));
    db_.exec(QStringLiteral(
        "UPDATE SiwakeTable SET KasiBun=k.KamokuBun, KasiSub=k.KamokuSub FROM KamokuTable AS k "
        "WHERE SiwakeTable.Kasiid=k.Kamokuid AND SiwakeTable.PASSWORDCHK=0 AND k.PASSWORDCHK=0"));
    tx.commit();
}

} // namespace sora
