#pragma once
// The check and the repair of the table files of the current data set.
//
// The check runs SQLite's integrity check on each table file. The repair rebuilds one table file
// from what SQLite can still read of it: a fresh file of the same schema is filled beside the
// damaged one ("<Table>.repairing"), reading the rows in ranges of row numbers and stepping over
// the pages that cannot be read; then the damaged file is renamed aside
// ("<Table>.damaged-<yyyyMMddhhmmss>", kept in the folder as it was) and the fresh file renamed
// into its place. Nothing of the damaged file is changed or removed. The books are closed while a
// file is rebuilt and opened again afterwards (the journal's daily sums and the indexes are made
// again from the saved rows when the books open).

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <utility>

namespace sora {

class AppContext;

// The tables the check looks at, in its order, with the description the repair page shows.
struct CheckedTable {
    QString table;
    QString description;
};
const QVector<CheckedTable>& CheckedTables();
// The description of a table file's table (the name before the first "."); empty for other names.
QString TableFileDescription(const QString& fileName);
// The table files of the data set folder (names ending in ".dat", without regard to case).
QStringList TableFilesOf(const QString& folder);

// SQLite's integrity check of one database file, opened for reading only: empty when the file
// is sound, else the first findings (or the error that stopped the check).
QString IntegrityFindings(const QString& file);

// The integrity check of each table of the check list that exists in the folder, in the list's
// order: the table and what SQLite found (empty when sound).
QVector<std::pair<QString, QString>> CheckTableFiles(const QString& folder,
                                                     const std::function<void()>& tick = {});

// What a repair saved and what it could not.
struct RepairResult {
    QString table;
    qint64 rowsSaved = 0;
    // Ranges of row numbers whose pages could not be read (rows there are lost).
    QVector<std::pair<qint64, qint64>> lostRanges;
    bool schemaLost = false;  // the file's own schema was unreadable: the program's layout is used
    bool nothingRead = false; // SQLite could not open the file at all: the table starts empty
    QStringList notes;        // other parts that could not be saved (an index, another table)
    QString keptFile;         // the damaged file, kept beside the repaired one
    // A few lines for the user.
    QStringList reportLines() const;
};

// Rebuilds `file` (a table file holding `table`) into `freshFile`, which must not exist. Reads
// the damaged file only. A file SQLite cannot open at all (its first page damaged) gives an empty
// table of the program's layout (nothingRead). Throws FileError when the file cannot be read.
RepairResult RebuildTableFile(const QString& file, const QString& table, const QString& freshFile);

// Whether a repair may run now: refused (with the reason through the prompter) when the books
// are read-only for another reason than damage (a closed period, another program, read-only
// media).
bool RepairAllowed(AppContext& ctx);

// Repairs one table of the current data set: the books are closed, the file rebuilt and switched
// in, the books opened again. Throws FileError when the file could not be rebuilt or switched;
// the books are then as before.
RepairResult RepairTable(AppContext& ctx, const QString& table);

// One line of the data check per table that exists: "<table>データは正常" or "<table>データ修復".
// A damaged table asks "データが不整合ですので修復しますか"; Yes repairs it. `repairs` receives
// the results of the repairs made. Ends with "完了しました".
QStringList CheckTables(AppContext& ctx, QVector<RepairResult>* repairs = nullptr,
                        const std::function<void()>& tick = {});

} // namespace sora
