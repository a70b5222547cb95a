#pragma once
// Storing slips from a CSV file (UTF-8, a header line, then one slip line per record):
//
//   slip,date,kind,dept,debit,credit,amount,description
//
// `slip` groups consecutive lines into one slip (at most ten lines); `date` is yyyymmdd, the
// same for every line of a slip and inside the range a slip may be dated in; `kind` is 1
// transfer, 2 cash receipt, 3 cash payment, the same for every line of a slip; `dept` is a
// department id or empty; `debit` and `credit` are account ids: a cash receipt line gives only
// its counter account in `credit` (its debit is cash), a cash payment line only in `debit`;
// `amount` is whole yen (digits, thousands separators allowed); `description` any text that fits
// the journal. Fields may be quoted ("a ""b"", c"). The columns may come in any order. No field
// may hold a line break or another control character (a quoted field that spans lines is
// refused); a tab is read as a blank. The file's amounts together with the amounts already in
// the books must stay within the sums the books can compute (64-bit yen).
//
// Each slip gets the next slip number and is stored through SlipWriter, the code of the slip
// form's save, all in one transaction: a bad line rejects the whole file with its line number and
// the reason, and nothing is stored.

#include <QString>
#include <QtGlobal>

namespace sora {

class AppContext;

struct ImportResult {
    bool ok = false;
    int slips = 0;     // slips stored
    int rows = 0;      // journal rows stored
    int firstSlip = 0; // number of the first stored slip (0 when none)
    int lastSlip = 0;
    int line = 0;   // the file's line of the error (0 when it concerns the whole file or the books)
    QString reason; // why the file was rejected
    // "12行目: 科目 999 がありません", or the reason alone when no line is concerned.
    QString message() const;
};

ImportResult ImportSlipsCsv(AppContext& ctx, const QString& path);

// The characters no field of the file may hold: line breaks, NUL and the other control
// characters (C0, DEL, C1) and the Unicode line and paragraph separators. A tab is not among
// them: the import reads it as a blank.
bool ImportRefusesCharacter(QChar c);

// Files of at least this many bytes (about 100,000 lines) are stored with the journal's indexes
// dropped and built again in one pass at the end, inside the same transaction.
inline constexpr qint64 kImportRebuildIndexesFrom = 6 * 1024 * 1024;
// The import with another size from which the indexes are rebuilt (0: always).
ImportResult ImportSlipsCsv(AppContext& ctx, const QString& path, qint64 rebuildIndexesFrom);

} // namespace sora
