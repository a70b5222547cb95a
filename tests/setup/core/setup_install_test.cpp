// Installing a product from a medium built by the test: the questions, the copy rules, the
// exclusion list, the dictionary rule, the shortcuts, and an install from the medium that
// scripts/medium.sh makes.

#include "medium_fixture.h"

#include "books/core/prompter.h"
#include "books/core/textfile.h"
#include "setup/core/definition.h"
#include "setup/core/installer.h"
#include "setup/core/medium.h"
#include "setup/core/shortcuts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrova;
using sora::Answer;

namespace {

// The Shortcut.ini of product "Soft". AppPh gives the Maker/Soft folders seen in the standard
// target. The sections with ChkBox set the shortcuts of each place. [プログラム] names the folders
// Maker and 資料 by number. The second [デスクトップ] header, coming after [プログラム], does not add to the
// desktop: the expectations below put 続き under Maker/資料.
const QStringList kProductIni = {
    QStringLiteral("[AppPh]"),
    QStringLiteral("1=Maker"),
    QStringLiteral("2=Soft"),
    QString(),
    QStringLiteral("[デスクトップ]"),
    QStringLiteral("ChkBox=1"),
    QStringLiteral("ShortCut1=ソフト,soft"),
    QString(),
    QStringLiteral("[スタートメニュー]"),
    QStringLiteral("ChkBox=0"),
    QStringLiteral("ShortCut1=ソフト,soft"),
    QString(),
    QStringLiteral("[プログラム]"),
    QStringLiteral("1=Maker"),
    QStringLiteral("ShortCut1=ソフト,soft"),
    QStringLiteral("2=資料"),
    QStringLiteral("ShortCut2=説明書,doc/説明 書.txt"),
    QStringLiteral("[デスクトップ]"),
    QStringLiteral("ShortCut9=続き,soft"),
    QString(),
    QStringLiteral("[lisence]"),
    QStringLiteral("条文"),
    QStringLiteral("[END]"),
};

// A medium with one product "Soft" and an empty definition list, in a temporary home.
struct Medium {
    // Members are set up in declaration order: paths from root, then the product folder, then the
    // home. The constructor body writes the definition file last. Being declared after root, the
    // home is destroyed first, so the environment is restored while the folder still exists.
    QTemporaryDir root;
    QString medium = root.filePath(QStringLiteral("medium"));
    QString program = test::MakeProduct(medium, QStringLiteral("Soft"), kProductIni);
    QString target = root.filePath(QStringLiteral("inst"));
    // For as long as the Medium lives, the desktop and application folders resolve below the
    // temporary home.
    test::TestHome home{root.filePath(QStringLiteral("home"))};
    Medium(const QString& exclusions = QString()) {
        WriteDefinitionFile(medium + QStringLiteral("/setupteigi.dat"), exclusions);
    }
    QString at(const QString& rel) const { return target + QLatin1Char('/') + rel; }
};

// Every file below the folder as "relative path=content".
QStringList Tree(const QString& folder) {
    QStringList out;
    // Hidden files are included so .directory entries are listed; sorting makes the result
    // independent of the walk order.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out << QDir(folder).relativeFilePath(path) + QLatin1Char('=') +
                   QString::fromUtf8(test::ReadBytes(path));
    }
    out.sort();
    return out;
}

} // namespace

// The medium's file is dated 20240310 12:00. Only an installed copy from an earlier calendar day,
// or none at all, is replaced. An installed copy from the same day is kept even when its hour is
// earlier.
TEST(SetupInstall, CopyIfNewerComparesDays) {
    struct Case {
        const char* name;
        const char* installedTime; // nullptr: not installed
        bool replaced;
    };
    const Case cases[] = {
        {"not installed", nullptr, true},
        {"installed the day before", "20240309 23:59", true},
        {"same day, earlier hour", "20240310 00:01", false},
        {"same day, later hour", "20240310 23:00", false},
        {"installed later", "20240311 08:00", false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("m/a.dat"));
        const QString dst = dir.filePath(QStringLiteral("t/a.dat"));
        test::WriteDated(src, "medium", QStringLiteral("20240310 12:00"));
        if (c.installedTime)
            test::WriteDated(dst, "installed", QString::fromLatin1(c.installedTime));
        // Made here because the not-installed case writes nothing below t.
        QDir().mkpath(dir.filePath(QStringLiteral("t")));
        CopyIfNewer(src, dst);
        EXPECT_EQ(test::ReadBytes(dst), c.replaced ? "medium" : "installed") << c.name;
        if (c.replaced) {
            // FileDay gives the day as a yyyyMMdd number, and the copy carries the medium's day
            // rather than the time of copying.
            EXPECT_EQ(FileDay(dst), 20240310) << c.name << ": the copy keeps the medium's day";
        }
    }
}

TEST(SetupInstall, ProgramFolderRules) {
    // The listed names differ in case from the files below, so the list is matched without regard
    // to case; other.txt, which is absent, must cause no error.
    Medium m(QStringLiteral("USER.ini,other.txt"));
    test::WriteDated(m.program + QStringLiteral("/soft"), "new program", "20240310 12:00");
    // Dated 2025, newer than the installed 2020 copy, so only the list keeps it from being copied.
    test::WriteDated(m.program + QStringLiteral("/user.INI"), "medium settings", "20250101 12:00");
    test::WriteDated(m.program + QStringLiteral("/seed.ini"), "seed", "20240310 12:00");
    test::WriteDated(m.program + QStringLiteral("/doc/user.ini"), "inner", "20240310 12:00");
    // One level down, dates still count: this 20240301 copy loses to the installed 20240305 one.
    test::WriteDated(m.program + QStringLiteral("/doc/old.txt"), "medium old", "20240301 12:00");
    // Older than the installed 2030 copy, yet expected to win, because the deeper folder is copied
    // whole.
    test::WriteDated(m.program + QStringLiteral("/doc/deep/x.txt"), "deep new", "20200101 12:00");
    // already installed: a settings file, an older program, a newer document, a deep file
    test::WriteDated(m.at(QStringLiteral("user.ini")), "my settings", "20200101 12:00");
    test::WriteDated(m.at(QStringLiteral("soft")), "old program", "20240101 12:00");
    test::WriteDated(m.at(QStringLiteral("doc/old.txt")), "edited", "20240305 12:00");
    test::WriteDated(m.at(QStringLiteral("doc/deep/x.txt")), "deep mine", "20300101 12:00");
    // A file only in the install folder must survive; copying never deletes.
    test::WriteDated(m.at(QStringLiteral("doc/deep/keep.txt")), "kept", "20300101 12:00");
    // Made read-only so the writable check after the install shows that the installer changed the
    // permissions.
    QFile::setPermissions(m.at(QStringLiteral("user.ini")), QFileDevice::ReadOwner);

    sora::ScriptedPrompter prompter;
    Installer installer(m.medium, QStringLiteral("Soft"), prompter);
    installer.setTarget(m.target);
    ASSERT_TRUE(installer.InstallFiles());
    EXPECT_EQ(Tree(m.target),
              (QStringList{
                  "doc/deep/keep.txt=kept",
                  "doc/deep/x.txt=deep new", // a nested folder is copied whole, whatever its days
                  "doc/old.txt=edited",      // the installed copy is newer
                  "doc/user.ini=inner",      // the list does not reach into folders
                  "seed.ini=seed", "soft=new program",
                  "user.ini=my settings", // listed: never copied at the top level
              }));
    EXPECT_TRUE(QFile::permissions(m.at(QStringLiteral("user.ini"))) & QFileDevice::WriteOwner)
        << "no settings file at the top of the install folder stays read-only";
    // A copy with these rules asks nothing.
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST(SetupInstall, DictionaryReplacedOnlyByALaterHizuke) {
    struct Case {
        const char* name;
        const char* installed; // the installed ver.ini's hizuke line; nullptr: no ver.ini
        const char* medium;    // the medium's hizuke line
        bool replaced;
    };
    // The medium's hizuke must be greater than the installed one; an installed ver.ini without the
    // key counts as 0, and a medium without the key never replaces, since 0 is never greater than
    // 0.
    const Case cases[] = {
        {"no installed ver.ini", nullptr, "hizuke=20240101", true},
        {"installed older", "hizuke=20230101", "hizuke=20240101", true},
        {"installed the same", "hizuke=20240101", "hizuke=20240101", false},
        {"installed newer", "hizuke=20250101", "hizuke=20240101", false},
        {"installed without the key counts as 0", "other=1", "hizuke=20240101", true},
        {"medium without the key never replaces", "other=1", "other=1", false},
    };
    for (const Case& c : cases) {
        Medium m;
        test::WriteText(m.program + QStringLiteral("/dic/ver.ini"),
                        {QStringLiteral("[郵便番号]"), QString::fromLatin1(c.medium)});
        // Dated 2000, older than the installed 2030 copy, so a replacement can only come from the
        // hizuke and never from file days.
        test::WriteDated(m.program + QStringLiteral("/dic/words.dat"), "medium words",
                         "20000101 00:00");
        if (c.installed) {
            test::WriteText(m.at(QStringLiteral("dic/ver.ini")),
                            {QStringLiteral("[郵便番号]"), QString::fromLatin1(c.installed)});
            test::WriteDated(m.at(QStringLiteral("dic/words.dat")), "my words", "20300101 00:00");
            test::WriteDated(m.at(QStringLiteral("dic/mine.dat")), "mine", "20300101 00:00");
        }
        sora::ScriptedPrompter prompter;
        Installer installer(m.medium, QStringLiteral("Soft"), prompter);
        installer.setTarget(m.target);
        ASSERT_TRUE(installer.InstallFiles()) << c.name;
        EXPECT_EQ(test::ReadBytes(m.at(QStringLiteral("dic/words.dat"))),
                  c.replaced ? "medium words" : "my words")
            << c.name;
        // replaced whole: files of the old dictionary are gone
        EXPECT_EQ(QFileInfo::exists(m.at(QStringLiteral("dic/mine.dat"))),
                  c.installed != nullptr && !c.replaced)
            << c.name;
    }
}

TEST(SetupInstall, MissingDefinitionFileStopsBeforeAnyCopy) {
    Medium m;
    test::WriteDated(m.program + QStringLiteral("/soft"), "program", "20240310 12:00");
    // The empty array stands for no definition file at all; the second content is a file that the
    // reader must refuse.
    for (const QByteArray& content : {QByteArray(), QByteArray("not enciphered")}) {
        QFile::remove(m.medium + QStringLiteral("/setupteigi.dat"));
        if (!content.isEmpty())
            test::WriteDated(m.medium + QStringLiteral("/setupteigi.dat"), content,
                             "20240310 12:00");
        // The single Yes answers the standard-target question; the second prompt is the report
        // about setupteigi.dat.
        sora::ScriptedPrompter prompter({Answer::Yes});
        Installer installer(m.medium, QStringLiteral("Soft"), prompter);
        installer.setTarget(m.target);
        EXPECT_FALSE(installer.StandardInstall());
        ASSERT_EQ(prompter.prompts().size(), 2);
        EXPECT_TRUE(prompter.prompts().at(1).text.contains(QStringLiteral("setupteigi.dat")));
        EXPECT_EQ(prompter.prompts().at(1).caption, QStringLiteral("確認"));
        // The target is created before the definition file is checked, but nothing is copied into
        // it and no shortcut is made.
        EXPECT_TRUE(QFileInfo(m.target).isDir()) << "the target is made before the list is read";
        EXPECT_EQ(Tree(m.target), QStringList());
        EXPECT_EQ(Tree(m.home.desktop()), QStringList());
    }
}

TEST(SetupInstall, QuestionsAndAnswers) {
    struct Case {
        const char* name;
        bool custom;
        // An empty answer means the dialog was cancelled, which leads to no question at all.
        const char* chosen; // the folder dialog's answer ("" cancels); {target} = a temp folder
        QVector<Answer> answers;
        QStringList questions; // {home}, {chosen} are replaced
        bool installed;
        const char* target;
    };
    // "yes then no" leaves the target set but uninstalled; a No to the first custom question
    // leaves the target empty.
    const Case cases[] = {
        {"standard, yes",
         false,
         "",
         {Answer::Yes},
         {"標準インストール先{home}/Maker/Softにインストールしますか",
          "インストールが完了しました"},
         true,
         "{home}/Maker/Soft"},
        {"standard, no",
         false,
         "",
         {Answer::No},
         {"標準インストール先{home}/Maker/Softにインストールしますか"},
         false,
         "{home}/Maker/Soft"},
        {"custom, cancelled", true, "", {}, {}, false, ""},
        {"custom, no to the folder",
         true,
         "{chosen}",
         {Answer::No},
         {"{chosen}にMaker/Softを作成し、その中にインストールしますか"},
         false,
         ""},
        {"custom, yes then no",
         true,
         "{chosen}",
         {Answer::Yes, Answer::No},
         {"{chosen}にMaker/Softを作成し、その中にインストールしますか",
          "インストール先を{chosen}/Maker/Softに決定しますか"},
         false,
         "{chosen}/Maker/Soft"},
        {"custom, yes and yes",
         true,
         "{chosen}",
         {Answer::Yes, Answer::Yes},
         {"{chosen}にMaker/Softを作成し、その中にインストールしますか",
          "インストール先を{chosen}/Maker/Softに決定しますか", "インストールが完了しました"},
         true,
         "{chosen}/Maker/Soft"},
    };
    for (const Case& c : cases) {
        Medium m;
        test::WriteDated(m.program + QStringLiteral("/soft"), "program", "20240310 12:00");
        // A folder that exists, for the dialog to return.
        const QString chosen = m.root.filePath(QStringLiteral("選んだ"));
        QDir().mkpath(chosen);
        // The same folder TestHome uses as HOME, so it fills in the expected standard target.
        const QString homeDir = m.root.filePath(QStringLiteral("home"));
        auto fill = [&](QString s) {
            return s.replace(QStringLiteral("{home}"), homeDir)
                .replace(QStringLiteral("{chosen}"), chosen);
        };
        sora::ScriptedPrompter prompter(c.answers);
        Installer installer(m.medium, QStringLiteral("Soft"), prompter);
        QString dialogTitle;
        const bool installed =
            c.custom ? installer.CustomInstall([&](const QString& title, const QString&) {
                dialogTitle = title;
                return fill(QString::fromUtf8(c.chosen));
            })
                     : installer.StandardInstall();
        EXPECT_EQ(installed, c.installed) << c.name;
        QStringList asked;
        for (const auto& p : prompter.prompts()) {
            asked << p.text;
            EXPECT_EQ(p.caption, QStringLiteral("確認")) << c.name;
        }
        QStringList want;
        for (const QString& q : c.questions)
            want << fill(q);
        EXPECT_EQ(asked, want) << c.name;
        // The target is checked whatever the outcome, so an accepted folder stays set even when
        // the second answer is No.
        EXPECT_EQ(installer.target(), fill(QString::fromUtf8(c.target))) << c.name;
        if (c.custom) {
            EXPECT_EQ(dialogTitle, QStringLiteral("インストールするドライブやフォルダの選択"));
        }
        // nothing on disk unless installed
        const QString where = fill(QString::fromUtf8(c.target));
        EXPECT_EQ(QFileInfo::exists(where + QStringLiteral("/soft")), c.installed) << c.name;
        // A refusal must leave no Maker folder under either base and no desktop folder.
        if (!c.installed) {
            EXPECT_FALSE(QFileInfo::exists(chosen + QStringLiteral("/Maker"))) << c.name;
            EXPECT_FALSE(QFileInfo::exists(homeDir + QStringLiteral("/Maker"))) << c.name;
            EXPECT_FALSE(QFileInfo::exists(m.home.desktop())) << c.name;
        }
    }
}

TEST(SetupInstall, CustomDialogStartsAtAnExistingTargetOnly) {
    Medium m;
    sora::ScriptedPrompter prompter;
    Installer installer(m.medium, QStringLiteral("Soft"), prompter);
    // Starts as a non-empty marker so an empty start folder proves the dialog was called with one.
    QString start = QStringLiteral("unset");
    auto dialog = [&](const QString&, const QString& from) {
        start = from;
        return QString();
    };
    installer.setTarget(m.root.filePath(QStringLiteral("absent")));
    // The stub returns an empty string, so each call ends as a cancel, before any question.
    installer.CustomInstall(dialog);
    EXPECT_EQ(start, QString());
    // Both the dialog's start and the stored target become empty when the target folder does not
    // exist.
    EXPECT_EQ(installer.target(), QString()) << "a missing target is cleared";
    installer.setTarget(m.root.path());
    installer.CustomInstall(dialog);
    EXPECT_EQ(start, m.root.path());
}

TEST(SetupInstall, ShortcutsOfTheTickedSections) {
    Medium m;
    // A shell script made executable, so its entry can point at it as a program.
    test::WriteDated(m.program + QStringLiteral("/soft"), "#!/bin/sh\n", "20240310 12:00");
    QFile::setPermissions(m.program + QStringLiteral("/soft"),
                          QFile::permissions(m.program + QStringLiteral("/soft")) |
                              QFileDevice::ExeOwner);
    // The space in the name makes the document's Exec value need quoting.
    test::WriteDated(m.program + QStringLiteral("/doc/説明 書.txt"), "text", "20240310 12:00");
    struct Case {
        const char* name;
        // Index 0 is the desktop section, as "desktop only" shows; with all three ticked,
        // start-menu entries land at the top of the applications folder and programs entries under
        // Maker.
        std::array<bool, 3> ticked;
        QStringList desktop, applications;
    };
    const Case cases[] = {
        {"none", {false, false, false}, {}, {}},
        {"desktop only", {true, false, false}, {"ソフト.desktop"}, {}},
        {"all ticked (the hidden start-menu box stays ticked)",
         {true, true, true},
         {"ソフト.desktop"},
         {"Maker/.directory", "Maker/ソフト.desktop", "Maker/資料/.directory",
          "Maker/資料/続き.desktop", "Maker/資料/説明書.desktop", "ソフト.desktop"}},
    };
    for (const Case& c : cases) {
        // The home is shared by all cases, so the previous case's entries are removed first.
        QDir(m.home.desktop()).removeRecursively();
        QDir(m.home.applications()).removeRecursively();
        sora::ScriptedPrompter prompter;
        Installer installer(m.medium, QStringLiteral("Soft"), prompter);
        installer.setTarget(m.target);
        installer.ticked = c.ticked;
        // Files are installed first so the entries point at files that exist.
        ASSERT_TRUE(installer.InstallFiles());
        installer.CreateShortcuts();
        auto names = [](const QString& folder) {
            QStringList out;
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                out << QDir(folder).relativeFilePath(it.next());
            out.sort();
            return out;
        };
        EXPECT_EQ(names(m.home.desktop()), c.desktop) << c.name;
        EXPECT_EQ(names(m.home.applications()), c.applications) << c.name;
    }
    // the entries themselves
    const QString program = m.home.applications() + QStringLiteral("/Maker/ソフト.desktop");
    EXPECT_EQ(QString::fromUtf8(test::ReadBytes(program)),
              QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=ソフト\n"
                             "Exec=%1/soft\nPath=%1\nTerminal=false\n")
                  .arg(m.target));
    // The entry file itself must be executable, not just the program it starts.
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    const QString doc = m.home.applications() + QStringLiteral("/Maker/資料/説明書.desktop");
    // The document is not a program, so it is opened through xdg-open, its path quoted for the
    // space.
    EXPECT_TRUE(
        QString::fromUtf8(test::ReadBytes(doc))
            .contains(QStringLiteral("Exec=xdg-open \"%1/doc/説明 書.txt\"\n").arg(m.target)));
    EXPECT_EQ(QString::fromUtf8(test::ReadBytes(m.home.applications() + "/Maker/.directory")),
              QStringLiteral("[Desktop Entry]\nType=Directory\nName=Maker\n"));
    for (const QString& entry :
         {program, doc, m.home.desktop() + QStringLiteral("/ソフト.desktop"),
          m.home.applications() + QStringLiteral("/Maker/資料/.directory")}) {
        const QString problems = test::ValidateDesktopEntry(entry);
        if (problems == QLatin1String("skip"))
            GTEST_SKIP() << "desktop-file-validate is not installed";
        EXPECT_EQ(problems, QString()) << entry.toStdString();
    }
}

TEST(SetupInstall, DesktopEntryQuotingAndFolders) {
    struct Case {
        const char* target;
        const char* exec;
    };
    // a target that is not a program is opened with xdg-open; reserved characters are quoted,
    // and the backslash is escaped once for the quoting and once for the entry's value
    const Case cases[] = {
        {"/opt/a b/x.html", "Exec=xdg-open \"/opt/a b/x.html\""},
        {"/opt/100%/x", "Exec=xdg-open /opt/100%%/x"},
        {"/opt/$x\\y", "Exec=xdg-open \"/opt/\\\\$x\\\\\\\\y\""},
    };
    // The trailing newline in the match makes each row check the whole Exec line.
    for (const Case& c : cases)
        EXPECT_TRUE(DesktopEntryText(QStringLiteral("n"), QString::fromUtf8(c.target), QString(),
                                     QStringLiteral("/opt"))
                        .contains(QString::fromUtf8(c.exec) + QLatin1Char('\n')))
            << c.target;

    QTemporaryDir root;
    test::TestHome home(root.path());
    // The desktop comes from user-dirs.dirs, while the start menu and programs both map to the
    // applications folder.
    EXPECT_EQ(SpecialFolder(SpecialFolderId::Desktop), home.desktop());
    EXPECT_EQ(SpecialFolder(SpecialFolderId::StartMenu), home.applications());
    EXPECT_EQ(SpecialFolder(SpecialFolderId::Programs), home.applications());
    QFile::remove(root.filePath(QStringLiteral(".config/user-dirs.dirs")));
    // Without user-dirs.dirs the desktop falls back to Desktop directly under HOME.
    EXPECT_EQ(SpecialFolder(SpecialFolderId::Desktop), root.filePath(QStringLiteral("Desktop")));
    // a link that cannot be written is reported, not raised
    EXPECT_FALSE(CreateShortcut(root.filePath(QStringLiteral("no/such/x.lnk")),
                                QStringLiteral("/bin/true"), QString(), root.path()));
    EXPECT_TRUE(CreateShortcut(root.filePath(QStringLiteral("x.lnk")), QStringLiteral("/bin/true"),
                               QString(), root.path()));
    // A .lnk name still produces a .desktop file beside it.
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("x.desktop"))));
}

// The medium that scripts/medium.sh makes, installed without a window into a temporary home and
// compared file by file with the build it came from.
TEST(SetupInstall, InstallFromTheScriptsMedium) {
    const QString buildDir = QStringLiteral(SORAMAME_BUILD_DIR);
    // Skipped rather than failed when the program has not been built.
    if (!QFileInfo(buildDir + QStringLiteral("/soramame")).isFile())
        GTEST_SKIP() << "the soramame program is not built";
    QTemporaryDir root;
    const QString medium = root.filePath(QStringLiteral("medium"));
    QProcess script;
    // Output and errors are merged so a failing script's text appears in the assertion message.
    script.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SORAMAME_BUILD_DIR"), buildDir);
    // Passed to the script together with the build folder, so it uses that existing build.
    env.insert(QStringLiteral("MEDIUM_NO_BUILD"), QStringLiteral("1"));
    script.setProcessEnvironment(env);
    script.start(
        QStringLiteral("bash"),
        {QStringLiteral(SORAMAME_SOURCE_DIR) + QStringLiteral("/scripts/medium.sh"), medium});
    // The script may take up to two minutes.
    ASSERT_TRUE(script.waitForFinished(120000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAll().constData();
    EXPECT_TRUE(QFileInfo(medium + QStringLiteral("/kestrova2")).isExecutable());
    // The definition file on the medium must decode to the program's own exclusion list.
    EXPECT_EQ(ReadDefinitionFile(medium + QStringLiteral("/setupteigi.dat")),
              QString::fromUtf8(kSoramameExclusions));

    test::TestHome home(root.filePath(QStringLiteral("home")));
    // a settings file of the user's, listed in the definition file, already installed
    const QString target = root.filePath(QStringLiteral("home/ソラマメ会計"));
    // Dated 2030 and listed in the definition file, so the install must keep this copy.
    test::WriteDated(target + QStringLiteral("/KankyoSet.ini"), "mine", "20300101 00:00");
    sora::ScriptedPrompter prompter({Answer::Yes});
    // The single Yes answers the standard-target question, whose text is then checked against the
    // expected folder.
    ASSERT_TRUE(InstallHeadless(medium, QStringLiteral("ソラマメ会計"), QString(), prompter));
    EXPECT_EQ(prompter.prompts().at(0).text,
              QStringLiteral("標準インストール先%1にインストールしますか").arg(target));

    const QString program = medium + QStringLiteral("/ソラマメ会計/Program");
    QStringList files;
    // Each file on the medium's Program folder must arrive byte for byte, and the list gathered
    // here is checked for required files below.
    QDirIterator it(program, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString rel = QDir(program).relativeFilePath(from);
        files << rel;
        EXPECT_EQ(test::ReadBytes(target + QLatin1Char('/') + rel), test::ReadBytes(from))
            << rel.toStdString();
    }
    for (const QString& must :
         {QStringLiteral("soramame"), QStringLiteral("soramame-cli"), QStringLiteral("Kamoku.ini"),
          QStringLiteral("bumon.ini"), QStringLiteral("seed/Kamoku.ini"),
          QStringLiteral("dic/ver.ini"), QStringLiteral("help/10007.html")})
        EXPECT_TRUE(files.contains(must)) << must.toStdString();
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/soramame")).isExecutable());
    EXPECT_EQ(test::ReadBytes(target + QStringLiteral("/KankyoSet.ini")), "mine");
    const QStringList entries{
        home.desktop() + QStringLiteral("/ソラマメ会計.desktop"),
        home.applications() + QStringLiteral("/ソラマメ会計.desktop"),
        home.applications() + QStringLiteral("/ソラマメ会計/ソラマメ会計.desktop"),
        home.applications() + QStringLiteral("/ソラマメ会計/ソラマメ会計 操作の手引き.desktop")};
    for (const QString& entry : entries) {
        EXPECT_TRUE(QFileInfo::exists(entry)) << entry.toStdString();
        // Unlike ShortcutsOfTheTickedSections, a missing validator only skips that check, not the
        // rest of the test.
        const QString problems = test::ValidateDesktopEntry(entry);
        if (problems != QLatin1String("skip")) {
            EXPECT_EQ(problems, QString()) << entry.toStdString();
        }
    }
    // The desktop entry starts the installed program directly, without xdg-open.
    EXPECT_TRUE(QString::fromUtf8(test::ReadBytes(entries.at(0)))
                    .contains(QStringLiteral("Exec=%1/soramame\n").arg(target)));
}
