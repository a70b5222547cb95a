/*
 * Reads and writes the settings files: the INI-style environment file with a current period and
 * period sections "[1]", "[2]" … holding dates and data-set folder names, and the backup options
 * file. LoadSettings parses and checks the current period, lets normalise add missing keys and
 * delete some files in the period folders, then parses and checks again before copying the values
 * into ctx.Periods and ctx.Seti. ConvertOldSettings builds the environment file from the rows of
 * an older table file, read through an attached SQLite database. OldSettingsConvertible decides
 * beforehand whether that table file can be read. WriteInitialSettings writes a new file with one
 * period, and WriteOrgNames rewrites only the organisation names.
 */
#include "books/core/settings.h"

#include "books/core/context.h"
#include "books/core/csv.h"
#include "books/core/dates.h"
#include "books/core/fileops.h"
#include "books/core/ini.h"
#include "books/core/sqlite_db.h"
#include "books/core/textfile.h"
#include "books/core/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace sora {

namespace {

const QString kSimpleEdit = QStringLiteral("簡易編集");
const QString kFiscalSet = QStringLiteral("会計セット");
const QString kDataVersionSection = QStringLiteral("データバージョン");
const QString kOrgSection = QStringLiteral("団体名");
const QString kBackupSection = QStringLiteral("BackUp設定");

const QString kKeySetting = QStringLiteral("設定");
const QString kKeyPeriod = QStringLiteral("会期");
const QString kKeyStart = QStringLiteral("開始年月日");
const QString kKeyEnd = QStringLiteral("終了年月日");
const QString kKeyYear = QStringLiteral("年度");
const QString kKeyData = QStringLiteral("データ");
const QString kKeyUpdatable = QStringLiteral("更新");
const QString kKeyUnified = QStringLiteral("貸借統一");
const QString kKeyOpening = QStringLiteral("期首金額更新");
const QString kKeyOrg1 = QStringLiteral("OrgName1");
const QString kKeyOrg2 = QStringLiteral("OrgName2");

const QString kYes = QStringLiteral("可");
const QString kNo = QStringLiteral("不可");
const QString kDo = QStringLiteral("する");
const QString kDoNot = QStringLiteral("しない");

// NumberFromText of a settings value as an int; a value that is no number, or too large for one,
// is an error of the named file.
int numberIn(const QString& fileName, const QString& text) {
    qint64 v = 0;
    try {
        v = NumberFromText(text);
    } catch (const ConversionError& e) {
        throw FileError(QStringLiteral("%1: %2").arg(fileName, e.message()));
    }
    // NumberFromText yields a qint64, so values outside the int range are refused here instead of
    // being cut down.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw FileError(QStringLiteral("%1: 数値 %2 が大きすぎます").arg(fileName, text));
    return static_cast<int>(v);
}

// Whether the file has a section header "[name]" (blanks around it and case ignored, as the INI
// reader matches sections).
bool hasSection(const QStringList& lines, const QString& name) {
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) &&
            t.mid(1, t.size() - 2).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// C0 controls and DEL are refused. Each value is written as one line, so a line break would split
// it and change the file's structure.
bool hasControlChars(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// An empty name passes here; callers that need a name check for emptiness themselves.
void checkDataSetName(const QString& name, const QString& fileName, int period) {
    if (!name.isEmpty() && !IsSafeDataSetName(name))
        throw FileError(QStringLiteral("%1 の会期 %2 のデータ名「%3」はフォルダ名として使えません")
                            .arg(fileName)
                            .arg(period)
                            .arg(name));
}

void normalise(AppContext& ctx, const QString& file, int currentPeriod) {
    // These lines only tell which period sections exist; ReadIni reads the file again for each
    // key.
    const QStringList lines = ReadTextLines(file);
    const int last = std::min(currentPeriod, kMaxPeriods);
    // Missing keys of every period are added with one replacement of the file, so a failed write
    // leaves the file as it was rather than with some of them.
    QList<IniEntry> missing;
    for (int n = 1; n <= last; ++n) {
        const QString section = QString::number(n);
        // A missing section is not created here: it would become a period without dates.
        if (!hasSection(lines, section))
            continue;
        if (ReadIni(file, section, kKeyUnified).isEmpty())
            missing.append({section, kKeyUnified, QStringLiteral("0")});
        if (ReadIni(file, section, kKeyOpening).isEmpty())
            missing.append({section, kKeyOpening, currentPeriod == 1 ? kYes : kNo});
    }
    WriteIniEntries(file, missing);
    for (int n = 1; n <= last; ++n) {
        const QString section = QString::number(n);
        if (!hasSection(lines, section))
            continue;
        const QString name = ReadIni(file, section, kKeyData);
        if (name.isEmpty() || !IsSafeDataSetName(name))
            continue; // an unsafe name never becomes a path; LoadSettings refuses it
        const QString folder = FindPath(ctx.path(files::DatFolder), name);
        // Files are deleted only in a folder that exists and holds set.ini. The patterns name
        // set.*, Kakunin.*, 内容.* and Yosan.* in that folder.
        if (!QFileInfo(folder).isDir() || !PathExists(folder, QStringLiteral("set.ini")))
            continue;
        for (const char16_t* pattern : {u"set.*", u"Kakunin.*", u"内容.*", u"Yosan.*"})
            DeleteFiles(QDir(folder).filePath(QString::fromUtf16(pattern)));
    }
}

} // namespace

namespace {

struct ParsedPeriods {
    int current = 1;
    QVector<KaikiType> periods;
};

// The current period and the period sections of the file's lines, read by line positions.
ParsedPeriods parsePeriods(const QStringList& lines, int current, const QString& name) {
    ParsedPeriods out;
    // The header is matched exactly, with no trimming and case kept, unlike ReadIni. The line
    // after each match replaces current, so the last header wins, and a 0 there becomes 1.
    const QString fiscalHeader = QLatin1Char('[') + kFiscalSet + QLatin1Char(']');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i) != fiscalHeader)
            continue;
        current = numberIn(name, i + 1 < lines.size() ? lines.at(i + 1) : QString());
        if (current == 0)
            current = 1;
    }
    out.current = current;

    // CsvIndexOf gives the key's 1-based position in this list, or 0 when it is absent, which
    // drives the switch below: "データ=x" gives 4.
    static const QString keyList =
        QStringList{kKeyStart, kKeyEnd, kKeyYear, kKeyData, kKeyUpdatable, kKeyUnified, kKeyOpening}
            .join(QLatin1Char(','));
    // Periods are read as 1, 2, 3 …, and the first missing number ends the list: with [1], [2] and
    // [4], only two periods are read.
    for (int n = 1; n <= kMaxPeriods; ++n) {
        const QString header = QStringLiteral("[%1]").arg(n);
        int head = -1;
        for (int i = 0; i < lines.size() && head < 0; ++i)
            if (lines.at(i).compare(header, Qt::CaseInsensitive) == 0)
                head = i;
        if (head < 0)
            break;
        KaikiType p;
        for (int i = head + 1; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            const int eq = line.indexOf(QLatin1Char('='));
            const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
            const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
            const int k = key.isEmpty() ? 0 : CsvIndexOf(key, keyList);
            // A line without "=" or with an unknown key ends the period. A blank line or the next
            // section header therefore closes it.
            if (k == 0)
                break;
            switch (k) {
            case 1:
                p.Start = numberIn(name, value);
                break;
            case 2:
                p.End = numberIn(name, value);
                break;
            case 3:
                p.FiscalYear = numberIn(name, value);
                break;
            case 4:
                p.DataSetName = value;
                break;
            case 5:
                // Only the exact value "可" counts as true; anything else, "不可" included, is false.
                p.Updatable = value == kYes;
                break;
            case 6:
                p.UnifiedBalanceSheet = numberIn(name, value) == 1;
                break;
            case 7:
                p.OpeningEditable = value == kYes;
                break;
            }
        }
        // Every period's name is checked, not only the current one's, so an unsafe name anywhere
        // refuses the whole file.
        checkDataSetName(p.DataSetName, name, n);
        out.periods.push_back(p);
    }
    return out;
}

// The current period must exist, have valid dates and name a data set folder that exists: a
// settings file that lost its data name (cut short, damaged) or names a folder that is gone
// must never lead to new, empty books in its place.
void checkCurrentPeriod(const AppContext& ctx, const ParsedPeriods& parsed, const QString& name) {
    // current is 1-based, so it must lie between 1 and the number of periods read.
    const int current = parsed.current;
    if (current < 1 || current > parsed.periods.size())
        throw FileError(QStringLiteral("%1 に会期 %2 の設定がありません").arg(name).arg(current));
    const KaikiType& cur = parsed.periods.at(current - 1);
    if (!DateFromInt(cur.Start).isValid() || !DateFromInt(cur.End).isValid())
        throw FileError(QStringLiteral("%1 の会期 %2 の開始年月日か終了年月日が正しくありません")
                            .arg(name)
                            .arg(current));
    if (cur.DataSetName.isEmpty())
        throw FileError(QStringLiteral("%1 の会期 %2 にデータ名（データ=）がありません\r\n"
                                       "ファイルが壊れているおそれがあります")
                            .arg(name)
                            .arg(current));
    const QString folder = FindPath(ctx.path(files::DatFolder), cur.DataSetName);
    if (!QFileInfo(folder).isDir())
        throw FileError(QStringLiteral("%1 の会期 %2 のデータ「%3」のフォルダがありません\r\n%4")
                            .arg(name)
                            .arg(current)
                            .arg(cur.DataSetName, folder));
}

} // namespace

void LoadSettings(AppContext& ctx) {
    const QString file = ctx.path(files::KankyoSet);
    // Without the environment file, nothing in ctx is changed.
    if (!QFileInfo::exists(file))
        return;
    const QString name = files::KankyoSet;

    // This value only seeds parsePeriods, whose line after "[会計セット]" overrides it when that header
    // is present.
    int current = numberIn(name, ReadIni(file, kFiscalSet, kKeyPeriod, QStringLiteral("1")));
    if (current == 0)
        current = 1;

    // A file that cannot be used is refused before anything is written into it.
    checkCurrentPeriod(ctx, parsePeriods(ReadTextLines(file), current, name), name);
    // normalise may rewrite the file, so it is parsed and checked again before any value is used.
    normalise(ctx, file, current);
    const ParsedPeriods parsed = parsePeriods(ReadTextLines(file), current, name);
    checkCurrentPeriod(ctx, parsed, name);
    const QVector<KaikiType>& periods = parsed.periods;
    current = parsed.current;
    const KaikiType& cur = periods.at(current - 1);

    const QString ckFile = ctx.path(files::CkSet);
    // "0" means automatic backup is on; a missing file or key reads as "0", so it is on by
    // default.
    const bool autoBackupOn =
        numberIn(files::CkSet, ReadIni(ckFile, kBackupSection, QStringLiteral("AutoBackUp"),
                                       QStringLiteral("0"))) == 0;
    const bool simpleEdit = ReadIni(file, kSimpleEdit, kKeySetting) == kDo;
    const QString org1 = ReadIni(file, kOrgSection, kKeyOrg1);
    const QString org2 = ReadIni(file, kOrgSection, kKeyOrg2);

    ctx.Periods = periods;
    ctx.Seti.CurrentPeriod = current;
    ctx.Seti.DataSetName = cur.DataSetName;
    ctx.Seti.PeriodStart = cur.Start;
    ctx.Seti.PeriodEnd = cur.End;
    ctx.Seti.FiscalYear = cur.FiscalYear;
    ctx.Seti.AutoBackupOn = autoBackupOn;
    ctx.Seti.SimpleEditMode = simpleEdit;
    // The next period starts on the day after the current one ends.
    ctx.Seti.NextPeriodStart = AddDays(cur.End, 1);
    ctx.Seti.OrgName1 = org1;
    ctx.Seti.OrgName2 = org2;
}

void NormalisePeriods(AppContext& ctx) {
    const QString file = ctx.path(files::KankyoSet);
    if (!QFileInfo::exists(file))
        return;
    normalise(ctx, file, ctx.Seti.CurrentPeriod);
}

void ConvertOldSettings(AppContext& ctx) {
    const QString tableFile = ctx.path(files::KankyoTable);
    // Rows with id 1 … 99 are read from the table "KankyoTable" inside the attached schema of the
    // same name. Row 1 gives the simple-edit option and each other row becomes a period in id
    // order, so ids 2, 3 and 5 become periods [1], [2] and [3].
    if (!QFileInfo(tableFile).isFile())
        throw FileError(QStringLiteral("%1 がありません").arg(files::KankyoTable));

    struct OldPeriod {
        int start, end, year;
        QString name;
        bool updatable;
    };
    QString option = kDoNot;
    QVector<OldPeriod> periods;
    try {
        Database db;
        db.open(QStringLiteral(":memory:"));
        const QString schema = QStringLiteral("KankyoTable");
        db.attach(schema, tableFile);
        const QVector<Row> rows = db.query(
            QStringLiteral("SELECT id, setdataNum2, setdataNum3, setdataNum4, setdataStr1, "
                           "setdataChk FROM %1.%2 WHERE id BETWEEN ?1 AND ?2 ORDER BY id")
                .arg(QuoteId(schema), QuoteId(schema)),
            {1, 99});
        for (const Row& r : rows) {
            if (ValueInt(r.value(QStringLiteral("id"))) == 1) {
                option = ValueBool(r.value(QStringLiteral("setdataChk"))) ? kDo : kDoNot;
                continue;
            }
            periods.push_back({ValueInt(r.value(QStringLiteral("setdataNum2"))),
                               ValueInt(r.value(QStringLiteral("setdataNum3"))),
                               ValueInt(r.value(QStringLiteral("setdataNum4"))),
                               ValueText(r.value(QStringLiteral("setdataStr1"))).trimmed(),
                               ValueBool(r.value(QStringLiteral("setdataChk")))});
        }
    } catch (const DbError& e) {
        // Database errors and value conversion errors both become a FileError naming the table
        // file.
        throw FileError(QStringLiteral("%1 を読めません: %2").arg(files::KankyoTable, e.message()));
    } catch (const ConversionError& e) {
        throw FileError(QStringLiteral("%1 を読めません: %2").arg(files::KankyoTable, e.message()));
    }
    // Names are checked before anything is written, so an unsafe name never reaches the new file.
    for (int i = 0; i < periods.size(); ++i)
        checkDataSetName(periods.at(i).name, files::KankyoTable, i + 1);

    // The current period is set to the number of periods read, which makes the last converted
    // period current. The opening-amount and unified-balance keys are not written; normalise adds
    // them.
    QStringList lines{
        QStringLiteral("[簡易編集]"),   kKeySetting + QLatin1Char('=') + option,       QString(),
        QStringLiteral("[会計セット]"), QStringLiteral("会期=%1").arg(periods.size()), QString()};
    for (int i = 0; i < periods.size(); ++i) {
        const OldPeriod& p = periods.at(i);
        lines << QStringLiteral("[%1]").arg(i + 1) << QStringLiteral("開始年月日=%1").arg(p.start)
              << QStringLiteral("終了年月日=%1").arg(p.end) << QStringLiteral("年度=%1").arg(p.year)
              << QStringLiteral("データ=") + p.name
              << QStringLiteral("更新=") + (p.updatable ? kYes : kNo);
    }
    lines << QString() << QStringLiteral("[データバージョン]")
          << QStringLiteral("設定=%1").arg(kConvertedDataVersion);
    WriteTextLines(ctx.path(files::KankyoSet), lines);
}

bool OldSettingsConvertible(AppContext& ctx) {
    const QString tableFile = ctx.path(files::KankyoTable);
    QFile f(tableFile);
    // A file that cannot be opened is let through, so ConvertOldSettings can report the reason.
    if (!f.open(QIODevice::ReadOnly))
        return true; // the conversion reports why it cannot be read
    // The SQLite file header is the 15 characters plus a NUL, hence the explicit size of 16.
    static const QByteArray kStoreHeader("SQLite format 3", 16); // with its closing NUL
    bool ours = f.read(kStoreHeader.size()) == kStoreHeader;
    f.close();
    if (ours) {
        try {
            Database db;
            db.open(QStringLiteral(":memory:"));
            const QString schema = QStringLiteral("KankyoTable");
            db.attach(schema, tableFile);
            // A SQLite file counts only when it holds a table named KankyoTable, with case
            // ignored.
            ours = db.count(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type='table' "
                                           "AND name=?1 COLLATE NOCASE")
                                .arg(QuoteId(schema)),
                            {schema}) > 0;
        } catch (const DbError&) {
            return true; // a store file of ours that is damaged: the conversion reports it
        }
    }
    // Any other format, or a SQLite file without that table, gets a message and false, and the
    // file is left in place.
    if (ours)
        return true;
    ctx.prompter().message(QStringLiteral("以前のプログラムの設定ファイルを変換できません\r\n"
                                          "（このプログラムでは読めない形式です）\r\n%1\r\n\r\n"
                                          "ファイルはそのまま残し、初期会期設定に進みます")
                               .arg(tableFile),
                           QStringLiteral("確認"));
    return false;
}

void LoadBackupOptions(AppContext& ctx) {
    const QString file = ctx.path(files::CkSet);
    // "0" turns automatic backup on and makes backups per day. With the defaults, backup is on and
    // not per day, and 100 history entries are kept.
    ctx.Seti.AutoBackupOn = ReadIni(file, kBackupSection, QStringLiteral("AutoBackUp"),
                                    QStringLiteral("0")) == QLatin1String("0");
    ctx.Seti.AutoBackupPerDay = ReadIni(file, kBackupSection, QStringLiteral("AutoBackUp種別"),
                                        QStringLiteral("1")) == QLatin1String("0");
    ctx.Seti.BackupHistory =
        numberIn(files::CkSet,
                 ReadIni(file, kBackupSection, QStringLiteral("履歴数"), QStringLiteral("100")));
}

void WriteInitialSettings(AppContext& ctx, bool simpleInput) {
    const Seti_r& s = ctx.Seti;
    const QString name = files::KankyoSet;
    // parsePeriods trims values, so a name with outer blanks would be read back as a different
    // name; such names are refused.
    if (s.DataSetName != s.DataSetName.trimmed())
        throw FileError(QStringLiteral("データ名「%1」の前後に空白があります").arg(s.DataSetName));
    if (s.DataSetName.isEmpty())
        throw FileError(QStringLiteral("%1 に書くデータ名がありません").arg(name));
    checkDataSetName(s.DataSetName, name, 1);
    if (!DateFromInt(s.PeriodStart).isValid() || !DateFromInt(s.PeriodEnd).isValid())
        throw FileError(
            QStringLiteral("%1 に書く開始年月日か終了年月日が正しくありません").arg(name));
    if (hasControlChars(s.OrgName1) || hasControlChars(s.OrgName2))
        throw FileError(QStringLiteral("団体名に改行などの制御文字は使えません"));

    const QStringList lines{
        QStringLiteral("[簡易編集]"),
        QStringLiteral("設定=") + (simpleInput ? kDo : QString()),
        QString(),
        QStringLiteral("[会計セット]"),
        QStringLiteral("会期=1"),
        QString(),
        QStringLiteral("[1]"),
        QStringLiteral("開始年月日=%1").arg(s.PeriodStart),
        QStringLiteral("終了年月日=%1").arg(s.PeriodEnd),
        QStringLiteral("年度=%1").arg(s.FiscalYear),
        QStringLiteral("データ=") + s.DataSetName,
        QStringLiteral("更新=可"),
        QStringLiteral("期首金額更新=可"),
        QStringLiteral("貸借統一=0"),
        QStringLiteral("[データバージョン]"),
        QStringLiteral("設定=%1").arg(s.DataVersion),
        QStringLiteral("[団体名]"),
        kKeyOrg1 + QLatin1Char('=') + s.OrgName1,
        kKeyOrg2 + QLatin1Char('=') + s.OrgName2,
    };
    WriteTextLines(ctx.path(files::KankyoSet), lines);
}

void WriteOrgNames(AppContext& ctx, const QString& org1, const QString& org2) {
    if (hasControlChars(org1) || hasControlChars(org2))
        throw FileError(QStringLiteral("団体名に改行などの制御文字は使えません"));
    // Only the two name keys change; ctx is updated after the write call returns.
    WriteIniValues(ctx.path(files::KankyoSet), kOrgSection, {{kKeyOrg1, org1}, {kKeyOrg2, org2}});
    ctx.Seti.OrgName1 = org1;
    ctx.Seti.OrgName2 = org2;
}

} // namespace sora
