#pragma once
// The description dictionary (TekiyoTable of the dictionary folder): descriptions the user types
// again and again, each tied to a debit and a credit account. The cache holds the descriptions
// offered for the current line, each text once (with the id of its oldest entry); the grid under
// the slip or ledger grid shows them a few cells a row.

#include <QString>
#include <QVariant>
#include <QVector>

namespace sora {

class AppContext;

// One offered description.
struct TekiyoType {
    int id = 0;
    QString TekiyoName;
};

// One cell of the description grid: the text and the hidden id of its entry (0 = empty cell).
struct DescriptionCell {
    QString text;
    int id = 0;
};

// The description grid as data: `columns` cells a row, row by row.
struct DescriptionGrid {
    int columns = 0;
    int rows = 0;
    QVector<DescriptionCell> cells; // rows * columns, row-major
    const DescriptionCell& cell(int row, int column) const;
    // Row and column of the last filled cell (row 0, column 0 when the grid is empty).
    int lastFilledRow() const;
};

class DescriptionDictionary {
public:
    explicit DescriptionDictionary(AppContext& ctx);

    // Fills the cache: with `either`, every entry that has account a on either side (b is not
    // used); otherwise entries matching a as debit and b as credit account, a 0 matching any.
    void LoadDescriptions(int a, int b, bool either);
    // Fills the cache with every entry that has account x on either side.
    void LoadAccountDescriptions(int x);
    const QVector<TekiyoType>& entries() const { return cache_; }
    // Whether the cache holds exactly this text.
    bool DescriptionExists(const QString& text) const;
    // The cache laid out `cellsPerRow` cells a row: ceil(n / cellsPerRow) rows, one empty row
    // when the cache is empty.
    DescriptionGrid FillDescriptionGrid(int cellsPerRow) const;

private:
    void fill(const QString& where, const QVariantList& params);

    AppContext& ctx_;
    QVector<TekiyoType> cache_;
};

// The message to show when the text cannot be a dictionary entry (longer than 30 characters, or
// holding a character without a Shift-JIS form); empty when it can.
QString DictionaryTextProblem(const QString& text);

// Edits the entry with that id, or appends a new entry when id is 0 or no entry has it. Throws
// DbError when the text cannot be an entry (callers check DictionaryTextProblem first).
void SaveDescription(AppContext& ctx, int id, int debitAccount, int creditAccount,
                     const QString& text);
void DeleteDescription(AppContext& ctx, int id);

} // namespace sora
