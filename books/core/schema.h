#pragma once
// The tables of the books as data: every column with its declared type, the primary keys, the
// indexes, and the widths of the text columns in CP932 bytes. The CREATE statements are built from
// these definitions; each table lives in its own table file, attached under the table's name, so a
// table T is created as "T"."T".

#include <QString>
#include <QStringList>
#include <QVector>

namespace sora {

class Books;

struct ColumnDef {
    QString name;
    QString type; // declared type as the books name it ("SMALLINT", "CHARACTER(30)", "AUTOINC" …)
    int width = 0; // CP932 bytes of a CHARACTER(n) column; 0 for other columns
};

struct IndexDef {
    QString name;
    QStringList columns;
    // The condition of a partial index (empty: every row). It names only columns of `columns`,
    // so that the index is created exactly when those columns exist.
    QString where = {};
};

struct TableDef {
    QString name;
    QVector<ColumnDef> columns;
    QString primaryKey; // one column
    QVector<IndexDef> indexes;
    QStringList obsoleteIndexes = {}; // dropped by EnsureIndexes
};

// Every table of the books: the six tables of a data set created by OpenBooks, KessanTable (created
// by the settlement pages) and TekiyoTable of the dictionary folder.
const QVector<TableDef>& TableDefs();
// The definition of a table (name without regard to case); nullptr when unknown.
const TableDef* FindTableDef(const QString& table);

// The CREATE TABLE IF NOT EXISTS statement of a table inside its own schema. AUTOINC columns become
// "INTEGER PRIMARY KEY AUTOINCREMENT"; any other primary key column is declared PRIMARY KEY.
QString CreateTableSql(const QString& table);
// Creates the table in its table file (opened and attached first) together with its indexes.
// Attaching is not possible inside a transaction: open the table file before one begins.
void CreateTable(Books& books, const QString& table);
// Creates those indexes of the table whose columns all exist (an old layout may lack some).
void EnsureIndexes(Books& books, const QString& table);

// Width of a text column in CP932 bytes; 0 when the column is not a text column or unknown.
int TextWidth(const QString& table, const QString& column);
// Whether the text fits the column's width (always true for columns without a width).
bool FitsTextWidth(const QString& table, const QString& column, const QString& text);

} // namespace sora
