/*
 * Reads and writes TekiyoTable, attaching its table file on first use. The Load functions choose a
 * WHERE clause from the accounts, and fill rebuilds the cache from it, keeping each non-empty text
 * once in id order. FillDescriptionGrid lays the cache out row by row for cell and lastFilledRow.
 * SaveDescription and DeleteDescription write to the table directly and leave the cache as it is,
 * so callers load again after a change.
 */
#include "slips/core/dictionary.h"

#include "books/core/context.h"
#include "books/core/schema.h"
#include "books/core/textutil.h"

#include <QSet>

namespace sora {

namespace {

// The dictionary table has its own file, which is attached only when the store lacks it, so every
// statement here can name TekiyoTable.
Database& dictionaryDb(AppContext& ctx) {
    Database& db = ctx.books.db();
    if (!db.isAttached(tables::Tekiyo))
        ctx.books.openTableFile(tables::Tekiyo);
    return db;
}

} // namespace

const DescriptionCell& DescriptionGrid::cell(int row, int column) const {
    // Row-major index: with 4 columns, row 1 column 2 is cells[6].
    return cells.at(row * columns + column);
}

// Scans from the end for the last cell with an id. With 3 columns and 7 entries, the last filled
// index is 6, so the result is row 2. The result is 0 when no cell has an entry or columns is 0.
int DescriptionGrid::lastFilledRow() const {
    for (int i = static_cast<int>(cells.size()) - 1; i >= 0; --i)
        if (cells.at(i).id > 0)
            return columns > 0 ? i / columns : 0;
    return 0;
}

DescriptionDictionary::DescriptionDictionary(AppContext& ctx) : ctx_(ctx) {}

// Rows come in id order, so a text stored more than once keeps the id of its earliest entry. Empty
// texts are skipped.
void DescriptionDictionary::fill(const QString& where, const QVariantList& params) {
    cache_.clear();
    Database& db = dictionaryDb(ctx_);
    Statement st = db.prepare(QStringLiteral("SELECT id_No, TekiyoName FROM TekiyoTable ") + where +
                              QStringLiteral(" ORDER BY id_No"));
    st.bindAll(params);
    QSet<QString> seen;
    while (st.step()) {
        const QString text = st.text(1);
        if (text.isEmpty() || seen.contains(text))
            continue;
        seen.insert(text);
        cache_.push_back({st.intValue(0), text});
    }
}

// Example: a=5, b=0, either false matches debit 5 with any credit account, while a=0, b=0 loads
// every entry.
void DescriptionDictionary::LoadDescriptions(int a, int b, bool either) {
    if (either)
        fill(QStringLiteral("WHERE Karikata=?1 OR Kasikata=?1"), {a});
    else if (a > 0 && b > 0)
        fill(QStringLiteral("WHERE Karikata=?1 AND Kasikata=?2"), {a, b});
    else if (a > 0)
        fill(QStringLiteral("WHERE Karikata=?1"), {a});
    else if (b > 0)
        fill(QStringLiteral("WHERE Kasikata=?1"), {b});
    else
        fill(QString(), {});
}

void DescriptionDictionary::LoadAccountDescriptions(int x) {
    fill(QStringLiteral("WHERE Karikata=?1 OR Kasikata=?1"), {x});
}

bool DescriptionDictionary::DescriptionExists(const QString& text) const {
    for (const TekiyoType& t : cache_)
        if (t.TekiyoName == text)
            return true;
    return false;
}

DescriptionGrid DescriptionDictionary::FillDescriptionGrid(int cellsPerRow) const {
    DescriptionGrid grid;
    // Cells per row below 1 become 1. With 7 entries and 3 a row, rows = (7+2)/3 = 3, giving 9
    // cells, the last two empty with id 0.
    grid.columns = cellsPerRow > 0 ? cellsPerRow : 1;
    const int n = static_cast<int>(cache_.size());
    grid.rows = n == 0 ? 1 : (n + grid.columns - 1) / grid.columns;
    grid.cells.resize(grid.rows * grid.columns);
    for (int i = 0; i < n; ++i)
        grid.cells[i] = {cache_.at(i).TekiyoName, cache_.at(i).id};
    return grid;
}

QString DictionaryTextProblem(const QString& text) {
    return TextInputProblem(text, kDictionaryChars, QStringLiteral("摘要辞書の摘要"));
}

void SaveDescription(AppContext& ctx, int id, int debitAccount, int creditAccount,
                     const QString& text) {
    if (const QString problem = DictionaryTextProblem(text); !problem.isEmpty())
        throw DbError(problem);
    Database& db = dictionaryDb(ctx);
    // An id that no row has falls through to the insert, so an entry deleted in the meantime comes
    // back as a new row.
    if (id != 0 && db.count(QStringLiteral("SELECT 1 FROM TekiyoTable WHERE id_No=?1"), {id}) > 0) {
        db.exec(
            QStringLiteral(
                "UPDATE TekiyoTable SET Karikata=?1, Kasikata=?2, TekiyoName=?3 WHERE id_No=?4"),
            {debitAccount, creditAccount, text, id});
        return;
    }
    db.exec(QStringLiteral("INSERT INTO TekiyoTable (Karikata, Kasikata, TekiyoName) "
                           "VALUES (?1, ?2, ?3)"),
            {debitAccount, creditAccount, text});
}

void DeleteDescription(AppContext& ctx, int id) {
    ctx.books.ExecDicSql(QStringLiteral("DELETE FROM TekiyoTable WHERE id_No=?1"), {id});
}

} // namespace sora
