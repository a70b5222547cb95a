#include "books/core/seed.h"

#include "books/core/context.h"
#include "books/core/csv.h"
#include "books/core/textfile.h"

namespace sora {

namespace {

const QString kEnd = QStringLiteral("END");
const QString kDebit = QStringLiteral("借");
const QString kFixed = QStringLiteral("固");
const QString kKindsHeader = QStringLiteral("[部門設定]");
const QString kSubGroupsHeader = QStringLiteral("[部門種別]");
const QString kDefaultsHeader = QStringLiteral("[部門種別事業名]");
const QString kBusinessGroup = QStringLiteral("事業収入・事業費");
const QString kAdminGroup = QStringLiteral("管理費");

QStringList readSeed(AppContext& ctx, const QString& name) {
    const QString path = ctx.path(name);
    bool exists = false;
    QStringList lines = ReadTextLines(path, &exists);
    if (!exists)
        throw FileError(
            QStringLiteral("初期設定ファイル「%1」が見つかりません (%2)").arg(name, path));
    return lines;
}

// The trimmed lines of one section: after the line equal to the header, up to the next "END".
QStringList sectionOf(const QStringList& lines, const QString& header) {
    QStringList out;
    int i = 0;
    while (i < lines.size() && lines.at(i).trimmed() != header)
        ++i;
    for (++i; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        if (t == kEnd)
            break;
        out << t;
    }
    return out;
}

// The value of a "[部門種別]" / "[部門種別事業名]" line: everything after the one-character key
// and "=". A line without "=" keeps the text from its third character on.
QString subGroupValue(const QString& line) {
    const int eq = line.indexOf(QLatin1Char('='));
    return eq >= 0 ? line.mid(eq + 1) : line.mid(2);
}

int departmentNumber(const QString& item, const QString& line) {
    bool ok = false;
    const int n = item.trimmed().toInt(&ok);
    if (!ok)
        throw FileError(
            QStringLiteral("「%1」の部門の行を読めません: %2").arg(files::BumonSeed, line));
    return n;
}

} // namespace

int CircledNumber(QChar c) {
    const ushort u = c.unicode();
    if (u >= 0x2460 && u <= 0x2472)
        return u - 0x2460 + 1;
    return 0;
}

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
        const int n = CircledNumber(t.at(0));
        if (n <= 0)
            continue;
        db.exec(QStringLiteral("INSERT INTO KamokuBunTable (KamokuBun,KamokuBunName,Kubun,"
                               "BunTaisyaku) VALUES (?1,?2,0,?3)"),
                {n, CsvItem(t, 1).mid(1).trimmed(), CsvItem(t, 2).trimmed() == kDebit ? 1 : 0});
    }

    int id = 0;
    int category = 0;
    for (const QString& t : content) {
        const int n = CircledNumber(t.at(0));
        if (n > 0 && n != category) {
            category = n;
            continue;
        }
        ++id;
        const QString first = CsvItem(t, 1);
        const int eq = first.indexOf(QLatin1Char('='));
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
    return sectionOf(readSeed(ctx, files::BumonSeed), header).join(QStringLiteral("\r\n"));
}

void AddDepartmentKind(AppContext& ctx, int kind, const QString& kindName, const QString& title,
                       bool skipSubGroup2) {
    const QStringList file = readSeed(ctx, files::BumonSeed);
    Database& db = ctx.books.db();
    Transaction tx(db);

    int k = 0;
    for (const QString& line : sectionOf(file, kSubGroupsHeader)) {
        if (line.isEmpty())
            continue;
        ++k;
        const QString name = CsvItem(subGroupValue(line), 1).trimmed();
        const int kubun = name == kBusinessGroup ? 1 : name == kAdminGroup ? 2 : 0;
        db.exec(QStringLiteral("INSERT INTO BumonBetuTable (BumonBetu,BumonBunName,BumonSyukeySyu,"
                               "BumonSyukeySyuName,KessanTitol,SyunyuChk,kubun) "
                               "VALUES (?1,?2,?3,?4,?5,?6,?7)"),
                {kind, kindName, k, name, title, k != 6, kubun});
    }

    qint64 next = ctx.books.MaxColumnValue(tables::Bumon, QStringLiteral("Bumonid")) + 1;
    k = 0;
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
    if (!any) {
        AddDepartmentKind(ctx, 1, QStringLiteral("部門1"), QStringLiteral("部門1"), false);
        tx.commit();
        return;
    }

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
        const int kind = departmentNumber(CsvItem(value, 1), line);
        const int subGroup = departmentNumber(CsvItem(value, 2), line);
        const int group = departmentNumber(CsvItem(value, 3), line);
        const qint64 id = ctx.books.MaxColumnValue(tables::Bumon, QStringLiteral("Bumonid")) + 1;
        db.exec(
            QStringLiteral("INSERT INTO BumonTable (BumonBetu,BumonSyukeySyu,SubNo,Bumonid,"
                           "BumonName,SyoryakuName,SortNo,HyojiChk) "
                           "VALUES (?1,?2,?3,?4,?5,?6,1,1)"),
            {kind, subGroup, group, id, CsvItem(value, 5).trimmed(), CsvItem(value, 6).trimmed()});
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
