/*
 * Holds the fixed definitions of the book tables and turns them into SQL. buildDefs assembles each
 * table's columns, primary key, indexes and obsolete indexes once, behind TableDefs, and lookups
 * by name ignore case. Each table lives in a database attached under the table's own name.
 * CreateTable therefore opens that file, creates the table as name.name and then adds the indexes.
 * TextWidth and FitsTextWidth use the CHARACTER widths parsed from the column types to check text
 * lengths.
 */
#include "books/core/schema.h"

#include "books/core/books.h"
#include "books/core/textfile.h"

#include <QRegularExpression>

namespace sora {

namespace {

// Marks an id column that CreateTableSql declares as INTEGER PRIMARY KEY AUTOINCREMENT.
const QString kAutoInc = QStringLiteral("AUTOINC");

// Reads the width from a CHARACTER(n) type in any letter case: "CHARACTER(30)" gives 30, and every
// other type gives 0, which TextWidth reports as no limit.
ColumnDef col(const char* name, const char* type) {
    ColumnDef c{QString::fromLatin1(name), QString::fromLatin1(type), 0};
    static const QRegularExpression chr(QStringLiteral("^CHARACTER\\((\\d+)\\)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = chr.match(c.type);
    if (m.hasMatch())
        c.width = m.captured(1).toInt();
    return c;
}

// Each entry is name, columns, primary key, indexes and, for the journal, indexes to drop; a table
// with {} indexes gets nothing from EnsureIndexes.
QVector<TableDef> buildDefs() {
    QVector<TableDef> defs;

    defs.push_back({tables::KamokuBun,
                    {col("id_No", "AUTOINC"), col("KamokuBun", "SMALLINT"),
                     col("KamokuBunName", "CHARACTER(30)"), col("Kubun", "SMALLINT"),
                     col("BunTaisyaku", "SMALLINT"), col("Kingakua", "LARGEINT")},
                    QStringLiteral("id_No"),
                    {}});

    TableDef kamoku{tables::Kamoku,
                    {col("Kamokuid", "SMALLINT"), col("KamokuBun", "SMALLINT"),
                     col("KamokuSub", "SMALLINT"), col("KamokuSubName", "CHARACTER(30)"),
                     col("KamokuName", "CHARACTER(30)"), col("Naiyou", "CHARACTER(50)")},
                    QStringLiteral("Kamokuid"),
                    {}};
    // KisyuKingaku_1 to KisyuKingaku_10 are made directly with width 0, since LARGEINT has no
    // width to parse.
    for (int n = 1; n <= 10; ++n)
        kamoku.columns.push_back(
            {QStringLiteral("KisyuKingaku_%1").arg(n), QStringLiteral("LARGEINT"), 0});
    kamoku.columns += {col("etc", "SMALLINT"),
                       col("Taisyaku", "SMALLINT"),
                       col("KoteiChk", "SMALLINT"),
                       col("SortNo", "SMALLINT"),
                       col("TaxChk", "BOOLEAN"),
                       col("TaxKubun", "SMALLINT"),
                       col("TaxSyu", "SMALLINT"),
                       col("KariSyusiKingaku", "LARGEINT"),
                       col("KasiSyusiKingaku", "LARGEINT"),
                       col("HyoujiChk", "SMALLINT"),
                       col("PASSWORDCHK", "BOOLEAN")};
    // the account's line of the NPO activity statement (books/core/activity_lines.h)
    kamoku.columns += {col("KatudoKubun", "SMALLINT"), col("KatudoName", "CHARACTER(30)"),
                       col("SeiyakuChk", "BOOLEAN")};
    defs.push_back(kamoku);

    // The journal: indexes by date, by slip number and by each side's account; the account
    // indexes carry the date, department, flags and amount so that balances and totals of an
    // account are read from the index alone.
    defs.push_back(
        {tables::Siwake,
         {col("id_No", "AUTOINC"),          col("DenNo", "INTEGER"),
          col("Hizuke", "INTEGER"),         col("NenGetu", "INTEGER"),
          col("Bumonid", "SMALLINT"),       col("KariBun", "SMALLINT"),
          col("KariSub", "SMALLINT"),       col("Kariid", "SMALLINT"),
          col("Kari_KingakuC", "LARGEINT"), col("Kari_Tax", "INTEGER"),
          col("Bumonid1", "SMALLINT"),      col("KasiBun", "SMALLINT"),
          col("KasiSub", "SMALLINT"),       col("Kasiid", "SMALLINT"),
          col("Kasi_KingakuC", "LARGEINT"), col("Kasi_Tax", "INTEGER"),
          col("Tekiyou", "CHARACTER(60)"),  col("Tourokubi", "INTEGER"),
          col("Kousinbi", "INTEGER"),       col("FurikaeBetu", "SMALLINT"),
          col("GyoNo", "SMALLINT"),         col("DelChk", "BOOLEAN"),
          col("KiritoriChk", "BOOLEAN"),    col("etc", "CHARACTER(6)"),
          col("Renketuid", "INTEGER"),      col("PASSWORDCHK", "BOOLEAN")},
         QStringLiteral("id_No"),
         {{QStringLiteral("SiwakeTable_Hizuke"), {QStringLiteral("Hizuke")}},
          {QStringLiteral("SiwakeTable_DenNo"), {QStringLiteral("DenNo"), QStringLiteral("GyoNo")}},
          {QStringLiteral("SiwakeTable_Kari2"),
           {QStringLiteral("Kariid"), QStringLiteral("Hizuke"), QStringLiteral("Bumonid"),
            QStringLiteral("DelChk"), QStringLiteral("PASSWORDCHK"),
            QStringLiteral("Kari_KingakuC"), QStringLiteral("Kasi_KingakuC")}},
          {QStringLiteral("SiwakeTable_Kasi"),
           {QStringLiteral("Kasiid"), QStringLiteral("Hizuke"), QStringLiteral("Bumonid"),
            QStringLiteral("DelChk"), QStringLiteral("PASSWORDCHK"),
            QStringLiteral("Kasi_KingakuC"), QStringLiteral("Kari_KingakuC")}},
          // Small partial indexes holding only the rows the opening repairs, the category check
          // and the trash count look for, so that these find nothing without reading the journal.
          {QStringLiteral("SiwakeTable_Unmarked"),
           {QStringLiteral("PASSWORDCHK")},
           QStringLiteral("PASSWORDCHK IS NULL")},
          {QStringLiteral("SiwakeTable_Marker"),
           {QStringLiteral("PASSWORDCHK")},
           QStringLiteral("PASSWORDCHK=1")},
          {QStringLiteral("SiwakeTable_KariNoAmount"),
           {QStringLiteral("Kari_KingakuC")},
           QStringLiteral("Kari_KingakuC=0 OR Kari_KingakuC IS NULL")},
          {QStringLiteral("SiwakeTable_KasiNoAmount"),
           {QStringLiteral("Kasi_KingakuC")},
           QStringLiteral("Kasi_KingakuC=0 OR Kasi_KingakuC IS NULL")},
          {QStringLiteral("SiwakeTable_NoCreditDept"),
           {QStringLiteral("Bumonid1"), QStringLiteral("Bumonid"), QStringLiteral("PASSWORDCHK")},
           QStringLiteral("Bumonid1=0 AND Bumonid IS NOT 0 AND PASSWORDCHK=0")},
          {QStringLiteral("SiwakeTable_NoDeptCopy"),
           {QStringLiteral("Bumonid1")},
           QStringLiteral("Bumonid1 IS NULL")},
          {QStringLiteral("SiwakeTable_NoCategory"),
           {QStringLiteral("KariBun"), QStringLiteral("KasiBun")},
           QStringLiteral("KariBun=0 OR KasiBun=0")},
          {QStringLiteral("SiwakeTable_Trash"),
           {QStringLiteral("DelChk"), QStringLiteral("PASSWORDCHK")},
           QStringLiteral("DelChk=1 AND PASSWORDCHK=0")}},
         {QStringLiteral("SiwakeTable_Kari")}});

    // Types here are spelled SmallInt and Integer in mixed case. col matches CHARACTER without
    // regard to case, and CreateTableSql copies the type text as it stands.
    defs.push_back({tables::BumonBetu,
                    {col("id_No", "AUTOINC"), col("BumonBetu", "SmallInt"),
                     col("BumonBunName", "CHARACTER(30)"), col("BumonSyukeySyu", "SmallInt"),
                     col("BumonSyukeySyuName", "CHARACTER(30)"), col("kubun", "INTEGER"),
                     col("KessanTitol", "CHARACTER(30)"), col("SyunyuChk", "BOOLEAN"),
                     col("SortNo", "Integer")},
                    QStringLiteral("id_No"),
                    {}});

    defs.push_back({tables::SubName,
                    {col("SubNo", "SmallInt"), col("SubName", "CHARACTER(30)")},
                    QStringLiteral("SubNo"),
                    {}});

    defs.push_back({tables::Bumon,
                    {col("Bumonid", "SmallInt"), col("BumonBetu", "SmallInt"),
                     col("BumonSyukeySyu", "SmallInt"), col("SubNo", "SmallInt"),
                     col("BumonName", "CHARACTER(30)"), col("SyoryakuName", "CHARACTER(30)"),
                     col("HyojiChk", "BOOLEAN"), col("SortNo", "Integer")},
                    QStringLiteral("Bumonid"),
                    {}});

    defs.push_back(
        {tables::Kessan,
         {col("id_No", "AUTOINC"), col("PageNo", "SmallInt"), col("ControlNo", "SmallInt"),
          col("BumonBetu", "SmallInt"), col("BumonSub", "SmallInt"), col("Bumonid", "SmallInt"),
          col("Str1", "CHARACTER(30)"), col("Str2", "CHARACTER(60)"), col("Str3", "CHARACTER(30)"),
          col("Str4", "CHARACTER(30)"), col("Str5", "CHARACTER(30)"), col("Str6", "CHARACTER(30)"),
          col("Str7", "CHARACTER(30)"), col("RichBinary", "Blob"), col("Takasa", "SmallInt"),
          col("SortNo", "Integer")},
         QStringLiteral("id_No"),
         {}});

    defs.push_back({tables::Tekiyo,
                    {col("id_No", "AUTOINC"), col("KariBun", "SMALLINT"),
                     col("Karikata", "SMALLINT"), col("KasiBun", "SMALLINT"),
                     col("Kasikata", "SMALLINT"), col("TekiyoName", "CHARACTER(30)")},
                    QStringLiteral("id_No"),
                    {}});
    return defs;
}

// Every SQL builder goes through here, so an unknown table name raises DbError instead of
// producing SQL for no table.
const TableDef& requireDef(const QString& table) {
    const TableDef* def = FindTableDef(table);
    if (!def)
        throw DbError(QStringLiteral("表 %1 の定義がありません").arg(table));
    return *def;
}

} // namespace

const QVector<TableDef>& TableDefs() {
    // Built on first use and kept for the life of the program. C++ runs this initialisation once
    // even with several threads, and pointers that FindTableDef returns into it stay valid.
    static const QVector<TableDef> defs = buildDefs();
    return defs;
}

// Returns a pointer into the static list, so callers get the canonical spelling from def.name,
// which CreateTable passes on when it builds SQL.
const TableDef* FindTableDef(const QString& table) {
    for (const TableDef& d : TableDefs())
        if (d.name.compare(table, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QString CreateTableSql(const QString& table) {
    const TableDef& def = requireDef(table);
    QStringList parts;
    for (const ColumnDef& c : def.columns) {
        QString part = QuoteId(c.name) + QLatin1Char(' ');
        // AUTOINC is tested before the primary key, so an id_No that is also the key is declared
        // once as INTEGER PRIMARY KEY AUTOINCREMENT, without a second PRIMARY KEY.
        if (c.type == kAutoInc)
            part += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        else if (c.name == def.primaryKey)
            part += c.type + QStringLiteral(" PRIMARY KEY");
        else
            part += c.type;
        parts << part;
    }
    // %1.%1 names the table inside the attached database of the same name, and IF NOT EXISTS lets
    // this run on a file that already has the table. For SubName the result reads CREATE TABLE IF
    // NOT EXISTS SubName.SubName (SubNo SmallInt PRIMARY KEY, SubName CHARACTER(30)), with names
    // as QuoteId writes them.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%1 (%2)")
        .arg(QuoteId(def.name), parts.join(QStringLiteral(", ")));
}

void CreateTable(Books& books, const QString& table) {
    const TableDef& def = requireDef(table);
    // The file must be attached before the schema-qualified CREATE can find its database.
    books.openTableFile(def.name);
    books.db().exec(CreateTableSql(def.name));
    // Indexes come last because they need the table and read its columns.
    EnsureIndexes(books, def.name);
}

void EnsureIndexes(Books& books, const QString& table) {
    const TableDef& def = requireDef(table);
    Database& db = books.db();
    // Nothing is done for tables without indexes, or for a table whose file is not attached.
    if (def.indexes.isEmpty() || !db.isAttached(def.name))
        return;
    // The columns are read from the file itself, so an index over a column that an older file
    // lacks is skipped instead of failing. The obsolete indexes are dropped before any index is
    // made.
    const QStringList present = db.columns(def.name);
    auto has = [&present](const QString& c) {
        for (const QString& p : present)
            if (p.compare(c, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // indexes of an earlier make that others have replaced
    for (const QString& gone : def.obsoleteIndexes)
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(QuoteId(def.name), QuoteId(gone)));
    for (const IndexDef& ix : def.indexes) {
        bool complete = true;
        QStringList cols;
        for (const QString& c : ix.columns) {
            complete = complete && has(c);
            cols << QuoteId(c);
        }
        if (!complete)
            continue;
        // The index name carries the schema and the table name is left bare, as SQLite requires:
        // the index goes into that schema and ON finds the table there.
        QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%4)")
                          .arg(QuoteId(def.name), QuoteId(ix.name), QuoteId(def.name),
                               cols.join(QLatin1Char(',')));
        // A where clause makes a partial index; SiwakeTable_Trash, for example, holds only the
        // rows where DelChk=1 AND PASSWORDCHK=0.
        if (!ix.where.isEmpty())
            sql += QStringLiteral(" WHERE ") + ix.where;
        db.exec(sql);
    }
}

// Gives 0 for an unknown table, an unknown column, or a column that is not CHARACTER(n).
int TextWidth(const QString& table, const QString& column) {
    const TableDef* def = FindTableDef(table);
    if (!def)
        return 0;
    for (const ColumnDef& c : def->columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.width;
    return 0;
}

bool FitsTextWidth(const QString& table, const QString& column, const QString& text) {
    const int width = TextWidth(table, column);
    // Width 0 means no limit. Otherwise the text is measured by Cp932Length, not by QString
    // length, so for KamokuName (CHARACTER(30)) a text passes when Cp932Length gives 30 or less.
    return width <= 0 || Cp932Length(text) <= width;
}

} // namespace sora
