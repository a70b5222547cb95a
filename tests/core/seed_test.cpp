/*
 * Tests for seeding the account and department tables from Kamoku.ini and bumon.ini, for reading
 * one section of bumon.ini, for loading the shipped seed files, and for CheckSeedFiles. SeedFolder
 * gives each test an empty data set that holds only the tables the seeds fill, and writes the seed
 * files the test needs in CP932 with CR LF. The tests then read the tables back through column()
 * or count(). Errors must arrive as a FileError whose message names the file and, where there is
 * one, the line, and a failed seeding must leave its tables empty.
 */
#include "books/core/books.h"
#include "books/core/context.h"
#include "books/core/schema.h"
#include "books/core/seed.h"
#include "books/core/textfile.h"
#include "core/fixture.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace sora;

namespace {

// An empty data set with the account and department tables, and seed files written by the test.
struct SeedFolder {
    // The seed files are written to the root of this folder, and the context resolves its paths
    // below the same folder.
    QTemporaryDir dir;
    AppContext ctx{dir.path()};

    // Starts a session on data set t and creates the five tables that seeding fills, all empty, so
    // each test sees only the rows its own seed files make.
    SeedFolder() {
        ctx.Seti.DataSetName = QStringLiteral("t");
        QDir().mkpath(ctx.path("dat/t"));
        QDir().mkpath(ctx.path("dic"));
        ctx.books.startSession(ctx.path("dat/t"), ctx.path("dic"));
        for (const QString& t :
             {tables::KamokuBun, tables::Kamoku, tables::BumonBetu, tables::SubName, tables::Bumon})
            CreateTable(ctx.books, t);
    }
    void write(const QString& name, const QStringList& lines) {
        WriteTextLines(QDir(dir.path()).filePath(name), lines); // CP932, CR LF
    }
    Database& db() { return ctx.books.db(); }
    // The first column of each row as text, in the query's order.
    QStringList column(const QString& sql) {
        QStringList out;
        for (const Row& r : db().query(sql))
            out << r.values.value(0).toString();
        return out;
    }
};

} // namespace

// Accounts are numbered 1 to 6 in file order, whatever their codes, and take the category above
// them. 借 gives nature 1 and 貸 gives 0, and 固 sets KoteiChk. An account without a nature, 202,
// takes its category's nature, 0. A line without '=' becomes a whole name, as "203 未収" does. Blank
// lines are skipped, spaces are trimmed, and everything after END is ignored.
TEST(SeedAccounts, NumbersAccountsInFileOrderUnderTheirCategories) {
    SeedFolder s;
    s.write("Kamoku.ini", {"①流動資産,借", "101=現金,借,固", "  102=普通預金,借,固  ", "",
                           "103=\"特別\"預金,借", "②流動負債,貸", "201=未払金,貸", "202=預り金",
                           "203 未収", "END", "③無視,借", "301=無視"});
    SeedAccounts(s.ctx);
    EXPECT_EQ(s.column("SELECT KamokuBun || ':' || KamokuBunName || ':' || BunTaisyaku || ':' || "
                       "Kubun FROM KamokuBunTable ORDER BY KamokuBun"),
              (QStringList{"1:流動資産:1:0", "2:流動負債:0:0"}));
    EXPECT_EQ(s.column("SELECT Kamokuid || ':' || KamokuBun || ':' || KamokuName || ':' || "
                       "Taisyaku || ':' || KoteiChk || ':' || SortNo || ':' || HyoujiChk || ':' || "
                       "KamokuSub || ':' || PASSWORDCHK FROM KamokuTable ORDER BY Kamokuid"),
              (QStringList{"1:1:現金:1:1:1:1:0:0", "2:1:普通預金:1:1:2:1:0:0",
                           "3:1:\"特別\"預金:1:0:3:1:0:0", "4:2:未払金:0:0:4:1:0:0",
                           "5:2:預り金:0:0:5:1:0:0", "6:2:203 未収:0:0:6:1:0:0"}));
    // Seeding writes no opening balances.
    EXPECT_EQ(s.db().count("SELECT * FROM KamokuTable WHERE KisyuKingaku_1 IS NOT NULL"), 0);
}

// Without Kamoku.ini the seeding throws a message naming the file, and no account row stays.
TEST(SeedAccounts, MissingFileIsNamed) {
    SeedFolder s;
    try {
        SeedAccounts(s.ctx);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains("Kamoku.ini"));
    }
    EXPECT_EQ(s.db().count("SELECT * FROM KamokuTable"), 0);
}

// Without a [部門設定] section one kind, 部門1, is made, with a group for each of the six lines of
// [部門種別]. Group 2 gets kubun 1, and group 6 gets kubun 2 and SyunyuChk 0. Departments come from
// [部門種別事業名]: "2=事業A,事業B" gives two.
TEST(SeedDepartments, WithoutKindSectionMakesOneKindWithEveryDefault) {
    SeedFolder s;
    s.write("bumon.ini", {"[部門種別]", "1=共通", "2=事業収入・事業費", "3=会費", "4=寄付", "5=他",
                          "6=管理費", "END", "[部門種別事業名]", "1=共通", "2=事業A,事業B",
                          "3=", "4=寄付", "5=他", "6=管理費", "END"});
    SeedDepartments(s.ctx);
    EXPECT_EQ(s.column("SELECT BumonBetu || ':' || BumonBunName || ':' || KessanTitol || ':' || "
                       "BumonSyukeySyu || ':' || BumonSyukeySyuName || ':' || SyunyuChk || ':' || "
                       "kubun FROM BumonBetuTable ORDER BY id_No"),
              (QStringList{"1:部門1:部門1:1:共通:1:0", "1:部門1:部門1:2:事業収入・事業費:1:1",
                           "1:部門1:部門1:3:会費:1:0", "1:部門1:部門1:4:寄付:1:0",
                           "1:部門1:部門1:5:他:1:0", "1:部門1:部門1:6:管理費:0:2"}));
    // line 2 is included; the empty list of line 3 makes no nameless department
    EXPECT_EQ(
        s.column("SELECT Bumonid || ':' || BumonBetu || ':' || BumonSyukeySyu || ':' || "
                 "SubNo || ':' || BumonName || ':' || SyoryakuName || ':' || HyojiChk || ':' "
                 "|| ifnull(SortNo, 'null') FROM BumonTable ORDER BY Bumonid"),
        (QStringList{"1:1:1:0:共通::1:null", "2:1:2:0:事業A::1:null", "3:1:2:0:事業B::1:null",
                     "4:1:4:0:寄付::1:null", "5:1:5:0:他::1:null", "6:1:6:0:管理費::1:null"}));
    // Default departments carry no sub-group, so no sub-group name is stored.
    EXPECT_EQ(s.db().count("SELECT * FROM SubNameTable"), 0);
}

// Kinds are numbered in the order of their lines, so ① becomes 1 and ③ becomes 2. Department lines
// give kind, group, sub-group number, sub-group name, name and short name, and get SortNo 1, while
// defaults keep SortNo null. Kind 2 has no department lines and gets only the default of group 1.
TEST(SeedDepartments, KindsAreNumberedInLineOrderAndDepartmentLinesAdded) {
    SeedFolder s;
    s.write("bumon.ini",
            {"; comment before the section", "[部門設定]", "①=本業,本業会計",
             "a=1,2,3,\"地域\"班,朝市,朝", "b=1,2,3,地域班,夕市,夕", "c=1,2,4,別班,夜市,夜",
             "d=1,2,3,再び,昼市,昼", "③=副業,副業会計", "END", "[部門種別]", "1=共通",
             "2=事業収入・事業費", "END", "[部門種別事業名]", "1=共通", "2=既定事業", "END"});
    SeedDepartments(s.ctx);
    EXPECT_EQ(s.column("SELECT DISTINCT BumonBetu || ':' || BumonBunName || ':' || KessanTitol "
                       "FROM BumonBetuTable ORDER BY BumonBetu"),
              (QStringList{"1:本業:本業会計", "2:副業:副業会計"}));
    // defaults of sub-group 2 are skipped for kinds of the kind section
    EXPECT_EQ(s.column("SELECT Bumonid || ':' || BumonBetu || ':' || BumonSyukeySyu || ':' || "
                       "SubNo || ':' || BumonName || ':' || SyoryakuName || ':' || "
                       "ifnull(SortNo, 'null') FROM BumonTable ORDER BY Bumonid"),
              (QStringList{"1:1:1:0:共通::null", "2:1:2:3:朝市:朝:1", "3:1:2:3:夕市:夕:1",
                           "4:1:2:4:夜市:夜:1", "5:1:2:3:昼市:昼:1", "6:2:1:0:共通::null"}));
    // a group named again after another group keeps its first name
    EXPECT_EQ(s.column("SELECT SubNo || ':' || SubName FROM SubNameTable ORDER BY SubNo"),
              (QStringList{"3:\"地域\"班", "4:別班"}));
}

// The department line has one field fewer than the valid line in kValidDepartments, so seeding
// throws naming both the file and the line, and both department tables stay empty.
TEST(SeedDepartments, MalformedDepartmentLineIsReportedAndNothingStays) {
    SeedFolder s;
    s.write("bumon.ini", {"[部門設定]", "①=本業,本業会計", "a=1,2,0,,朝市", "END", "[部門種別]",
                          "1=共通", "END", "[部門種別事業名]", "1=共通", "END"});
    try {
        SeedDepartments(s.ctx);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains("bumon.ini"));
        EXPECT_TRUE(e.message().contains("a=1,2,0,,朝市"));
    }
    EXPECT_EQ(s.db().count("SELECT * FROM BumonTable"), 0);
    EXPECT_EQ(s.db().count("SELECT * FROM BumonBetuTable"), 0);
}

// Reading without bumon.ini throws. A section is returned as its lines up to END joined by CR LF,
// so "3=後" after END is left out, and a missing section gives an empty string.
TEST(SectionLines, ReturnsOneSectionOrNothing) {
    SeedFolder s;
    EXPECT_THROW(SectionLines(s.ctx, "[部門種別]"), FileError);
    s.write("bumon.ini", {"[部門種別]", "1=共通", "2=事業", "END", "3=後"});
    EXPECT_EQ(SectionLines(s.ctx, "[部門種別]"), "1=共通\r\n2=事業");
    EXPECT_EQ(SectionLines(s.ctx, "[部門設定]"), "");
}

// The shipped seeds, as the fixture loads them into the caches: 19 categories numbered 1 to 19,
// and cash as account 1 with debit nature and KoteiChk set. Each account's nature equals its
// category's, and each name fits its column. There are two kinds, each with at least six groups,
// and each kind has a 管理費 department.
TEST(ShippedSeeds, LoadAsAChartForAnNpo) {
    soratest::BooksFixture f;
    f.loadCaches();
    const Caches& c = f.ctx.cache;
    ASSERT_EQ(c.categories.size(), 19);
    for (int i = 0; i < 19; ++i) {
        const KamokuBunType& k = c.categories[i];
        EXPECT_EQ(k.KamokuBun, i + 1);
        // assets and expenditure are debit-natured; liabilities, net property, income credit
        const bool debit = k.KamokuBun <= 5 || k.KamokuBun == 11 || k.KamokuBun == 12 ||
                           k.KamokuBun == 14 || k.KamokuBun == 15 || k.KamokuBun == 17 ||
                           k.KamokuBun == 19;
        EXPECT_EQ(k.BunTaisyaku, debit) << k.KamokuBun;
    }
    ASSERT_FALSE(c.accounts.isEmpty());
    const Kamokudata_Type& cash = c.accounts.first();
    EXPECT_EQ(cash.Kamokuid, 1);
    EXPECT_EQ(cash.KamokuName, "現金");
    EXPECT_TRUE(cash.Taisyaku);
    EXPECT_TRUE(cash.KoteiChk);
    for (int category : {9, 10, 11, 14, 16, 18})
        EXPECT_FALSE(FirstAccountName(f.ctx, category).isEmpty()) << category;
    for (const Kamokudata_Type& a : c.accounts) {
        EXPECT_EQ(a.Taisyaku, a.BunTaisyaku) << a.KamokuName.toStdString();
        EXPECT_TRUE(FitsTextWidth(tables::Kamoku, "KamokuName", a.KamokuName));
    }

    ASSERT_EQ(c.kinds.size(), 2);
    for (int i = 0; i < c.kinds.size(); ++i) {
        EXPECT_EQ(c.kinds[i].BumonBetu, i + 1);
        EXPECT_TRUE(FitsTextWidth(tables::BumonBetu, "KessanTitol", c.kinds[i].KessanTitol));
        ASSERT_GE(c.kinds[i].groups.size(), 6);
        EXPECT_EQ(c.kinds[i].groups[1].kubun, 1);
        EXPECT_FALSE(c.kinds[i].groups[5].SyunyuChk);
        EXPECT_EQ(c.kinds[i].groups[5].kubun, 2);
    }
    // every kind has its administration department for the activity statement
    for (int kind : {1, 2}) {
        bool admin = false;
        for (const BumonData_r& d : c.departments)
            admin = admin || (d.BumonBetu == kind && d.BumonName == "管理費");
        EXPECT_TRUE(admin) << kind;
    }
}

namespace {

// A valid chart: categories ① … ⑲, the cash account first, ⑲ explicitly empty.
QStringList validChart() {
    // Category n is written with the circled digit at 0x2460 + n - 1, so n = 5 gives "⑤区分5,貸", the
    // line that noFifth removes. Its account code is n*100+1, for example 501, and category 19
    // gets no account.
    QStringList lines{"①流動資産,借", "101=現金,借,固", "102=普通預金,借,固"};
    for (int n = 2; n <= 19; ++n) {
        lines << QString(QChar(0x2460 + n - 1)) + QStringLiteral("区分%1,貸").arg(n);
        if (n != 19)
            lines << QStringLiteral("%1=科目%1,貸").arg(n * 100 + 1);
    }
    return lines << "END";
}

const QStringList kValidDepartments{"[部門設定]",
                                    "①=本業,本業会計",
                                    "a=1,2,0,,朝市,朝",
                                    "END",
                                    "[部門種別]",
                                    "1=共通",
                                    "2=事業収入・事業費",
                                    "END",
                                    "[部門種別事業名]",
                                    "1=共通",
                                    "END"};

} // namespace

TEST(CheckSeedFiles, RefusesBrokenFilesNamingTheFileAndLine) {
    SeedFolder s;
    s.write("Kamoku.ini", validChart());
    s.write("bumon.ini", kValidDepartments);
    CheckSeedFiles(s.ctx); // the valid pair passes

    QStringList noFifth = validChart();
    noFifth.removeAt(noFifth.indexOf(QStringLiteral("⑤区分5,貸")));
    QStringList twice = validChart();
    twice.insert(10, QStringLiteral("①流動資産,借"));
    QStringList creditCash = validChart();
    creditCash[1] = QStringLiteral("101=現金,貸,固");
    QStringList noNature = validChart();
    noNature[2] = QStringLiteral("102=普通預金");
    QStringList emptyFirst = validChart();
    emptyFirst.removeAt(1);
    emptyFirst.removeAt(1); // ① without accounts: the first account would be in ②

    struct Case {
        const char* what;
        const char* file;
        QStringList lines;
        const char* expected; // a part of the message besides the file's name
    };
    const Case cases[] = {
        {"empty chart", "Kamoku.ini", {}, "1 行目"},
        {"a word for a chart", "Kamoku.ini", {"hello"}, "1 行目"},
        {"an account before any category", "Kamoku.ini", QStringList{"101=現金,借"} + validChart(),
         "1 行目"},
        {"a category left out", "Kamoku.ini", noFifth, "区分⑤"},
        {"a category twice", "Kamoku.ini", twice, "11 行目"},
        {"a credit-natured cash account", "Kamoku.ini", creditCash, "2 行目"},
        {"an account without its nature", "Kamoku.ini", noNature, "3 行目"},
        {"category ① without accounts", "Kamoku.ini", emptyFirst, "3 行目"},
        {"empty departments", "bumon.ini", {}, "[部門種別]"},
        {"department lines without a kind", "bumon.ini",
         QStringList{"[部門設定]", "a=1,2,0,,朝市,朝", "END"} + kValidDepartments.mid(4), "2 行目"},
        {"a department of a kind not declared", "bumon.ini",
         QStringList{"[部門設定]", "①=本業,本業会計", "a=2,2,0,,朝市,朝", "END"} +
             kValidDepartments.mid(4),
         "3 行目"},
        {"defaults for more sub-groups than there are", "bumon.ini",
         kValidDepartments.mid(0, 10) + QStringList{"2=事業", "3=多すぎ", "END"}, "12 行目"},
        {"no department at all", "bumon.ini",
         QStringList{"[部門種別]", "1=共通", "END", "[部門種別事業名]", "1=", "END"},
         "部門が1つも"},
    };
    for (const Case& c : cases) {
        // Both files are rewritten for each case, the other one valid, so only the broken file can
        // be the cause of the error.
        s.write("Kamoku.ini", QString(c.file) == "Kamoku.ini" ? c.lines : validChart());
        s.write("bumon.ini", QString(c.file) == "bumon.ini" ? c.lines : kValidDepartments);
        try {
            CheckSeedFiles(s.ctx);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(c.file) &&
                        e.message().contains(QString::fromUtf8(c.expected)))
                << c.what << ": " << e.message().toStdString();
        }
    }

    // A line that is not Shift-JIS is named by its number.
    s.write("bumon.ini", kValidDepartments);
    QFile f(s.ctx.path("Kamoku.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x87\x40\x97\xac\x93\xae\x8e\x91\x8e\x59,\x8e\xd8\r\n101=\x82\xff\r\n");
    f.close();
    try {
        CheckSeedFiles(s.ctx);
        ADD_FAILURE() << "accepted";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains("Kamoku.ini") && e.message().contains("2 行目"))
            << e.message().toStdString();
    }
}

// CopySeedFiles places the shipped seed files in the temporary folder, where CheckSeedFiles reads
// them.
TEST(CheckSeedFiles, TheShippedSeedsPass) {
    SeedFolder s;
    soratest::CopySeedFiles(s.dir.path());
    EXPECT_NO_THROW(CheckSeedFiles(s.ctx));
}
