#include "books/core/books.h"

#include "books/core/textfile.h"

#include <QDir>
#include <QFileInfo>

namespace sora {

namespace {
const QString kMainFile = QStringLiteral("Books.db");

const QStringList& bookTables() {
    static const QStringList t{tables::KamokuBun, tables::Kamoku, tables::Siwake, tables::BumonBetu,
                               tables::SubName,   tables::Bumon,  tables::Kessan, tables::Tekiyo};
    return t;
}
} // namespace

void Books::startSession(const QString& datasetDir, const QString& dicDir) {
    db_.close();
    datasetDir_ = datasetDir;
    dicDir_ = dicDir;
    db_.open(QDir(datasetDir_).filePath(kMainFile));
    for (const QString& t : bookTables())
        if (tablePresent(t))
            openTableFile(t);
}

void Books::endSession() {
    db_.close();
}

void Books::ensureActive() {
    if (!db_.isOpen() && !datasetDir_.isEmpty())
        startSession(datasetDir_, dicDir_);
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
    db_.attach(table, tableFile(table));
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
