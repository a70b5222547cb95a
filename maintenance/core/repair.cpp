#include "maintenance/core/repair.h"

#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/journalsum.h"
#include "books/core/schema.h"
#include "books/core/textfile.h"
#include "books/core/textutil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <limits>
#include <optional>
#include <unistd.h>

namespace sora {

namespace {

const QString kCaption = QStringLiteral("確認");

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A plain connection for the rebuild: the fresh file as its main database, opened so that the
// damaged file can be attached read-only through a URI.
class Conn {
public:
    // An encrypted table file is opened with its key (EncryptionKeyFor).
    Conn(const QString& file, bool readOnly, const QByteArray& key = QByteArray()) {
        const int flags =
            (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
            SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        const QString name = readOnly ? uriOf(file) : file;
        if (sqlite3_open_v2(name.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
            const QString err = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
            sqlite3_close(db_);
            db_ = nullptr;
            throw FileError(QStringLiteral("%1 を開けません（%2）").arg(shown(file), err));
        }
        if (!key.isEmpty() && sqlite3_key_v2(db_, "main", key.constData(),
                                             static_cast<int>(key.size())) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw FileError(WrongKeyMessage(file));
        }
    }
    ~Conn() { sqlite3_close(db_); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    static QString uriOf(const QString& file) {
        QUrl uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
        uri.setQuery(QStringLiteral("mode=ro"));
        return uri.toString(QUrl::FullyEncoded);
    }
    // Runs one statement with bound values to its end; false (and the error in `error`) when it
    // failed. A failed statement is undone by SQLite on its own.
    bool run(const QString& sql, const QList<qint64>& values = {}, QString* error = nullptr) {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        int rc =
            sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &st, nullptr);
        if (rc == SQLITE_OK) {
            for (int i = 0; i < values.size(); ++i)
                sqlite3_bind_int64(st, i + 1, values.at(i));
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
        }
        if (rc != SQLITE_DONE && error)
            *error = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE || rc == SQLITE_OK;
    }
    // The rows of a query as texts; false when the query failed (rows read so far are kept).
    bool rows(const QString& sql, const QList<qint64>& values, QVector<QStringList>& out,
              QString* error = nullptr) {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        int rc =
            sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &st, nullptr);
        if (rc == SQLITE_OK) {
            for (int i = 0; i < values.size(); ++i)
                sqlite3_bind_int64(st, i + 1, values.at(i));
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                QStringList row;
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    row << QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
                out << row;
            }
        }
        if (rc != SQLITE_DONE && error)
            *error = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }
    // Attaches a file for reading only (nothing of it is ever written, not even a rollback).
    bool attachReadOnly(const QString& file, const QString& schema, QString* error) {
        sqlite3_stmt* st = nullptr;
        const QByteArray key = EncryptionKeyFor(file);
        const QByteArray sql =
            (QStringLiteral("ATTACH DATABASE ?1 AS ") + QuoteId(schema) + QStringLiteral(" KEY ?2"))
                .toUtf8();
        const QByteArray uri = uriOf(file).toUtf8();
        int rc = sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, uri.constData(), static_cast<int>(uri.size()),
                              SQLITE_TRANSIENT);
            // an empty key: plain (not the fresh file's key)
            sqlite3_bind_blob(st, 2, key.isEmpty() ? "" : key.constData(),
                              static_cast<int>(key.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
        }
        if (rc != SQLITE_DONE && error)
            *error = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// The first row number at or after `from` that can be reached, or nothing when there is none.
// `ok` is false when the page holding `from` cannot be read.
std::optional<qint64> firstRowFrom(Conn& c, const QString& table, qint64 from, bool& ok) {
    QVector<QStringList> out;
    ok = c.rows(QStringLiteral("SELECT rowid FROM src.%1 WHERE rowid>=?1 ORDER BY rowid LIMIT 1")
                    .arg(QuoteId(table)),
                {from}, out);
    if (!ok || out.isEmpty())
        return std::nullopt;
    return out.first().value(0).toLongLong();
}

// Copies the rows of [lo, hi]; on a read error the range is halved until single row numbers are
// left, which are then recorded as lost.
void copyRange(Conn& c, const QString& insert, const QString& insertOne, qint64 lo, qint64 hi,
               QVector<std::pair<qint64, qint64>>& lost) {
    // A single row is read by its number alone: a range would also step on to the next page,
    // which may be the damaged one.
    if (lo == hi ? c.run(insertOne, {lo}) : c.run(insert, {lo, hi}))
        return;
    if (lo == hi) {
        if (!lost.isEmpty() && lost.last().second == lo - 1)
            lost.last().second = lo;
        else
            lost.append({lo, lo});
        return;
    }
    const qint64 mid = lo + (hi - lo) / 2;
    copyRange(c, insert, insertOne, lo, mid, lost);
    copyRange(c, insert, insertOne, mid + 1, hi, lost);
}

void addLost(QVector<std::pair<qint64, qint64>>& lost, qint64 lo, qint64 hi) {
    if (!lost.isEmpty() && lost.last().second >= lo - 1)
        lost.last().second = std::max(lost.last().second, hi);
    else
        lost.append({lo, hi});
}

// Copies every readable row of one table, in ranges of row numbers.
qint64 copyRows(Conn& c, const QString& table, QVector<std::pair<qint64, qint64>>& lost) {
    constexpr qint64 kChunk = 20000;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const QString insert =
        QStringLiteral("INSERT INTO main.%1 SELECT * FROM src.%1 WHERE rowid BETWEEN ?1 AND ?2")
            .arg(QuoteId(table));
    const QString insertOne =
        QStringLiteral("INSERT INTO main.%1 SELECT * FROM src.%1 WHERE rowid=?1")
            .arg(QuoteId(table));
    const qint64 before = sqlite3_total_changes64(c.handle());
    qint64 from = std::numeric_limits<qint64>::min();
    for (;;) {
        bool ok = true;
        std::optional<qint64> first = firstRowFrom(c, table, from, ok);
        if (!ok) {
            // The page holding `from` cannot be read: find the nearest start beyond it whose page
            // can, stepping ever further, then narrow the step back down.
            qint64 bad = from;
            qint64 good = kMax;
            bool found = false;
            for (qint64 step = 1; step > 0 && bad <= kMax - step; step *= 2) {
                const qint64 probe = from + step;
                bool probeOk = true;
                firstRowFrom(c, table, probe, probeOk);
                if (probeOk) {
                    good = probe;
                    found = true;
                    break;
                }
                bad = probe;
                if (step > kMax / 2)
                    break;
            }
            if (!found) {
                addLost(lost, from, kMax);
                break;
            }
            while (good - bad > 1) {
                const qint64 mid = bad + (good - bad) / 2;
                bool midOk = true;
                firstRowFrom(c, table, mid, midOk);
                (midOk ? good : bad) = mid;
            }
            addLost(lost, from, good - 1);
            from = good;
            continue;
        }
        if (!first)
            break;
        const qint64 lo = *first;
        const qint64 hi = lo > kMax - (kChunk - 1) ? kMax : lo + kChunk - 1;
        copyRange(c, insert, insertOne, lo, hi, lost);
        if (hi == kMax)
            break;
        from = hi + 1;
    }
    return sqlite3_total_changes64(c.handle()) - before;
}

// The program's own CREATE TABLE statement for a table, placed in the main database.
QString ownCreateSql(const QString& table) {
    QString sql = CreateTableSql(table);
    const QString qualified = QuoteId(table) + QLatin1Char('.') + QuoteId(table);
    return sql.replace(sql.indexOf(qualified), qualified.size(),
                       QStringLiteral("main.") + QuoteId(table));
}

void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw FileError(QStringLiteral("%1 をディスクに書き込めません").arg(shown(path)));
    }
    ::close(fd);
}

} // namespace

const QVector<CheckedTable>& CheckedTables() {
    static const QVector<CheckedTable> t{
        {tables::BumonBetu, QStringLiteral("部門別大分類のテーブル")},
        {tables::Bumon, QStringLiteral("部門別小分類のテーブル")},
        {tables::KamokuBun, QStringLiteral("科目分類別のテーブル")},
        {tables::Kamoku, QStringLiteral("科目別のテーブル")},
        {tables::Kessan, QStringLiteral("決算用のテーブル")},
        {tables::Siwake, QStringLiteral("仕訳のテーブル")},
        {tables::SubName, QStringLiteral("部門のサブ名のテーブル")},
    };
    return t;
}

QString TableFileDescription(const QString& fileName) {
    const QString base = fileName.section(QLatin1Char('.'), 0, 0);
    for (const CheckedTable& t : CheckedTables())
        if (t.table.compare(base, Qt::CaseInsensitive) == 0)
            return t.description;
    return QString();
}

QStringList TableFilesOf(const QString& folder) {
    QStringList out;
    for (const QFileInfo& fi :
         QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (fi.fileName().endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
            out << fi.fileName();
    return out;
}

QString IntegrityFindings(const QString& file) {
    try {
        Conn c(file, true, EncryptionKeyFor(file));
        QVector<QStringList> out;
        QString error;
        if (!c.rows(QStringLiteral("PRAGMA integrity_check(5)"), {}, out, &error))
            return error.isEmpty() ? QStringLiteral("読めません") : error;
        QStringList lines;
        for (const QStringList& r : out)
            lines << r.value(0);
        if (lines == QStringList{QStringLiteral("ok")})
            return QString();
        return lines.mid(0, 3).join(QStringLiteral("、"));
    } catch (const FileError& e) {
        return e.message();
    }
}

QVector<std::pair<QString, QString>> CheckTableFiles(const QString& folder,
                                                     const std::function<void()>& tick) {
    QVector<std::pair<QString, QString>> out;
    for (const CheckedTable& t : CheckedTables()) {
        const QString file = FindPath(folder, t.table + QStringLiteral(".dat"));
        if (!QFileInfo(file).isFile())
            continue;
        if (tick)
            tick();
        out.append({t.table, IntegrityFindings(file)});
    }
    return out;
}

QStringList RepairResult::reportLines() const {
    QStringList out;
    if (nothingRead) {
        out << QStringLiteral("%1：ファイルが開けないため、行を保存できませんでした").arg(table);
        out << QStringLiteral("%1：標準の定義で空のテーブルを作りました。バックアップがあれば、"
                              "リストアで戻してください")
                   .arg(table);
        if (!keptFile.isEmpty())
            out << QStringLiteral("修復前のファイル：%1").arg(shown(keptFile));
        return out;
    }
    out << QStringLiteral("%1：%2行を保存しました").arg(table, QString::number(rowsSaved));
    if (schemaLost)
        out << QStringLiteral("%1：テーブルの定義が読めないため、標準の定義で作り直しました")
                   .arg(table);
    QStringList ranges;
    for (const auto& [lo, hi] : lostRanges) {
        if (hi == std::numeric_limits<qint64>::max())
            ranges << QStringLiteral("%1番以降").arg(lo);
        else if (lo == std::numeric_limits<qint64>::min())
            ranges << QStringLiteral("%1番まで").arg(hi);
        else
            ranges << (lo == hi ? QString::number(lo) : QStringLiteral("%1～%2").arg(lo).arg(hi));
    }
    if (!ranges.isEmpty())
        out << QStringLiteral("%1：読めなかった行番号 %2")
                   .arg(table, ranges.join(QStringLiteral("、")));
    else if (!schemaLost)
        out << QStringLiteral("%1：読めなかった行はありません").arg(table);
    for (const QString& n : notes)
        out << QStringLiteral("%1：%2").arg(table, n);
    if (!keptFile.isEmpty())
        out << QStringLiteral("修復前のファイル：%1").arg(shown(keptFile));
    return out;
}

RepairResult RebuildTableFile(const QString& file, const QString& table, const QString& freshFile) {
    if (QFileInfo::exists(freshFile))
        throw FileError(QStringLiteral("%1 が既にあります").arg(shown(freshFile)));
    RepairResult r;
    r.table = table;
    Conn c(freshFile, false, IsEncryptedFileName(file) ? RegisteredEncryptionKey() : QByteArray());
    c.run(QStringLiteral("PRAGMA page_size=32768"));
    // A statement that stops at an unreadable page is undone as a whole (its rows are copied
    // again in smaller ranges), which needs a journal; the file is new, so it lives in memory.
    c.run(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    c.run(QStringLiteral("PRAGMA synchronous=OFF"));
    QString error;
    if (!c.attachReadOnly(file, QStringLiteral("src"), &error)) {
        // Bytes that can be read but that SQLite cannot open: the first page, which holds the
        // schema and leads to every row, is damaged. The table starts again, empty.
        QFile bytes(file);
        if (!bytes.open(QIODevice::ReadOnly) || !FindTableDef(table))
            throw FileError(QStringLiteral("%1 を開けません（%2）").arg(shown(file), error));
        r.schemaLost = true;
        r.nothingRead = true;
        if (!c.run(ownCreateSql(table), {}, &error) ||
            !c.run(QStringLiteral("PRAGMA integrity_check"), {}, &error))
            throw FileError(QStringLiteral("%1 を作れません（%2）").arg(shown(freshFile), error));
        return r;
    }

    // The file's own schema: its tables (the journal's daily sums are made again from the rows
    // when the books open, together with their triggers), then its indexes.
    QVector<QStringList> schema;
    const bool schemaRead =
        c.rows(QStringLiteral("SELECT type, name, sql FROM src.sqlite_master WHERE sql IS NOT NULL "
                              "AND name NOT LIKE 'sqlite_%' ORDER BY type='index', rowid"),
               {}, schema);
    QStringList copied;
    QStringList indexes;
    bool hasMain = false;
    if (schemaRead) {
        for (const QStringList& o : schema) {
            const QString& type = o.value(0);
            const QString& name = o.value(1);
            if (type == QLatin1String("table")) {
                if (name.compare(QStringLiteral("SiwakeSum"), Qt::CaseInsensitive) == 0)
                    continue;
                if (!c.run(o.value(2), {}, &error)) {
                    r.notes << QStringLiteral("%1 を作れません（%2）").arg(name, error);
                    continue;
                }
                copied << name;
                hasMain = hasMain || name.compare(table, Qt::CaseInsensitive) == 0;
            } else if (type == QLatin1String("index")) {
                indexes << o.value(2);
            }
        }
    }
    if (!hasMain) {
        if (!FindTableDef(table))
            throw FileError(QStringLiteral("%1 のテーブルの定義が読めません").arg(shown(file)));
        r.schemaLost = true;
        c.run(ownCreateSql(table));
        copied << table;
    }
    for (const QString& name : copied) {
        QVector<std::pair<qint64, qint64>> lost;
        const qint64 n = copyRows(c, name, lost);
        if (name.compare(table, Qt::CaseInsensitive) == 0) {
            r.rowsSaved = n;
            r.lostRanges = lost;
        } else if (!lost.isEmpty()) {
            r.notes << QStringLiteral("%1 の一部が読めませんでした").arg(name);
        }
    }
    // The counter of AUTOINCREMENT keys never goes back below what the damaged file had handed
    // out, so that no number of a lost row is given again.
    QVector<QStringList> seq;
    if (c.rows(QStringLiteral("SELECT name, seq FROM src.sqlite_sequence"), {}, seq))
        for (const QStringList& s : seq) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(c.handle(),
                               "UPDATE main.sqlite_sequence SET seq=max(seq, ?2) WHERE name=?1", -1,
                               &st, nullptr);
            const QByteArray name = s.value(0).toUtf8();
            sqlite3_bind_text(st, 1, name.constData(), static_cast<int>(name.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 2, s.value(1).toLongLong());
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
    for (const QString& sql : indexes)
        if (!c.run(sql, {}, &error))
            r.notes << QStringLiteral("索引を作れません（%1）").arg(error);
    c.run(QStringLiteral("DETACH DATABASE src"));
    if (!c.run(QStringLiteral("PRAGMA integrity_check"), {}, &error))
        throw FileError(QStringLiteral("%1 を作れません（%2）").arg(shown(freshFile), error));
    return r;
}

bool RepairAllowed(AppContext& ctx) {
    const Books& b = ctx.books;
    if (b.isReadOnly() && !b.readOnlyForDamageOnly()) {
        ctx.prompter().message(
            QStringLiteral("帳簿は読み取り専用で開かれているため、修復できません（%1ため）")
                .arg(b.readOnlyReason()),
            kCaption);
        return false;
    }
    return true;
}

RepairResult RepairTable(AppContext& ctx, const QString& table) {
    const QString folder = ctx.books.datasetDir();
    const QString file = FindPath(folder, table + QStringLiteral(".dat"));
    if (!QFileInfo(file).isFile())
        throw FileError(QStringLiteral("%1 がありません").arg(shown(file)));
    const QString name = QFileInfo(file).completeBaseName();
    const QString fresh = QDir(folder).filePath(name + QStringLiteral(".repairing"));
    const QString kept = QDir(folder).filePath(
        name + QStringLiteral(".damaged-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    const bool wasDamagedOnly = ctx.books.readOnlyForDamageOnly();

    ctx.books.endSession();
    const auto reopen = [&ctx] {
        try {
            OpenBooks(ctx);
        } catch (const std::exception&) {
            // The next opening says what stops the books.
        }
    };
    RepairResult r;
    QFile::remove(fresh); // left by a repair that was cut off; never in use
    try {
        r = RebuildTableFile(file, name, fresh);
        syncFile(fresh);
    } catch (...) {
        QFile::remove(fresh);
        reopen();
        throw;
    }
    if (QFileInfo::exists(file + QStringLiteral("-journal")))
        QFile::rename(file + QStringLiteral("-journal"), kept + QStringLiteral("-journal"));
    if (!QFile::rename(file, kept)) {
        QFile::remove(fresh);
        reopen();
        throw FileError(
            QStringLiteral("%1 の名前を変更できません。修復していません").arg(shown(file)));
    }
    if (!QFile::rename(fresh, file)) {
        QFile::rename(kept, file);
        QFile::remove(fresh);
        reopen();
        throw FileError(
            QStringLiteral("%1 を置き換えられません。修復していません").arg(shown(file)));
    }
    r.keptFile = kept;
    OpenBooks(ctx);
    if (table.compare(tables::Siwake, Qt::CaseInsensitive) == 0 && !ctx.books.isReadOnly()) {
        Transaction tx(ctx.books.db());
        RebuildJournalSummary(ctx.books);
        tx.commit();
    }
    if (wasDamagedOnly && !ctx.books.isReadOnly())
        ctx.Seti.DataEditable = true;
    for (void (*load)(AppContext&) : {&LoadDepartmentKinds, &LoadDepartments, &LoadAccounts}) {
        try {
            load(ctx);
        } catch (const std::exception&) {
            // Another file that cannot be opened at all leaves its cache empty until repaired.
            if (ctx.books.unreadableFiles().isEmpty())
                throw;
        }
    }
    return r;
}

QStringList CheckTables(AppContext& ctx, QVector<RepairResult>* repairs,
                        const std::function<void()>& tick) {
    QStringList lines;
    for (const auto& [table, findings] : CheckTableFiles(ctx.books.datasetDir(), tick)) {
        if (findings.isEmpty()) {
            lines << table + QStringLiteral("データは正常");
            continue;
        }
        if (ctx.prompter().ask(QStringLiteral("データが不整合ですので修復しますか"), kCaption,
                               Buttons::YesNo) == Answer::Yes &&
            RepairAllowed(ctx)) {
            const RepairResult r = RepairTable(ctx, table);
            if (repairs)
                repairs->append(r);
        }
        lines << table + QStringLiteral("データ修復");
    }
    ctx.prompter().message(QStringLiteral("完了しました"), kCaption);
    return lines;
}

} // namespace sora
