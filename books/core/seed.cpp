/*
 * Reads the two seed files of the data folder and turns them into the first rows of a new data
 * set's account and department tables. CheckSeedFiles walks both files line by line and throws
 * FileError with the file name and 1-based line number at the first fault. SeedAccounts,
 * SeedDepartments and AddDepartmentKind then read the same files again and follow the same layout
 * rules. A section is the run of lines after a line equal to its header, up to the next "END".
 * SeedDepartments calls AddDepartmentKind once per kind line while its own Transaction is open.
 */
#include "books/core/seed.h"

#include "books/core/context.h"
#include "books/core/csv.h"
#include "books/core/textfile.h"

#include <QFile>
#include <QPair>
#include <QVector>

#include <algorithm>
#include <array>

namespace sora {

namespace {

// "END" closes a section of the department file and ends the account file for both checkAccounts
// and SeedAccounts.
const QString kEnd = QStringLiteral("END");
const QString kDebit = QStringLiteral("借");
const QString kFixed = QStringLiteral("固");
const QString kKindsHeader = QStringLiteral("[部門設定]");
const QString kSubGroupsHeader = QStringLiteral("[部門種別]");
const QString kDefaultsHeader = QStringLiteral("[部門種別事業名]");
const QString kBusinessGroup = QStringLiteral("事業収入・事業費");
const QString kAdminGroup = QStringLiteral("管理費");

// Only the file's absence is reported here; encoding is checked by readCheckedSeed, which only
// CheckSeedFiles uses.
QStringList readSeed(AppContext& ctx, const QString& name) {
    const QString path = ctx.path(name);
    bool exists = false;
    QStringList lines = ReadTextLines(path, &exists);
    if (!exists)
        throw FileError(
            QStringLiteral("初期設定ファイル「%1」が見つかりません (%2)").arg(name, path));
    return lines;
}

// The trimmed lines of one section with their line numbers (1-based): after the line equal to
// the header, up to the next "END". `found`, when given, tells whether the header exists.
QVector<QPair<int, QString>> numberedLinesOf(const QStringList& lines, const QString& header,
                                             bool* found = nullptr) {
    QVector<QPair<int, QString>> out;
    int i = 0;
    // Only the first line equal to the header opens the section. When no line matches, i ends at
    // lines.size(), the loop below adds nothing and the result is empty.
    while (i < lines.size() && lines.at(i).trimmed() != header)
        ++i;
    if (found)
        *found = i < lines.size();
    for (++i; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        if (t == kEnd)
            break;
        out.push_back({i + 1, t});
    }
    return out;
}

// The trimmed lines of one section, blank lines included.
QStringList sectionOf(const QStringList& lines, const QString& header) {
    QStringList out;
    for (const auto& line : numberedLinesOf(lines, header))
        out << line.second;
    return out;
}

// The value of a "[部門種別]" / "[部門種別事業名]" line: everything after the one-character key
// and "=". A line without "=" keeps the text from its third character on.
QString subGroupValue(const QString& line) {
    // "1=会費・入会金" gives "会費・入会金"; without "=", the key character and the character after it are
    // dropped.
    const int eq = line.indexOf(QLatin1Char('='));
    return eq >= 0 ? line.mid(eq + 1) : line.mid(2);
}

// The item is trimmed before parsing; a failure reports the whole line, not the item.
int departmentNumber(const QString& item, const QString& line) {
    bool ok = false;
    const int n = item.trimmed().toInt(&ok);
    if (!ok)
        throw FileError(
            QStringLiteral("「%1」の部門の行を読めません: %2").arg(files::BumonSeed, line));
    return n;
}

} // namespace

// ① … ⑲ are the consecutive code points U+2460 … U+2472, so subtraction gives the number: ③
// (U+2462) gives 3.
int CircledNumber(QChar c) {
    const ushort u = c.unicode();
    if (u >= 0x2460 && u <= 0x2472)
        return u - 0x2460 + 1;
    return 0;
}

namespace {

const QString kCredit = QStringLiteral("貸");

// This is the inverse of CircledNumber for n from 1 to 19, used only to build fault messages.
QString circled(int n) {
    return QString(QChar(0x2460 + n - 1));
}

// [[noreturn]] lets the checks call it as the last step of a failing branch without a return path
// after it.
[[noreturn]] void seedFault(const QString& file, int line, const QString& what) {
    throw FileError(
        QStringLiteral("初期設定ファイル「%1」の %2 行目: %3").arg(file).arg(line).arg(what));
}

// The file as lines; a file that is not CP932 text is reported with the first line that is not.
QStringList readCheckedSeed(AppContext& ctx, const QString& name) {
    const QString path = ctx.path(name);
    QFile f(path);
    if (!f.exists())
        throw FileError(
            QStringLiteral("初期設定ファイル「%1」が見つかりません (%2)").arg(name, path));
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("初期設定ファイル「%1」を開けません: %2").arg(name, f.errorString()));
    const QByteArray bytes = f.readAll();
    try {
        DecodeCp932(bytes, name);
    } catch (const FileError&) {
        const QList<QByteArray> raw = bytes.split('\n');
        for (int i = 0; i < raw.size(); ++i) {
            try {
                DecodeCp932(raw.at(i), name);
            } catch (const FileError&) {
                seedFault(name, i + 1, QStringLiteral("Shift-JIS のテキストとして読めません"));
            }
        }
        // When every chunk decodes on its own, the bare throw passes on the whole-file error
        // unchanged.
        throw;
    }
    // The bytes passed the check, so the file is read again through ReadTextLines to get its
    // lines.
    return ReadTextLines(path);
}

bool isNature(const QString& item) {
    const QString t = item.trimmed();
    return t == kDebit || t == kCredit;
}

// seenAt is indexed by category number 1 … 19 and holds the line of that category's line, 0
// meaning not yet seen; 20 slots let index 19 fit. category is the number of the latest category
// line. lastLine is where the scan stopped, at END or the final line, and is the line reported for
// faults found after the loop.
void checkAccounts(const QStringList& lines) {
    const QString& file = files::KamokuSeed;
    const QString example = QStringLiteral("（例「①流動資産,借」）");
    std::array<int, 20> seenAt{};
    int category = 0;
    int accounts = 0;
    int lastLine = 1;
    bool any = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        const int no = i + 1;
        lastLine = no;
        if (t == kEnd)
            break;
        if (t.isEmpty())
            continue;
        // n is 0 for an account line and 1 … 19 for a category line.
        const int n = CircledNumber(t.at(0));
        if (!any && n != 1)
            seedFault(file, no, QStringLiteral("最初の行は区分①の行にしてください") + example);
        any = true;
        if (n > 0) {
            if (seenAt[n])
                seedFault(file, no,
                          QStringLiteral("区分%1の行が %2 行目にもあります")
                              .arg(circled(n))
                              .arg(seenAt[n]));
            // mid(1) drops the circled digit: "①流動資産,借" yields the name "流動資産" and the nature "借".
            if (CsvItem(t, 1).mid(1).trimmed().isEmpty() || !isNature(CsvItem(t, 2)))
                seedFault(file, no,
                          QStringLiteral("区分の行は区分名と「借」か「貸」を書いてください") +
                              example);
            seenAt[n] = no;
            category = n;
            continue;
        }
        const QString first = CsvItem(t, 1);
        const int eq = first.indexOf(QLatin1Char('='));
        const QString fixed = CsvItem(t, 3).trimmed();
        // An account line needs "=" in its first item, a name after it, a nature, a third item
        // that is empty or "固", and no fourth item. "101=現金,借,固" passes.
        if (eq < 0 || first.mid(eq + 1).trimmed().isEmpty() || !isNature(CsvItem(t, 2)) ||
            !(fixed.isEmpty() || fixed == kFixed) || CsvCount(t) > 3)
            seedFault(file, no,
                      QStringLiteral("科目の行は「番号=科目名,借か貸[,固]」の形にしてください"
                                     "（例「101=現金,借,固」）"));
        ++accounts;
        // SeedAccounts gives the first account Kamokuid 1, so it must fall under ① and be
        // debit-natured.
        if (accounts == 1 && (category != 1 || CsvItem(t, 2).trimmed() != kDebit))
            seedFault(file, no,
                      QStringLiteral("最初の科目は現金の科目として使われます。区分①の最初に"
                                     "借方の科目（例「101=現金,借,固」）を置いてください"));
    }
    // In a file with no non-blank line before END, lastLine is the line of END or the file's last
    // line, and it is 1 for an empty file.
    if (!any)
        seedFault(file, lastLine, QStringLiteral("区分と科目がありません"));
    if (accounts == 0)
        seedFault(file, lastLine, QStringLiteral("科目がありません"));
    // A category with no accounts still needs its line, because SeedAccounts writes each category
    // row only from such a line.
    for (int n = 1; n <= 19; ++n)
        if (!seenAt[n])
            seedFault(file, lastLine,
                      QStringLiteral("区分%1の行がありません。科目のない区分も区分の行"
                                     "（例「%1予備費,借」）は書いてください")
                          .arg(circled(n)));
}

// The numbered lines of one section with blank lines left out.
QVector<QPair<int, QString>> numberedSection(const QStringList& lines, const QString& header,
                                             bool* found) {
    QVector<QPair<int, QString>> out = numberedLinesOf(lines, header, found);
    // Blank lines are dropped, so the count of sub-group lines matches the non-blank numbering
    // used by AddDepartmentKind.
    out.removeIf([](const QPair<int, QString>& line) { return line.second.isEmpty(); });
    return out;
}

void checkDepartments(const QStringList& lines) {
    const QString& file = files::BumonSeed;
    // Unlike seedFault, this error names a section rather than a line.
    auto missing = [&](const QString& header, const QString& what) {
        throw FileError(QStringLiteral("初期設定ファイル「%1」に%2の節「%3」がありません")
                            .arg(file, what, header));
    };
    bool found = false;
    const auto groups = numberedSection(lines, kSubGroupsHeader, &found);
    if (!found || groups.isEmpty())
        missing(kSubGroupsHeader, QStringLiteral("部門の集計区分"));
    for (const auto& [no, t] : groups)
        if (t.indexOf(QLatin1Char('=')) < 0 || CsvItem(subGroupValue(t), 1).trimmed().isEmpty())
            seedFault(file, no,
                      QStringLiteral("集計区分の行は「番号=区分名」の形にしてください"
                                     "（例「1=会費・入会金」）"));
    // groupCount is the number of non-blank sub-group lines. It is the valid range 1 … groupCount
    // for the sub-group item of a department line.
    const int groupCount = static_cast<int>(groups.size());

    const auto defaults = numberedSection(lines, kDefaultsHeader, &found);
    // A missing defaults section is allowed: found is not checked and defaultCount stays empty.
    QVector<int> defaultCount; // departments each sub-group line makes
    for (const auto& [no, t] : defaults) {
        if (t.indexOf(QLatin1Char('=')) < 0)
            seedFault(file, no,
                      QStringLiteral("既定の部門の行は「番号=部門名,部門名…」の形にしてください"));
        if (defaultCount.size() >= groupCount)
            seedFault(file, no,
                      QStringLiteral("「%1」の集計区分は %2 個ですが、既定の部門がそれより多い"
                                     "行にあります")
                          .arg(kSubGroupsHeader)
                          .arg(groupCount));
        // Only names that are not blank count: "3=総務,経理," has three items, of which two count.
        int n = 0;
        const QString value = subGroupValue(t);
        for (int k = 1; k <= CsvCount(value); ++k)
            n += CsvItem(value, k).trimmed().isEmpty() ? 0 : 1;
        defaultCount << n;
    }

    // This first pass only counts kind lines, so the second pass can check kind numbers against
    // the total wherever the kind lines stand in the section.
    const auto settings = numberedSection(lines, kKindsHeader, &found);
    int kinds = 0;
    int explicitDepartments = 0;
    for (const auto& [no, t] : settings) {
        const int eq = t.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? t : t.left(eq)).trimmed();
        const QString value = eq < 0 ? QString() : t.mid(eq + 1);
        // Kinds are counted by occurrence, not by their digit. A lone "③=…" line is counted as
        // kind 1, which matches how SeedDepartments numbers kinds.
        if (eq >= 0 && key.size() == 1 && CircledNumber(key.at(0)) >= 1 &&
            CircledNumber(key.at(0)) <= 10) {
            ++kinds;
            if (kinds > 10)
                seedFault(file, no, QStringLiteral("部門種別は 10 個までです"));
            if (CsvItem(value, 1).trimmed().isEmpty())
                seedFault(file, no,
                          QStringLiteral("部門種別の行は「①=種別名,決算書のタイトル」の形に"
                                         "してください"));
        }
    }
    // This second pass treats every other non-blank line as a department line.
    for (const auto& [no, t] : settings) {
        const int eq = t.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? t : t.left(eq)).trimmed();
        if (eq >= 0 && key.size() == 1 && CircledNumber(key.at(0)) >= 1 &&
            CircledNumber(key.at(0)) <= 10)
            continue;
        const QString value = eq < 0 ? QString() : t.mid(eq + 1);
        bool okKind = false, okGroup = false, okSubNo = false;
        const int kind = CsvItem(value, 1).trimmed().toInt(&okKind);
        const int group = CsvItem(value, 2).trimmed().toInt(&okGroup);
        const int subNo = CsvItem(value, 3).trimmed().toInt(&okSubNo);
        // Items 1 to 3 must be integers and the group must not be negative. Item 5, the department
        // name, must not be blank; items 4 and 6 may be empty.
        if (eq < 0 || CsvCount(value) < 6 || !okKind || !okGroup || !okSubNo || subNo < 0 ||
            CsvItem(value, 5).trimmed().isEmpty())
            seedFault(file, no,
                      QStringLiteral("部門の行は「キー=種別番号,集計区分番号,グループ番号,"
                                     "グループ名,部門名,略称」の形にしてください"));
        if (kind < 1 || kind > kinds)
            seedFault(file, no, QStringLiteral("部門種別 %1 がありません").arg(kind));
        if (group < 1 || group > groupCount)
            seedFault(file, no, QStringLiteral("集計区分 %1 がありません").arg(group));
        ++explicitDepartments;
    }
    // This fault is reported at the first non-blank line of the section.
    if (!settings.isEmpty() && kinds == 0)
        seedFault(file, settings.first().first,
                  QStringLiteral("「%1」に部門種別の行（例「①=本部,本部会計」）がありません")
                      .arg(kKindsHeader));

    // Departments that result: each kind gets the defaults (without those of sub-group 2 when
    // the kinds come from the kind section), plus the department lines.
    int perKind = 0;
    // This follows AddDepartmentKind: index 1, the second default line, is left out when kinds
    // exist, because SeedDepartments then passes skipSubGroup2. With no kinds, one kind is made,
    // hence max(kinds, 1). For defaultCount {3,2,0}, 2 kinds and 1 department line, the total is
    // 3×2+1 = 7.
    for (int k = 0; k < defaultCount.size(); ++k)
        if (!(k == 1 && kinds > 0))
            perKind += defaultCount.at(k);
    if (perKind * std::max(kinds, 1) + explicitDepartments == 0)
        throw FileError(
            QStringLiteral("初期設定ファイル「%1」から部門が1つもできません。「%2」か「%3」に"
                           "部門を書いてください")
                .arg(file, kDefaultsHeader, kKindsHeader));
}

} // namespace

// The account file is checked first, so when both files are faulty only the account file's fault
// is reported.
void CheckSeedFiles(AppContext& ctx) {
    checkAccounts(readCheckedSeed(ctx, files::KamokuSeed));
    checkDepartments(readCheckedSeed(ctx, files::BumonSeed));
}

// Lines up to END are trimmed and blank ones dropped. The first pass writes the category rows and
// the second writes the accounts.
void SeedAccounts(AppContext& ctx) {
    QStringList content;
    for (const QString& line : readSeed(ctx, files::KamokuSeed)) {
        const QString t = line.trimmed();
        if (t == kEnd)
            break;
        if (!t.isEmpty())
            content << t;
    }

    Database& db = ctx.books.db();
    Transaction tx(db);
    for (const QString& t : content) {
        // content holds no empty lines, so t.at(0) exists.
        const int n = CircledNumber(t.at(0));
        if (n <= 0)
            continue;
        // KamokuBun is the circled number, the name is the first item without its digit, and
        // BunTaisyaku is 1 for "借" and 0 otherwise.
        db.exec(QStringLiteral("INSERT INTO KamokuBunTable (KamokuBun,KamokuBunName,Kubun,"
                               "BunTaisyaku) VALUES (?1,?2,0,?3)"),
                {n, CsvItem(t, 1).mid(1).trimmed(), CsvItem(t, 2).trimmed() == kDebit ? 1 : 0});
    }

    int id = 0;
    int category = 0;
    for (const QString& t : content) {
        const int n = CircledNumber(t.at(0));
        // A category line changes the current category and is not written as an account.
        if (n > 0 && n != category) {
            category = n;
            continue;
        }
        ++id;
        const QString first = CsvItem(t, 1);
        const int eq = first.indexOf(QLatin1Char('='));
        // The code before "=" is not stored; the account number is the running id. "101=現金,借,固" as
        // the first account becomes Kamokuid 1 and SortNo 1, named 現金, with Taisyaku 1 and
        // KoteiChk 1.
        const QString name = (eq < 0 ? first : first.mid(eq + 1)).trimmed();
        db.exec(QStringLiteral("INSERT INTO KamokuTable (Kamokuid,KamokuBun,KamokuSub,KamokuName,"
                               "Taisyaku,HyoujiChk,KoteiChk,SortNo,PASSWORDCHK) "
                               "VALUES (?1,?2,0,?3,?4,1,?5,?1,0)"),
                {id, category, name, CsvItem(t, 2).trimmed() == kDebit ? 1 : 0,
                 CsvItem(t, 3).trimmed() == kFixed ? 1 : 0});
    }
    tx.commit();
}

QString SectionLines(AppContext& ctx, const QString& header) {
    // Blank lines are kept, as trimmed empty strings, between the CR LF separators.
    return sectionOf(readSeed(ctx, files::BumonSeed), header).join(QStringLiteral("\r\n"));
}

void AddDepartmentKind(AppContext& ctx, int kind, const QString& kindName, const QString& title,
                       bool skipSubGroup2) {
    const QStringList file = readSeed(ctx, files::BumonSeed);
    Database& db = ctx.books.db();
    Transaction tx(db);

    // k is the 1-based position among non-blank sub-group lines, stored as BumonSyukeySyu; the key
    // before "=" is ignored. A third non-blank line "5=…" still becomes sub-group 3.
    int k = 0;
    for (const QString& line : sectionOf(file, kSubGroupsHeader)) {
        if (line.isEmpty())
            continue;
        ++k;
        const QString name = CsvItem(subGroupValue(line), 1).trimmed();
        // kubun is 1 for the business group name, 2 for the admin group name and 0 otherwise.
        // SyunyuChk is false only for the sixth sub-group.
        const int kubun = name == kBusinessGroup ? 1 : name == kAdminGroup ? 2 : 0;
        db.exec(QStringLiteral("INSERT INTO BumonBetuTable (BumonBetu,BumonBunName,BumonSyukeySyu,"
                               "BumonSyukeySyuName,KessanTitol,SyunyuChk,kubun) "
                               "VALUES (?1,?2,?3,?4,?5,?6,?7)"),
                {kind, kindName, k, name, title, k != 6, kubun});
    }

    // Numbering continues after the largest Bumonid already present, so a kind added later does
    // not reuse ids; each inserted department takes the next one.
    qint64 next = ctx.books.MaxColumnValue(tables::Bumon, QStringLiteral("Bumonid")) + 1;
    k = 0;
    // Default lines are numbered the same way, so the k-th non-blank default line holds the
    // departments of sub-group k.
    for (const QString& line : sectionOf(file, kDefaultsHeader)) {
        if (line.isEmpty())
            continue;
        ++k;
        if (k == 2 && skipSubGroup2)
            continue;
        const QString value = subGroupValue(line);
        const int count = CsvCount(value);
        for (int i = 1; i <= count; ++i) {
            const QString name = CsvItem(value, i).trimmed();
            if (name.isEmpty())
                continue; // "6=" lists no department: none without a name is made
            db.exec(QStringLiteral("INSERT INTO BumonTable (BumonBetu,BumonSyukeySyu,SubNo,Bumonid,"
                                   "BumonName,SyoryakuName,HyojiChk) VALUES (?1,?2,0,?3,?4,'',1)"),
                    {kind, k, next, name});
            ++next;
        }
    }
    tx.commit();
}

void SeedDepartments(AppContext& ctx) {
    const QStringList lines = sectionOf(readSeed(ctx, files::BumonSeed), kKindsHeader);
    Database& db = ctx.books.db();
    Transaction tx(db);
    bool any = false;
    for (const QString& l : lines)
        any = any || !l.isEmpty();
    // With no non-blank line in "[部門設定]", one kind is made with every default department,
    // sub-group 2 included.
    if (!any) {
        AddDepartmentKind(ctx, 1, QStringLiteral("部門1"), QStringLiteral("部門1"), false);
        tx.commit();
        return;
    }

    // Kinds are numbered by the order of their lines, so department lines refer to them by that
    // position.
    int kindCounter = 0;
    int lastGroup = 0;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (key.size() == 1 && CircledNumber(key.at(0)) >= 1 && CircledNumber(key.at(0)) <= 10) {
            ++kindCounter;
            AddDepartmentKind(ctx, kindCounter, CsvItem(value, 1).trimmed(),
                              CsvItem(value, 2).trimmed(), true);
            continue;
        }
        if (CsvCount(value) < 6)
            throw FileError(
                QStringLiteral("「%1」の部門の行を読めません: %2").arg(files::BumonSeed, line));
        // The items are, in order: kind, sub-group, group (SubNo), group name, department name and
        // abbreviation.
        const int kind = departmentNumber(CsvItem(value, 1), line);
        const int subGroup = departmentNumber(CsvItem(value, 2), line);
        const int group = departmentNumber(CsvItem(value, 3), line);
        // The largest id is read again for each line, so it follows the defaults inserted by
        // AddDepartmentKind and the earlier department lines.
        const qint64 id = ctx.books.MaxColumnValue(tables::Bumon, QStringLiteral("Bumonid")) + 1;
        db.exec(
            QStringLiteral("INSERT INTO BumonTable (BumonBetu,BumonSyukeySyu,SubNo,Bumonid,"
                           "BumonName,SyoryakuName,SortNo,HyojiChk) "
                           "VALUES (?1,?2,?3,?4,?5,?6,1,1)"),
            {kind, subGroup, group, id, CsvItem(value, 5).trimmed(), CsvItem(value, 6).trimmed()});
        // Group 0 means no group. lastGroup skips the lookup for consecutive lines of the same
        // group.
        if (group > 0 && group != lastGroup) {
            // A group named again after another group keeps its first name.
            if (db.count(QStringLiteral("SELECT 1 FROM SubNameTable WHERE SubNo=?1"), {group}) == 0)
                db.exec(QStringLiteral("INSERT INTO SubNameTable (SubNo,SubName) VALUES (?1,?2)"),
                        {group, CsvItem(value, 4).trimmed()});
            lastGroup = group;
        }
    }
    tx.commit();
}

} // namespace sora
