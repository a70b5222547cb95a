#include "maintenance/core/renewal.h"

#include "books/core/books.h"
#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/fileops.h"
#include "books/core/journalsum.h"
#include "books/core/money.h"
#include "books/core/settings.h"
#include "books/core/sqlite_db.h"
#include "books/core/textfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sora {

namespace {

const QString kConfirm = QStringLiteral("確認");
const QString kRunConfirm = QStringLiteral("実行確認");
const QString kRenewConfirm = QStringLiteral("更新確認");

const QString kFiscalSet = QStringLiteral("会計セット");
const QString kKeyPeriod = QStringLiteral("会期");
const QString kKeyUpdatable = QStringLiteral("更新");
const QString kKeyOpening = QStringLiteral("期首金額更新");
const QString kNo = QStringLiteral("不可");

// A data set being made lies in "dat/" + this prefix + its name until it is complete.
const QString kStagingPrefix = QStringLiteral(".new-");
// A cancelled data set lies here between its move out of place and its move to the backups.
const QString kCancelPrefix = QStringLiteral(".cancel-");

RenewalFault& faultHook() {
    static RenewalFault hook;
    return hook;
}

void stepDone(const QString& step) {
    if (faultHook())
        faultHook()(step);
}

void report(const RenewalProgress& progress, int percent, const QString& what) {
    if (progress)
        progress(percent, what);
}

QString pageDate(int d) {
    return DateText(d, QStringLiteral("年月日"));
}

// ---- settings lines -----------------------------------------------------------------------

bool headerName(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Sets key in [section] of the lines as the INI writer does: the key's line is replaced, or a
// new line goes right after the last non-empty line of the section, or the section is appended.
void setKey(QStringList& lines, const QString& section, const QString& key, const QString& value) {
    const QString entry = key + QLatin1Char('=') + value;
    int head = -1;
    for (int i = 0; i < lines.size() && head < 0; ++i) {
        QString name;
        if (headerName(lines.at(i), &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            head = i;
    }
    if (head < 0) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        return;
    }
    int lastContent = head;
    for (int i = head + 1; i < lines.size(); ++i) {
        QString name;
        if (headerName(lines.at(i), &name))
            break;
        const int eq = lines.at(i).indexOf(QLatin1Char('='));
        if (eq >= 0 && lines.at(i).left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            return;
        }
        if (!lines.at(i).trimmed().isEmpty())
            lastContent = i;
    }
    lines.insert(lastContent + 1, entry);
}

// The settings of the renewed books: period n closed, period n+1 appended and made current.
QStringList renewedSettings(const QStringList& old, const RenewalPlan& plan) {
    QStringList lines = old;
    const QString oldSection = QString::number(plan.oldPeriod);
    setKey(lines, oldSection, kKeyUpdatable, kNo);
    setKey(lines, oldSection, kKeyOpening, kNo);
    lines << QString() << QStringLiteral("[%1]").arg(plan.newPeriod)
          << QStringLiteral("開始年月日=%1").arg(plan.newStart)
          << QStringLiteral("終了年月日=%1").arg(plan.newEnd)
          << QStringLiteral("年度=%1").arg(plan.newFiscalYear)
          << QStringLiteral("データ=") + plan.newName << QStringLiteral("更新=可")
          << QStringLiteral("期首金額更新=不可")
          << QStringLiteral("貸借統一=%1").arg(plan.unified ? 1 : 0);
    setKey(lines, kFiscalSet, kKeyPeriod, QString::number(plan.newPeriod));
    return lines;
}

// The settings after the cancel of period n: its section removed (the header line and the lines
// after it up to the next line holding "["), 会期 back to n-1.
QStringList cancelledSettings(const QStringList& old, int period) {
    QStringList lines;
    const QString header = QStringLiteral("[%1]").arg(period);
    bool inSection = false;
    for (const QString& line : old) {
        if (line.trimmed() == header) {
            inSection = true;
            continue;
        }
        if (inSection && line.contains(QLatin1Char('[')))
            inSection = false;
        if (!inSection)
            lines << line;
    }
    setKey(lines, kFiscalSet, kKeyPeriod, QString::number(period - 1));
    return lines;
}

QByteArray readBytes(const QString& path, bool* exists) {
    QFile f(path);
    *exists = f.exists();
    if (!*exists)
        return QByteArray();
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1 を読めません: %2").arg(path, f.errorString()));
    return f.readAll();
}

// ---- files ----------------------------------------------------------------------------------

QFileInfoList folderFiles(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Copies the files directly in `from` into `to` (which exists), in pieces, reporting the share
// of bytes copied between the two percentages.
void copyDataSet(const QString& from, const QString& to, const RenewalProgress& progress,
                 int firstPercent, int lastPercent) {
    const QFileInfoList files = folderFiles(from);
    qint64 total = 0;
    for (const QFileInfo& fi : files)
        total += fi.size();
    qint64 done = 0;
    int shown = -1;
    constexpr qint64 kPiece = 8 * 1024 * 1024;
    for (const QFileInfo& fi : files) {
        QFile in(fi.filePath());
        QFile out(QDir(to).filePath(fi.fileName()));
        if (!in.open(QIODevice::ReadOnly))
            throw FileError(
                QStringLiteral("%1 を読めません: %2").arg(in.fileName(), in.errorString()));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FileError(
                QStringLiteral("%1 を作成できません: %2").arg(out.fileName(), out.errorString()));
        while (!in.atEnd()) {
            const QByteArray piece = in.read(kPiece);
            if (piece.isEmpty() && in.error() != QFileDevice::NoError)
                throw FileError(
                    QStringLiteral("%1 を読めません: %2").arg(in.fileName(), in.errorString()));
            if (out.write(piece) != piece.size())
                throw FileError(QStringLiteral("%1 に書き込めません: %2")
                                    .arg(out.fileName(), out.errorString()));
            done += piece.size();
            const int percent =
                total > 0
                    ? firstPercent + static_cast<int>((lastPercent - firstPercent) * done / total)
                    : lastPercent;
            if (percent != shown) {
                shown = percent;
                report(progress, percent, QStringLiteral("データをコピーしています"));
            }
        }
        if (!out.flush())
            throw FileError(
                QStringLiteral("%1 に書き込めません: %2").arg(out.fileName(), out.errorString()));
    }
}

// Writes a file's or folder's data through to the disk.
void syncPath(const QString& path) {
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(QStringLiteral("%1 を開けません").arg(path));
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw FileError(QStringLiteral("%1 をディスクに書き込めません").arg(path));
#else
    (void)path;
#endif
}

// SQLite's integrity check of every table file of a data set folder (and of its main file).
void checkDataSet(const QString& folder) {
    QStringList names;
    for (const QString& t : DataSetTables())
        names << t + QStringLiteral(".dat");
    names << tables::Kessan + QStringLiteral(".dat") << QStringLiteral("Books.db");
    for (const QString& name : names) {
        const QString file = FindPath(folder, name);
        if (!QFileInfo::exists(file)) {
            if (name.startsWith(tables::Kessan) || name == QLatin1String("Books.db"))
                continue;
            throw FileError(QStringLiteral("%1 がありません").arg(QDir::toNativeSeparators(file)));
        }
        Database db;
        QStringList findings;
        try {
            db.open(file, true);
            for (const Row& r : db.query(QStringLiteral("PRAGMA integrity_check")))
                findings << r.values.value(0).toString();
        } catch (const DbError& e) {
            findings = QStringList{e.message()};
        }
        if (findings != QStringList{QStringLiteral("ok")})
            throw FileError(
                DamagedFileMessage(file, findings.mid(0, 3).join(QStringLiteral("、"))));
    }
}

// ---- the renewed copy -----------------------------------------------------------------------

// The period's debit and credit totals by account and department kind, from the journal's
// daily sums of live rows (a row without a known department counts as kind 1).
QVector<PeriodMovement> periodMovements(Database& db, int start, int end) {
    QVector<PeriodMovement> out;
    Statement st = db.prepare(
        QStringLiteral("SELECT s.Side, s.Kamokuid, b.BumonBetu, SUM(s.Kari_KingakuC), "
                       "SUM(s.Kasi_KingakuC) FROM %1.%2 AS s LEFT JOIN BumonTable AS b ON "
                       "b.Bumonid=s.Bumonid WHERE s.Hizuke>=?1 AND s.Hizuke<=?2 "
                       "GROUP BY s.Side, s.Kamokuid, b.BumonBetu")
            .arg(QuoteId(tables::Siwake), QuoteId(kJournalSumTable)));
    st.bind(1, start).bind(2, end);
    try {
        while (st.step()) {
            PeriodMovement m;
            m.account = st.intValue(1);
            m.kind = st.intValue(2, 1);
            if (st.intValue(0) == 0)
                m.debit = st.int64(3);
            else
                m.credit = st.int64(4);
            out.push_back(m);
        }
    } catch (const DbError& e) {
        if (e.message().contains(QStringLiteral("integer overflow"), Qt::CaseInsensitive))
            throw MoneyOverflow();
        throw;
    }
    return out;
}

void writeOpenings(Database& db, const QVector<NewOpening>& openings) {
    QString sets;
    for (int k = 1; k <= 10; ++k)
        sets += QStringLiteral("%1KisyuKingaku_%2=?%2").arg(k == 1 ? "" : ", ").arg(k);
    Statement st = db.prepare(
        QStringLiteral("UPDATE KamokuTable SET %1 WHERE Kamokuid=?11 AND PASSWORDCHK=0").arg(sets));
    for (const NewOpening& o : openings) {
        st.reset();
        for (int k = 0; k < 10; ++k)
            st.bind(k + 1, o.amounts[static_cast<size_t>(k)]);
        st.bind(11, o.account);
        st.step();
    }
}

// Removes the journal rows dated before the new period (trashed ones included) from the copy.
// The few rows that stay are set aside, the journal is emptied with one statement (which, without
// a condition and with the sums' triggers paused, frees its pages at once instead of deleting a
// year of rows one by one and index by index), and the rows that stay come back with their ids.
// The daily sums are then made again from the rows that stayed.
void removeOldRows(Books& books, int newStart) {
    Database& db = books.db();
    Transaction tx(db);
    JournalSummaryPause pause(books);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.RenewalKeep"));
    db.exec(QStringLiteral("CREATE TEMP TABLE RenewalKeep AS SELECT * FROM SiwakeTable "
                           "WHERE (Hizuke<?1 AND PASSWORDCHK=0) IS NOT 1"),
            {newStart});
    db.exec(QStringLiteral("DELETE FROM SiwakeTable"));
    db.exec(QStringLiteral("INSERT INTO SiwakeTable SELECT * FROM temp.RenewalKeep"));
    db.exec(QStringLiteral("DROP TABLE temp.RenewalKeep"));
    pause.finish();
    // Columns of old layouts the chart may still hold.
    const QString base = QStringLiteral("KisyuKingaku");
    for (int n = 1; n <= 10; ++n)
        books.DropColumn(tables::Kamoku, base + QString::number(n));
    books.DropColumn(tables::Kamoku, base);
    tx.commit();
}

// Builds the renewed data set in `staging` (a copy of the current one).
void buildRenewedCopy(AppContext& ctx, const RenewalPlan& plan, const QString& staging,
                      const RenewalProgress& progress) {
    Books staged;
    staged.startSession(staging, ctx.dicDir());
    Database& db = staged.db();
    // The copy is thrown away on any failure, so its files need no rollback journal; they are
    // written through to the disk before the copy is checked and put in place.
    QStringList schemas{QStringLiteral("main")};
    for (const QString& t : DataSetTables())
        if (db.isAttached(t))
            schemas << t;
    if (db.isAttached(tables::Kessan))
        schemas << tables::Kessan;
    for (const QString& s : schemas) {
        db.exec(QStringLiteral("PRAGMA %1.journal_mode=OFF").arg(QuoteId(s)));
        db.exec(QStringLiteral("PRAGMA %1.synchronous=OFF").arg(QuoteId(s)));
    }
    for (const QString& t : {tables::Kamoku, tables::Siwake, tables::Bumon})
        if (!db.isAttached(t))
            throw FileError(QStringLiteral("%1 がありません").arg(staged.tableFile(t)));
    {
        Transaction tx(db);
        EnsureJournalSummary(staged);
        tx.commit();
    }

    report(progress, 50, QStringLiteral("期首金額を計算しています"));
    const KaikiType& old = ctx.Periods.at(plan.oldPeriod - 1);
    const QVector<PeriodMovement> moves = periodMovements(db, old.Start, old.End);
    const QVector<NewOpening> openings =
        CarriedForwardOpenings(ctx.cache.accounts, moves, plan.unified);
    {
        Transaction tx(db);
        writeOpenings(db, openings);
        tx.commit();
    }
    stepDone(QStringLiteral("carry-forward"));

    report(progress, 60, QStringLiteral("前期の仕訳を削除しています"));
    removeOldRows(staged, plan.newStart);
    // The emptied pages go, so that the new data set is as small as what it holds.
    db.exec(QStringLiteral("VACUUM %1").arg(QuoteId(tables::Siwake)));
    stepDone(QStringLiteral("remove-old"));
    staged.endSession();
}

void reloadCaches(AppContext& ctx) {
    LoadDepartmentKinds(ctx);
    LoadDepartments(ctx);
    LoadAccounts(ctx);
}

// Opens the books of the period ctx.Seti names, as the start-up does.
void openCurrentBooks(AppContext& ctx) {
    OpenBooks(ctx);
    ctx.Seti.DataEditable = !ctx.books.isReadOnly();
    ctx.Seti.LatestPeriod = true;
    reloadCaches(ctx);
}

// Undoes a renewal or a cancel that failed after the books were closed: the settings file gets
// its old bytes back, the folder moves are reversed, and the books that were open are opened
// again. Errors of the undo are kept behind the error that caused it.
struct Undo {
    AppContext& ctx;
    Seti_r seti;
    QVector<KaikiType> periods;
    QString settingsFile;
    QByteArray settingsBytes;
    bool settingsExisted = false;
    bool settingsWritten = false;
    bool booksClosed = false;
    // Folder moves done, undone in reverse order.
    QVector<QPair<QString, QString>> moves;

    explicit Undo(AppContext& c) : ctx(c), seti(c.Seti), periods(c.Periods) {
        settingsFile = ctx.path(files::KankyoSet);
        settingsBytes = readBytes(settingsFile, &settingsExisted);
    }

    void move(const QString& from, const QString& to) {
        if (!QDir().rename(from, to))
            throw FileError(QStringLiteral("フォルダ %1 を %2 に移せません")
                                .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
        moves.push_back({from, to});
    }

    void writeSettings(const QStringList& lines) {
        WriteTextLines(settingsFile, lines); // a failed safe write leaves the old bytes
        settingsWritten = true;
    }

    // Returns false when the settings file could not get its old bytes back: it then names the
    // new state, so the folders stay where they are and the books of that state are opened.
    bool run() noexcept {
        try {
            ctx.books.endSession();
        } catch (...) {
        }
        if (settingsWritten && settingsExisted) {
            try {
                WriteFileSafely(settingsFile, settingsBytes);
            } catch (...) {
                try {
                    LoadSettings(ctx);
                    openCurrentBooks(ctx);
                } catch (...) {
                }
                return false;
            }
        }
        for (auto it = moves.crbegin(); it != moves.crend(); ++it)
            QDir().rename(it->second, it->first);
        ctx.Seti = seti;
        ctx.Periods = periods;
        if (booksClosed) {
            try {
                openCurrentBooks(ctx);
                ctx.Seti.DataEditable = seti.DataEditable;
                ctx.Seti.LatestPeriod = seti.LatestPeriod;
            } catch (...) {
            }
        } else {
            try {
                reloadCaches(ctx);
            } catch (...) {
            }
        }
        return true;
    }
};

// The stamped folder below "DataBak/<name>" that receives a cancelled data set, as the initial
// set-up keeps a replaced one.
QString backupFolderFor(const AppContext& ctx, const QString& name) {
    const QString root =
        QDir(ctx.appDir()).filePath(files::DataBakFolder + QLatin1Char('/') + name);
    const QDateTime now = QDateTime::currentDateTime();
    QString stamped = QDir(root).filePath(now.toString(QStringLiteral("yyyyMMddHHmm")));
    if (QFileInfo::exists(stamped))
        stamped = QDir(root).filePath(now.toString(QStringLiteral("yyyyMMddHHmmss")));
    for (int n = 2; QFileInfo::exists(stamped); ++n)
        stamped = QDir(root).filePath(now.toString(QStringLiteral("yyyyMMddHHmmss")) +
                                      QStringLiteral("_%1").arg(n));
    return stamped;
}

} // namespace

void SetRenewalFault(RenewalFault fault) {
    faultHook() = std::move(fault);
}

QString ProposedRenewalName(const QString& dataSetName, const QDate& today) {
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(dataSetName).hasMatch())
        return QString();
    const int year = dataSetName.toInt();
    if (year > 2000 && year < today.year() + 2)
        return QString::number(year + 1);
    return QString();
}

QString RenewalMemoText(const Seti_r& seti) {
    const QString crlf = QStringLiteral("\r\n");
    const int nextEnd = MonthsAheadEnd(seti.NextPeriodStart, 12);
    return QStringLiteral("年次更新") + crlf + QStringLiteral("現在の会計期間") + crlf +
           QStringLiteral(" ") + pageDate(seti.PeriodStart) + QStringLiteral("～") +
           pageDate(seti.PeriodEnd) + crlf + crlf +
           QStringLiteral("※実行ボタンをクリックすると、下の期間に更新されます") + crlf + crlf +
           QStringLiteral("更新後の会計期間") + crlf + QStringLiteral(" ") +
           pageDate(seti.NextPeriodStart) + QStringLiteral("～") + pageDate(nextEnd) + crlf + crlf;
}

bool RenewalCancelOffered(const Seti_r& seti, const QDate& today) {
    const int t = IntFromDate(today);
    return t < seti.PeriodEnd && MonthsBetween(seti.PeriodStart, t) < 3;
}

QVector<NewOpening> CarriedForwardOpenings(const QVector<Kamokudata_Type>& accounts,
                                           const QVector<PeriodMovement>& movements, bool unified) {
    QVector<KindAmounts> w(accounts.size());
    QHash<int, int> firstIndex;
    for (int i = 0; i < accounts.size(); ++i) {
        w[i] = accounts.at(i).KisyuKingaku;
        if (!firstIndex.contains(accounts.at(i).Kamokuid))
            firstIndex.insert(accounts.at(i).Kamokuid, i);
    }
    for (const PeriodMovement& m : movements) {
        const auto found = firstIndex.constFind(m.account);
        if (found == firstIndex.cend())
            continue;
        const Kamokudata_Type& a = accounts.at(*found);
        if (a.KamokuBun >= 10)
            continue; // only the balance-sheet categories are carried forward
        const int kind = unified || m.kind < 1 || m.kind > 10 ? 1 : m.kind;
        qint64& v = w[*found][static_cast<size_t>(kind - 1)];
        v = a.Taisyaku ? SubMoney(AddMoney(v, m.debit), m.credit)
                       : SubMoney(AddMoney(v, m.credit), m.debit);
    }

    KindAmounts assets{}, liabilities{}, net{}, carried{};
    bool hasNet = false, hasCarried = false;
    QVector<NewOpening> out;
    QVector<int> netAt, carriedAt;
    for (int i = 0; i < accounts.size(); ++i) {
        const int cat = accounts.at(i).KamokuBun;
        for (size_t k = 0; k < 10; ++k) {
            if (cat >= 1 && cat <= 5)
                assets[k] = AddMoney(assets[k], w[i][k]);
            else if (cat >= 6 && cat <= 8)
                liabilities[k] = AddMoney(liabilities[k], w[i][k]);
            else if (cat == 9)
                net[k] = AddMoney(net[k], w[i][k]);
            else if (cat == 18)
                carried[k] = AddMoney(carried[k], w[i][k]);
        }
        if (cat >= 1 && cat <= 10)
            out.push_back({accounts.at(i).Kamokuid, w[i]});
        if (cat == 9) {
            hasNet = true;
            netAt << static_cast<int>(out.size()) - 1;
        } else if (cat == 18) {
            hasCarried = true;
            out.push_back({accounts.at(i).Kamokuid, w[i]});
            carriedAt << static_cast<int>(out.size()) - 1;
        }
    }
    // assets − (net property + liabilities), by kind
    KindAmounts surplus{};
    for (size_t k = 0; k < 10; ++k)
        surplus[k] = SubMoney(assets[k], AddMoney(net[k], liabilities[k]));
    if (hasNet) {
        KindAmounts v{};
        for (size_t k = 0; k < 10; ++k)
            v[k] = AddMoney(net[k], surplus[k]);
        for (int at : netAt)
            out[at].amounts = v;
    }
    if (hasCarried) {
        KindAmounts v{};
        for (size_t k = 0; k < 10; ++k)
            v[k] = AddMoney(carried[k], surplus[k]);
        for (int at : carriedAt)
            out[at].amounts = v;
    }
    return out;
}

std::optional<RenewalPlan> PrepareRenewal(AppContext& ctx, const QString& newNameIn,
                                          const QDate& today) {
    Prompter& prompter = ctx.prompter();
    const Seti_r& s = ctx.Seti;
    const QString newName = newNameIn.trimmed();
    const int n = s.CurrentPeriod;
    if (ctx.books.isReadOnly()) {
        prompter.message(QStringLiteral("帳簿が読み取り専用で開かれているため、年次更新できません"),
                         kConfirm);
        return std::nullopt;
    }
    if (!s.DataEditable || n < 1 || n != ctx.Periods.size()) {
        prompter.message(QStringLiteral("最新の会期ではないため、年次更新できません"), kConfirm);
        return std::nullopt;
    }
    if (n >= kMaxPeriods) {
        prompter.message(QStringLiteral("会期の数が上限（%1）に達しているため、年次更新できません")
                             .arg(kMaxPeriods),
                         kConfirm);
        return std::nullopt;
    }

    // 1. the opening balances of every department kind must balance
    LoadAccounts(ctx);
    for (int k = 1; k <= 10; ++k) {
        if (ctx.cache.OpeningDifference[static_cast<size_t>(k)] != 0) {
            prompter.message(QStringLiteral("期首金額のバランスが取れていません"), kConfirm);
            return std::nullopt;
        }
    }
    // 2. a name
    if (newName.isEmpty()) {
        prompter.ask(QStringLiteral("データパス名を入力してください"), kConfirm, Buttons::YesNo);
        return std::nullopt;
    }
    if (!IsSafeDataSetName(newName) || newName.startsWith(QLatin1Char('.'))) {
        prompter.message(QStringLiteral("データパス名「%1」はフォルダ名に使えません").arg(newName),
                         kConfirm);
        return std::nullopt;
    }
    // 3. not one that is there (a folder, or the data name of a period)
    bool taken = QFileInfo::exists(FindPath(ctx.path(files::DatFolder), newName));
    for (const KaikiType& p : ctx.Periods)
        taken = taken || p.DataSetName.compare(newName, Qt::CaseInsensitive) == 0;
    if (taken) {
        prompter.message(QStringLiteral("同じデータパス名があります。"), kConfirm);
        return std::nullopt;
    }
    // 4. the question
    if (prompter.ask(QStringLiteral("年次更新を実行しますか"), kRunConfirm, Buttons::YesNo) !=
        Answer::Yes)
        return std::nullopt;
    // 5. before the period's first anniversary
    if (IntFromDate(today) < NextYearSameDay(s.PeriodStart) &&
        prompter.ask(QStringLiteral("期間途中ですが年次更新してもいいですか"), kRenewConfirm,
                     Buttons::YesNo) != Answer::Yes)
        return std::nullopt;

    RenewalPlan plan;
    plan.newName = newName;
    plan.oldPeriod = n;
    plan.newPeriod = n + 1;
    plan.newStart = AddDays(s.PeriodEnd, 1);
    plan.newEnd = MonthsAheadEnd(plan.newStart, 12);
    plan.newFiscalYear = s.FiscalYear + 1;
    plan.unified = ctx.Periods.at(n - 1).UnifiedBalanceSheet;
    return plan;
}

void CarryOutRenewal(AppContext& ctx, const RenewalPlan& plan, const RenewalProgress& progress) {
    const QString dat = ctx.path(files::DatFolder);
    const QString source = ctx.datasetDir();
    const QString staging = QDir(dat).filePath(kStagingPrefix + plan.newName);
    const QString target = QDir(dat).filePath(plan.newName);
    Undo undo(ctx);
    try {
        // 1. the copy, in a hidden folder beside its place (one left by an interruption goes)
        report(progress, 0, QStringLiteral("データをコピーしています"));
        if (!DeleteFiles(staging))
            throw FileError(QStringLiteral("作りかけのデータのフォルダを消せません: %1")
                                .arg(QDir::toNativeSeparators(staging)));
        ForceFolder(staging);
        copyDataSet(source, staging, progress, 0, 45);
        stepDone(QStringLiteral("copy"));

        // 2, 3. the opening balances carried forward, the old period's rows removed
        buildRenewedCopy(ctx, plan, staging, progress);

        // 4. written through and checked
        report(progress, 85, QStringLiteral("データを検査しています"));
        for (const QFileInfo& fi : folderFiles(staging))
            syncPath(fi.filePath());
        syncPath(staging);
        checkDataSet(staging);
        stepDone(QStringLiteral("check"));

        // 5. into place
        report(progress, 92, QStringLiteral("新しい会期を登録しています"));
        ctx.books.endSession();
        undo.booksClosed = true;
        undo.move(staging, target);
        syncPath(dat);
        stepDone(QStringLiteral("place"));

        // 6. the settings, last
        const QStringList old = ReadTextLines(undo.settingsFile);
        undo.writeSettings(renewedSettings(old, plan));
        stepDone(QStringLiteral("settings"));

        // 7. the new period's books
        LoadSettings(ctx);
        openCurrentBooks(ctx);
        stepDone(QStringLiteral("reopen"));
        report(progress, 100, QStringLiteral("完了しました"));
    } catch (...) {
        if (undo.run())
            DeleteFiles(staging);
        throw;
    }
}

QString RenewalDoneMessage(const RenewalPlan& plan) {
    return QStringLiteral("開始年月日 %1(会期%2)に更新が完了しました")
        .arg(pageDate(plan.newStart))
        .arg(plan.newPeriod);
}

bool RenewFiscalYear(AppContext& ctx, const QString& newName, const QDate& today,
                     const RenewalProgress& progress) {
    const std::optional<RenewalPlan> plan = PrepareRenewal(ctx, newName, today);
    if (!plan)
        return false;
    CarryOutRenewal(ctx, *plan, progress);
    ctx.prompter().message(RenewalDoneMessage(*plan), kRenewConfirm);
    return true;
}

bool CancelRenewal(AppContext& ctx, const QDate& today, QString* movedTo) {
    Prompter& prompter = ctx.prompter();
    const Seti_r& s = ctx.Seti;
    const int n = s.CurrentPeriod;
    if (!RenewalCancelOffered(s, today)) {
        prompter.message(QStringLiteral("年次更新の取り消しは、会期の初めの２か月の間だけできます"),
                         kConfirm);
        return false;
    }
    if (n < 2 || n != ctx.Periods.size() || !s.DataEditable) {
        prompter.message(QStringLiteral("取り消せる年次更新がありません"), kConfirm);
        return false;
    }
    const KaikiType& previous = ctx.Periods.at(n - 2);
    const QString dat = ctx.path(files::DatFolder);
    const QString current = ctx.datasetDir();
    const QString previousDir = FindPath(dat, previous.DataSetName);
    if (previous.DataSetName.isEmpty() || s.DataSetName.isEmpty() ||
        !QFileInfo(previousDir).isDir() ||
        QFileInfo(previousDir).canonicalFilePath() == QFileInfo(current).canonicalFilePath()) {
        prompter.message(
            QStringLiteral("前の会期のデータ「%1」がないため、年次更新を取り消せません")
                .arg(previous.DataSetName),
            kConfirm);
        return false;
    }
    const Answer a = prompter.askWithDefault(
        QStringLiteral("年次更新を取り消して、会期%1（%2～%3）に戻しますか\r\n"
                       "会期%4のデータ「%5」はDataBakフォルダに移します")
            .arg(n - 1)
            .arg(pageDate(previous.Start), pageDate(previous.End))
            .arg(n)
            .arg(s.DataSetName),
        kConfirm, Buttons::YesNo, Answer::No);
    if (a != Answer::Yes)
        return false;

    const QString name = s.DataSetName;
    const QString parked = QDir(dat).filePath(kCancelPrefix + name);
    Undo undo(ctx);
    QString backup;
    try {
        ctx.books.endSession();
        undo.booksClosed = true;
        if (!DeleteFiles(parked))
            throw FileError(QStringLiteral("フォルダ %1 を消せません").arg(parked));
        undo.move(current, parked);
        stepDone(QStringLiteral("place"));

        const QStringList old = ReadTextLines(undo.settingsFile);
        undo.writeSettings(cancelledSettings(old, n));
        stepDone(QStringLiteral("settings"));

        LoadSettings(ctx);
        openCurrentBooks(ctx);
        stepDone(QStringLiteral("reopen"));
    } catch (...) {
        undo.run();
        throw;
    }
    // The cancel is complete; the cancelled data set is kept among the backups.
    backup = backupFolderFor(ctx, name);
    const QString backupData = QDir(backup).filePath(files::DatFolder);
    try {
        ForceFolder(backup);
    } catch (const FileError&) {
    }
    if (!QDir().rename(parked, backupData))
        backup.clear();
    prompter.message(
        QStringLiteral("年度更新キャンセルが完了しました\r\nソラマメ会計を終了します\r\n"
                       "終了後にソラマメ会計を起動してください。"),
        kConfirm);
    const QString kept = backup.isEmpty() ? parked : backupData;
    prompter.message(QStringLiteral("取り消した会期のデータは次のフォルダに移しました\r\n%1")
                         .arg(QDir::toNativeSeparators(kept)),
                     QStringLiteral("完了確認"));
    if (movedTo)
        *movedTo = kept;
    return true;
}

} // namespace sora
