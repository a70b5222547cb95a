/*
 * Exercises the department editor over seeded books from BooksFixture: the grid model with its
 * spans and per-kind first rows, the context-menu captions for each cell, adding and deleting
 * kinds, deleting, adding and renaming departments, and the same operations through the CLI. Each
 * test builds a fresh fixture. The helpers read ctx.cache, which edits are expected to reload.
 * Answers to confirmation questions are pushed onto the scripted prompter before the call that
 * asks, and row indices are looked up with rowOf after edits because grid order shifts.
 */
#include "settings/core/departments_edit.h"

#include "cli/cli.h"
#include "core/fixture.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace sora;

namespace {

// The seeded books: kind 1 "特定非営利活動に係る事業" (class 2 holds the sub-group
// "地域支援事業" with two departments and "講座・研修事業" without sub-group; class 3 only
// "寄付金") and kind 2 "その他の事業".
struct Departments : soratest::BooksFixture {
    // Loads the caches so idOf and kindNames see the seeded departments and kinds.
    Departments() { loadCaches(); }

    // Returns 0 when no cached department has the name; tests use this to see a deletion reach the
    // cache.
    int idOf(const QString& name) {
        for (const BumonData_r& d : ctx.cache.departments)
            if (d.BumonName == name)
                return d.Bumonid;
        return 0;
    }
    // Returns -1 when the id is not in the editor's grid.
    int rowOf(const DepartmentsEditor& e, int id) {
        for (int i = 0; i < e.grid().rows.size(); ++i)
            if (e.grid().rows[i].id == id)
                return i;
        return -1;
    }
    // Inserts one journal row dated 20240501 with dept on the Bumonid side, or on Bumonid1 when
    // creditSide is set, and 0 on the other side. trashed sets DelChk.
    void addJournalRow(int dept, bool trashed, bool creditSide = false) {
        ctx.books.db().exec(
            "INSERT INTO SiwakeTable (DenNo,Hizuke,Bumonid,Bumonid1,Kariid,Kasiid,Kari_KingakuC,"
            "Kasi_KingakuC,DelChk,PASSWORDCHK) VALUES (1,20240501,?1,?2,1,2,100,100,?3,0)",
            {creditSide ? 0 : dept, creditSide ? dept : 0, trashed});
    }
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return ctx.books.db().count(sql, params);
    }
    // Formats each cached kind as "number:name", in cache order.
    QStringList kindNames() {
        QStringList out;
        for (const BumonBunType& k : ctx.cache.kinds)
            out << QString::number(k.BumonBetu) + ":" + k.BumonBunName;
        return out;
    }
};

QStringList captions(const QVector<DepartmentMenuEntry>& entries) {
    QStringList out;
    for (const DepartmentMenuEntry& e : entries)
        out << e.caption;
    return out;
}

} // namespace

TEST(DepartmentGrid, RowsSpansAndTheKindsFirstRow) {
    Departments f;
    const DepartmentGrid g = BuildDepartmentGrid(f.ctx);
    ASSERT_EQ(g.rows.size(), f.ctx.cache.departments.size());
    EXPECT_EQ(DepartmentGridHeaders().size(), deptcol::Count);
    EXPECT_EQ(DepartmentGridWidths(),
              (QVector<int>{100, 100, 100, 120, 100, 180, 45, 0, 0, 0, 0, 0}));

    // The kind's first row carries its title and number; the others do not.
    const DepartmentGridRow& first = g.rows.first();
    EXPECT_TRUE(first.kindFirst);
    EXPECT_EQ(first.cells[deptcol::Title], "特定非営利活動に係る事業会計");
    EXPECT_EQ(first.cells[deptcol::KindFirst], "1");
    EXPECT_EQ(g.rows[1].cells[deptcol::Title], "");
    EXPECT_EQ(g.rows[1].cells[deptcol::KindFirst], "");
    EXPECT_EQ(g.rows[1].cells[deptcol::KindNo], "1");

    const int sub1 = f.rowOf(DepartmentsEditor(f.ctx), f.idOf("まちづくり推進事業"));
    const int sub2 = f.rowOf(DepartmentsEditor(f.ctx), f.idOf("子育て支援事業"));
    const int plain = f.rowOf(DepartmentsEditor(f.ctx), f.idOf("講座・研修事業"));
    ASSERT_EQ(sub2, sub1 + 1);
    EXPECT_EQ(g.rows[sub1].cells[deptcol::SubGroup], "地域支援事業");
    EXPECT_EQ(g.rows[sub1].cells[deptcol::Department], "まちづくり推進事業");
    EXPECT_EQ(g.rows[sub1].cells[deptcol::Short], "まちづくり");
    EXPECT_EQ(g.rows[plain].cells[deptcol::SubGroup], "講座・研修事業");
    EXPECT_EQ(g.rows[plain].cells[deptcol::Department], "");

    // A GridSpan is read here as row, column, row count, column count: {sub1, SubGroup, 2, 1}
    // covers the two departments of the sub-group.
    const auto has = [&](GridSpan s) { return g.spans.contains(s); };
    EXPECT_TRUE(has({sub1, deptcol::SubGroup, 2, 1}));  // the sub-group's two departments
    EXPECT_TRUE(has({plain, deptcol::SubGroup, 1, 2})); // name over columns 2 and 3
    int kind1Rows = 0;
    for (const DepartmentGridRow& r : g.rows)
        kind1Rows += r.kind == 1;
    // The first kind's Kind cell spans from row 0 over every row whose kind is 1.
    EXPECT_TRUE(has({0, deptcol::Kind, kind1Rows, 1}));
    // The class 2 span starts at whichever of its three departments comes first in the grid.
    EXPECT_TRUE(has({std::min(plain, sub1), deptcol::Class, 3, 1})); // class 2: three departments
}

TEST(DepartmentMenu, CaptionsComeFromTheHeadersAndFollowTheCell) {
    Departments f;
    DepartmentsEditor e(f.ctx);
    const int sub = f.rowOf(e, f.idOf("まちづくり推進事業"));
    const int plain = f.rowOf(e, f.idOf("講座・研修事業"));
    struct Case {
        int row;
        int column;
        QStringList expected;
    };
    // Captions depend on both row and column: column 3 of a department without a sub-group acts as
    // part of column 2's cell, and column 5 offers a caption only on the kind's first row.
    const Case cases[] = {
        {0, 0, {"活動事業種別の追加", "活動事業種別訂正", "活動事業種別の削除"}},
        {sub, 1, {"定款親事業名と補助事業名の追加", "定款親事業名の追加"}},
        {sub, 2, {"定款親事業名の訂正", "補助事業名の追加"}},
        {sub, 3, {"補助事業名の訂正", "補助事業名の削除"}},
        {sub, 4, {"表記省略名の訂正"}},
        {plain, 2, {"定款親事業名の訂正", "定款親事業名の削除"}},
        {plain, 3, {"定款親事業名の訂正", "定款親事業名の削除"}}, // part of column 2's cell
        {0, 5, {"決算任意タイトル名の訂正"}},
        {1, 5, {}}, // not the kind's first row
        {sub, 6, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(captions(e.menuEntries(c.row, c.column)), c.expected)
            << "row " << c.row << " column " << c.column;

    // One kind left with departments: no deletion of kinds is offered.
    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(DeleteKind(f.ctx, 2));
    e.rebuild();
    EXPECT_EQ(captions(e.menuEntries(0, 0)),
              (QStringList{"活動事業種別の追加", "活動事業種別訂正"}));
}

TEST(DepartmentMenu, NothingIsOfferedOrToggledWhileThePeriodIsClosed) {
    Departments f;
    // DataEditable false closes the period: no menu entries, no toggle, and add and rename are
    // refused with a message and write nothing.
    f.ctx.Seti.DataEditable = false;
    DepartmentsEditor e(f.ctx);
    const int row = f.rowOf(e, f.idOf("会費"));
    for (int column = 0; column < deptcol::Count; ++column)
        EXPECT_TRUE(e.menuEntries(row, column).isEmpty()) << column;
    EXPECT_FALSE(e.toggleShown(row));
    EXPECT_TRUE(e.grid().rows[row].shown);
    EXPECT_FALSE(AddKind(f.ctx, "第3事業", "第3事業会計"));
    EXPECT_FALSE(RenameDepartment(f.ctx, f.idOf("会費"), "年会費"));
    EXPECT_EQ(f.prompter.lastText(), "この会期のデータは編集できません");
    EXPECT_EQ(f.count("SELECT 1 FROM BumonTable WHERE BumonName='年会費'"), 0);
}

TEST(DepartmentKinds, DeletingKind2Of3MovesTheLaterKindAndItsOpeningBalancesDown) {
    Departments f;
    // A third kind is added so that deleting kind 2 has a later kind to renumber.
    ASSERT_TRUE(AddKind(f.ctx, "第3事業", "第3事業会計"));
    // Opening balances per kind on two accounts: 1 is kind 1's, 2 kind 2's, 3 kind 3's.
    for (int account : {1, 2})
        f.ctx.books.db().exec("UPDATE KamokuTable SET KisyuKingaku_1=?1*1, KisyuKingaku_2=?1*2, "
                              "KisyuKingaku_3=?1*3 WHERE Kamokuid=?2",
                              {account * 1000, account});
    LoadAccounts(f.ctx);
    const int kind3Dept = f.ctx.cache.departments.last().Bumonid;

    // Answering No leaves all three kinds; the question's default is No.
    f.prompter.push(Answer::No);
    EXPECT_FALSE(DeleteKind(f.ctx, 2));
    EXPECT_EQ(f.prompter.lastText(), "このその他の事業を削除しますか");
    EXPECT_EQ(f.prompter.prompts().last().defaultAnswer, Answer::No);
    EXPECT_EQ(f.kindNames().size(), 3);

    f.prompter.push(Answer::Yes);
    // After deletion kind 3 becomes kind 2: its departments take BumonBetu 2, its balances move to
    // column 2 (account 2 has 2000, 6000, 0), and column 3 becomes NULL.
    ASSERT_TRUE(DeleteKind(f.ctx, 2));
    EXPECT_EQ(f.kindNames(), (QStringList{"1:特定非営利活動に係る事業", "2:第3事業"}));
    EXPECT_EQ(f.count("SELECT 1 FROM BumonTable WHERE BumonBetu>2"), 0);
    EXPECT_EQ(f.count("SELECT 1 FROM BumonBetuTable WHERE BumonBetu>2"), 0);
    EXPECT_EQ(f.count("SELECT 1 FROM BumonTable WHERE Bumonid=?1 AND BumonBetu=2", {kind3Dept}), 1);
    // Kind 2's own department is gone.
    EXPECT_EQ(f.count("SELECT 1 FROM BumonTable WHERE BumonName='物品販売事業'"), 0);
    for (int account : {1, 2}) {
        EXPECT_EQ(OpeningBalance(f.ctx, account, 1), account * 1000);
        EXPECT_EQ(OpeningBalance(f.ctx, account, 2), account * 3000); // kind 3's, now kind 2's
        EXPECT_EQ(OpeningBalance(f.ctx, account, 3), 0);
    }
    EXPECT_EQ(f.count("SELECT 1 FROM KamokuTable WHERE KisyuKingaku_3 IS NOT NULL"), 0);
}

TEST(DepartmentKinds, AUnifiedBalanceSheetKeepsItsOpeningBalancesWhenTheFirstKindGoes) {
    Departments f;
    // With a unified balance sheet, account 1 keeps kind 1's 100 after kind 1 is deleted. The
    // account chosen below takes kind 2's 200 into column 1 and leaves column 2 at 0.
    f.ctx.Periods[0].UnifiedBalanceSheet = true;
    int income = 0;
    for (const Kamokudata_Type& a : f.ctx.cache.accounts)
        if (a.KamokuBun >= 10 && income == 0)
            income = a.Kamokuid;
    ASSERT_GT(income, 0);
    for (int account : {1, income})
        f.ctx.books.db().exec(
            "UPDATE KamokuTable SET KisyuKingaku_1=100, KisyuKingaku_2=200 WHERE Kamokuid=?1",
            {account});
    LoadAccounts(f.ctx);
    f.prompter.push(Answer::Yes);
    ASSERT_TRUE(DeleteKind(f.ctx, 1));
    EXPECT_EQ(OpeningBalance(f.ctx, 1, 1), 100); // the whole organisation's cash
    EXPECT_EQ(OpeningBalance(f.ctx, income, 1), 200);
    EXPECT_EQ(OpeningBalance(f.ctx, income, 2), 0);
}

TEST(DepartmentKinds, KindsWithJournalRowsStayAndAnEleventhIsRefused) {
    Departments f;
    const int dept = f.idOf("物品販売事業");
    // A trashed row alone already blocks deleting the kind, with a different message from the one
    // a live row gives.
    f.addJournalRow(dept, true, true);
    EXPECT_FALSE(DeleteKind(f.ctx, 2));
    EXPECT_EQ(f.prompter.lastText(),
              "このその他の事業は削除データが残っていますので削除できません");
    f.addJournalRow(dept, false);
    EXPECT_FALSE(DeleteKind(f.ctx, 2));
    EXPECT_EQ(f.prompter.lastText(), "このその他の事業はデータがありますので削除できません");
    EXPECT_EQ(f.kindNames().size(), 2);

    // Starting from 2 kinds, kinds 3 through 10 are accepted and the eleventh is refused with the
    // limit message.
    for (int k = 3; k <= 10; ++k)
        ASSERT_TRUE(AddKind(f.ctx, QStringLiteral("第%1事業").arg(k), "会計")) << k;
    EXPECT_FALSE(AddKind(f.ctx, "第11事業", "会計"));
    EXPECT_EQ(f.prompter.lastText(), "活動事業種別は10個までです。期首金額は10個の活動事業種別の分"
                                     "までしか持てないため、これ以上追加できません");
    EXPECT_EQ(f.kindNames().size(), 10);
    EXPECT_EQ(f.count("SELECT 1 FROM BumonBetuTable WHERE BumonBetu>10"), 0);
}

TEST(Departments, DeletionFollowsTheJournalAndKeepsTheLastOfAClass) {
    struct Case {
        const char* name;
        int live;    // journal rows of the department
        int trashed; // rows in the trash
        Answer answer;
        bool deleted;
        const char* lastPrompt;
    };
    // A live row blocks deletion. Trashed rows alone lead to a question, and answering Yes deletes
    // them with the department. The only department of its class (寄付金) is refused whatever the
    // journal holds.
    const Case cases[] = {
        {"子育て支援事業", 1, 1, Answer::Yes, false,
         "この科目は仕訳にデータがありますので、削除できません"},
        {"子育て支援事業", 0, 2, Answer::Yes, true,
         "ゴミ箱のデータを削除してから、部門 子育て支援事業を削除しますか"},
        {"子育て支援事業", 0, 2, Answer::No, false,
         "ゴミ箱のデータを削除してから、部門 子育て支援事業を削除しますか"},
        {"講座・研修事業", 0, 0, Answer::Yes, true, "部門 講座・研修事業を削除しますか"},
        {"寄付金", 0, 0, Answer::Yes, false, "部門種別は完全に削除はできません"},
        {"寄付金", 0, 1, Answer::Yes, false, "部門種別は完全に削除はできません"},
    };
    for (const Case& c : cases) {
        Departments f;
        const int id = f.idOf(c.name);
        for (int i = 0; i < c.live; ++i)
            f.addJournalRow(id, false);
        for (int i = 0; i < c.trashed; ++i)
            f.addJournalRow(id, true, i % 2 == 1);
        f.prompter.push(c.answer);
        EXPECT_EQ(DeleteDepartment(f.ctx, id), c.deleted) << c.name;
        EXPECT_EQ(f.prompter.lastText(), c.lastPrompt) << c.name;
        EXPECT_EQ(f.count("SELECT 1 FROM BumonTable WHERE Bumonid=?1", {id}), c.deleted ? 0 : 1);
        EXPECT_EQ(f.idOf(c.name) == 0, c.deleted) << "cache reloaded";
        // Trashed rows go with the department, live rows are never touched.
        EXPECT_EQ(
            f.count("SELECT 1 FROM SiwakeTable WHERE (Bumonid=?1 OR Bumonid1=?1) AND DelChk=1",
                    {id}),
            c.deleted ? 0 : c.trashed);
        EXPECT_EQ(
            f.count("SELECT 1 FROM SiwakeTable WHERE (Bumonid=?1 OR Bumonid1=?1) AND DelChk=0",
                    {id}),
            c.live);
    }
}

TEST(Departments, AddingAndRenamingStoreNamesAsTyped) {
    Departments f;
    DepartmentsEditor e(f.ctx);
    const int sub = f.rowOf(e, f.idOf("まちづくり推進事業"));

    // A new sub-group with its first department: numbered past every group in use.
    const QString quoted = QStringLiteral("\"夏\"祭り'実行委員会");
    // The text is split on commas into sub-group name, department name and short name; the new
    // group gets SubNo 2, and quotes in the name must survive intact.
    ASSERT_TRUE(e.run(DepartmentCommand::AddSubGroup, sub, 1,
                      QStringLiteral("イベント事業,") + quoted + QStringLiteral(",夏祭り")));
    const int id = f.idOf(quoted);
    ASSERT_GT(id, 0);
    EXPECT_EQ(f.count("SELECT 1 FROM BumonTable WHERE Bumonid=?1 AND BumonName=?2 AND "
                      "SyoryakuName='夏祭り' AND BumonBetu=1 AND BumonSyukeySyu=2 AND SubNo=2 AND "
                      "HyojiChk=1",
                      {id, quoted}),
              1);
    EXPECT_EQ(f.count("SELECT 1 FROM SubNameTable WHERE SubNo=2 AND SubName='イベント事業'"), 1);

    // Into that sub-group, then the sub-group renamed, then the short name.
    const int row = f.rowOf(e, id);
    // Adding into a group takes "name,short".
    ASSERT_TRUE(e.run(DepartmentCommand::AddToSubGroup, row, 2, "盆踊り,盆踊り"));
    e.rebuild();
    EXPECT_EQ(f.ctx.cache.departments[f.rowOf(e, f.idOf("盆踊り"))].SubName, "イベント事業");
    ASSERT_TRUE(e.run(DepartmentCommand::RenameSubGroup, row, 2, "行事'事業"));
    EXPECT_EQ(f.ctx.cache.departments[f.rowOf(e, id)].SubName, "行事'事業");
    ASSERT_TRUE(e.run(DepartmentCommand::Rename, f.rowOf(e, id), 4, "祭\"り"));
    EXPECT_EQ(f.ctx.cache.departments[f.rowOf(e, id)].SyoryakuName, "祭\"り");

    // The inputs a correction starts from, and the texts it refuses.
    const DepartmentInput in = e.inputFor(DepartmentCommand::Rename, f.rowOf(e, id), 3);
    EXPECT_EQ(in.labels, "補助事業名");
    EXPECT_EQ(in.text, quoted);
    EXPECT_FALSE(in.addMode);
    EXPECT_EQ(e.inputFor(DepartmentCommand::AddKind, 0, 0).labels,
              "活動事業種別,決算任意タイトル名");
    // A name containing an emoji is refused and the message quotes it; a 31-character name is also
    // refused, and the kind name stays unchanged.
    EXPECT_FALSE(RenameKind(f.ctx, 1, QStringLiteral("事業😀")));
    EXPECT_TRUE(f.prompter.lastText().contains("😀"));
    EXPECT_FALSE(RenameKind(f.ctx, 1, QString(31, QChar(u'あ'))));
    EXPECT_EQ(f.kindNames().first(), "1:特定非営利活動に係る事業");

    // The check box "表示".
    const int r = f.rowOf(e, id);
    // Toggling shown flips the grid flag and stores HyojiChk 0.
    ASSERT_TRUE(e.toggleShown(r));
    EXPECT_FALSE(e.grid().rows[r].shown);
    EXPECT_EQ(f.count("SELECT 1 FROM BumonTable WHERE Bumonid=?1 AND HyojiChk=0", {id}), 1);
}

namespace {

// Same capture of exit status and both streams as cli(), kept in this file's own unnamed
// namespace.
struct CliRun {
    int rc = 0;
    QString out;
    QString err;
};

CliRun cli(const QString& home, const QStringList& args) {
    CliRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.rc = RunCli(QStringList{"--home", home} + args, out, err, QDir::currentPath());
    out.flush();
    err.flush();
    return r;
}

} // namespace

// Covers the department and kind commands through RunCli.
TEST(DepartmentsCli, ListAddRenameDeleteAndKinds) {
    QTemporaryDir home;
    const QString h = home.path();
    ASSERT_EQ(cli(h, {"init", "--start", "20240401"}).rc, 0);

    CliRun r = cli(h, {"departments", "--csv"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("kind,kind_name,class,class_name,group,group_name,id,name,short,"
                                 "shown\n"));
    EXPECT_TRUE(r.out.contains(",1,地域支援事業,"));

    // A new group, a department in it, one without group, then a rename and a short name.
    r = cli(h, {"department", "add", "--kind", "1", "--class", "2", "--group", "new",
                "--group-name", "行事", "--name", "夏祭り", "--short", "夏"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    // The new department's id is taken as the last space-separated word of the add command's
    // output.
    const QString id = r.out.trimmed().section(' ', -1);
    // --group 0 adds a department without a group; the listing then shows group 0 with an empty
    // name.
    r = cli(h, {"department", "add", "--kind", "1", "--class", "2", "--group", "0", "--name",
                "バザー"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(cli(h, {"department", "rename", id, "秋祭り", "--short", "秋"}).rc, 0);
    r = cli(h, {"departments", "--csv"});
    EXPECT_TRUE(r.out.contains(",行事," + id + ",秋祭り,秋,1\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(",0,,")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("バザー,バザー,1\n")) << r.out.toStdString();

    // Questions need --yes; refusals exit non-zero with the message.
    r = cli(h, {"department", "delete", id});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains("部門 秋祭りを削除しますか")) << r.err.toStdString();
    EXPECT_EQ(cli(h, {"--yes", "department", "delete", id}).rc, 0);
    // Departments 1 and 2 share a class, so the first deletion succeeds and the second is refused
    // as the last of its class.
    r = cli(h, {"--yes", "department", "delete", "1"}); // 会費: 入会金 remains in its class
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    r = cli(h, {"--yes", "department", "delete", "2"}); // 入会金: now the last of its class
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains("部門種別は完全に削除はできません"));

    EXPECT_EQ(cli(h, {"kind", "add", "第3事業", "--title", "第3事業会計"}).rc, 0);
    r = cli(h, {"kind", "delete", "2"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains("このその他の事業を削除しますか"));
    EXPECT_EQ(cli(h, {"--yes", "kind", "delete", "2"}).rc, 0);
    r = cli(h, {"departments"});
    EXPECT_TRUE(r.out.contains("第3事業"));
    EXPECT_FALSE(r.out.contains("その他の事業"));

    // An unknown kind fails with status 1, while a command missing its required options gives
    // status 2.
    EXPECT_EQ(
        cli(h, {"department", "add", "--kind", "9", "--class", "1", "--group", "0", "--name", "x"})
            .rc,
        1);
    EXPECT_EQ(cli(h, {"department", "add", "--kind", "1"}).rc, 2);
}
