/*
 * Checks the online update paths against a local HTTP server whose root is a temporary folder
 * acting as the maker's web folder. Version numbers are read from a set.ini on that server and
 * compared with the local copy. ConcludeVersionUp then picks between the up-to-date message, a
 * question and starting the updater; the tests pass it a lambda that records the program and its
 * arguments. The help update fetches a packed archive and either swaps in the whole help folder or
 * leaves it as it was. The last test drives the same check through the command-line entry point.
 */
#include "core/fixture.h"
#include "core/http_server.h"

#include "app/be_up/updater.h"
#include "books/core/textfile.h"
#include "cli/cli.h"
#include "online/core/helpupdate.h"
#include "online/core/versionup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace sora;

namespace {

// Creates any missing parent folders, then overwrites the file. A failed open fails the test, but
// ASSERT_TRUE returns only from this helper, not from its caller.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Yields the marker "<missing>" for a file that cannot be opened, so an absent file never compares
// equal to an empty one.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The maker's web folder on a local server.
struct Maker {
    // Declared before web because members are built in declaration order and the server is given
    // this folder's path.
    QTemporaryDir folder;
    soratest::LocalHttpServer web{folder.path()};
    // Puts set.ini at the served root, encoded as CP932.
    void setIni(const QString& text) {
        Write(folder.filePath("set.ini"), EncodeCp932(text, "set.ini"));
    }
};

} // namespace

// Section and key names match regardless of case, and spaces around '=' are accepted (the 2090
// case). A key found only in another section, an empty value, letters, "20-83" and a page that is
// not INI text all count as 0.
TEST(VersionUp, ServerNumbersCountMissingOrUnreadableValuesAsZero) {
    struct Case {
        const char* text;
        const char* key;
        int number;
    } cases[] = {
        {"[DODar]\r\nVer=2083\r\nHELP=20240401\r\n", "Ver", 2083},
        {"[DODar]\r\nVer=2083\r\nHELP=20240401\r\n", "HELP", 20240401},
        {"[dodar]\nver = 2090\n", "Ver", 2090},
        {"[Other]\r\nVer=2083\r\n[DODar]\r\nHELP=1\r\n", "Ver", 0},
        {"[DODar]\r\nVer=\r\n", "Ver", 0},
        {"[DODar]\r\nVer=abc\r\n", "Ver", 0},
        {"[DODar]\r\nVer=20-83\r\n", "Ver", 0},
        {"<html>not found</html>", "Ver", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ServerNumber(QString::fromUtf8(c.text), c.key), c.number);
    }
}

// The file is named Ver設定.ini and holds a [Ver設定] header, set=, offline=0 and GETURL= with the
// given URL. Each line ends in CR LF, and the file is compared byte for byte after CP932 encoding.
TEST(VersionUp, TheHandOverFileHasItsFourLinesInShiftJisWithCrLf) {
    soratest::BooksFixture f(20240401, 20250331, "2024", false);
    const QString path = WriteVerSetting(f.ctx, "http://127.0.0.1:9/maker/");
    EXPECT_EQ(QFileInfo(path).fileName(), "Ver設定.ini");
    EXPECT_EQ(ReadAll(path),
              EncodeCp932("[Ver設定]\r\nset=" + kUpdateSet +
                              "\r\noffline=0\r\nGETURL=http://127.0.0.1:9/maker/\r\n",
                          "x"));
}

TEST(VersionUp, TheSystemNameIsThisPlatformsAndNeverAVistaOne) {
    const QString name = WindowsName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(name.contains("Vista"));
}

// With the local set.ini at 2082, only a strictly higher server number (2083, 3000) asks the
// question. An equal, older or missing number gives UpToDate, and the message is shown only when
// the check is not automatic. Cancel gives Declined, and a missing set.ini gives Failed with the
// HTTP open error.
TEST(VersionUp, TheCheckOffersOnlyANewerVersionAndStartsTheUpdaterOnOk) {
    const QString question =
        "ソラマメ会計の最新版が見つかりました。バージョンアップを行いますか。\r"
        "※バージョンアップは自動的に行われ､その後にソラマメ会計に戻ります｡";
    const QString upToDate = "ご使用のプログラムが最新版です";
    struct Case {
        const char* name;
        const char* setIni; // nullptr: no "set.ini" on the server
        bool automatic;
        Answer answer;
        VersionUpOutcome outcome;
        QString prompt; // the one prompt shown, empty for none
    } cases[] = {
        {"equal", "[DODar]\r\nVer=2082\r\n", false, Answer::Ok, VersionUpOutcome::UpToDate,
         upToDate},
        {"older", "[DODar]\r\nVer=2081\r\n", false, Answer::Ok, VersionUpOutcome::UpToDate,
         upToDate},
        {"equal, automatic", "[DODar]\r\nVer=2082\r\n", true, Answer::Ok,
         VersionUpOutcome::UpToDate, QString()},
        {"no key", "[DODar]\r\nHELP=20240101\r\n", false, Answer::Ok, VersionUpOutcome::UpToDate,
         upToDate},
        {"newer, cancelled", "[DODar]\r\nVer=2083\r\n", false, Answer::Cancel,
         VersionUpOutcome::Declined, question},
        {"newer, automatic", "[DODar]\r\nVer=2083\r\n", true, Answer::Ok, VersionUpOutcome::Started,
         question},
        {"newer", "[DODar]\r\nVer=3000\r\n", false, Answer::Ok, VersionUpOutcome::Started,
         question},
        {"no set.ini", nullptr, true, Answer::Ok, VersionUpOutcome::Failed, kHttpOpenError},
    };
    Maker maker;
    QTemporaryDir programDir;
    // An executable be_up in the program folder lets UpdaterPlaceOf find an updater; the starter
    // lambda below records the call instead of running anything.
    Write(programDir.filePath("be_up"), "#!/bin/sh\n");
    QFile(programDir.filePath("be_up"))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const UpdaterPlace place = UpdaterPlaceOf(programDir.path(), "/opt/soramame/soramame");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        soratest::BooksFixture f(20240401, 20250331, "2024", false);
        f.prompter.push(c.answer);
        // All cases share one server, so the previous case's set.ini is removed first; the
        // no-set.ini case depends on this.
        QFile::remove(maker.folder.filePath("set.ini"));
        if (c.setIni)
            maker.setIni(c.setIni);
        // Each case's books get their own local set.ini at version 2082.
        Write(f.ctx.path(files::SetIni), "[DODar]\r\nVer=2082\r\n"); // the local copy
        QString started;
        QStringList startArgs;
        const VersionCheck check = CheckVersion(maker.web.url(), f.ctx.Seti.DataVersion, 2);
        const VersionUpOutcome outcome =
            ConcludeVersionUp(f.ctx, check, c.automatic, maker.web.url(), place,
                              [&](const QString& program, const QStringList& args) {
                                  started = program;
                                  startArgs = args;
                                  return true;
                              });
        EXPECT_EQ(outcome, c.outcome);
        if (c.prompt.isEmpty()) {
            EXPECT_TRUE(f.prompter.prompts().isEmpty());
        } else {
            ASSERT_EQ(f.prompter.prompts().size(), 1);
            EXPECT_EQ(f.prompter.prompts().first().text, c.prompt);
        }
        // Starting swaps the files: the Ver設定 hand-over file appears and the local set.ini is
        // gone. Every other outcome keeps the local copy and writes no hand-over file.
        const bool go = c.outcome == VersionUpOutcome::Started;
        EXPECT_EQ(started, go ? programDir.filePath("be_up") : QString());
        EXPECT_EQ(PathExists(f.ctx.appDir(), kVerSettingFile), go);
        EXPECT_EQ(PathExists(f.ctx.appDir(), files::SetIni), !go);
        if (go) {
            // Only the first five arguments are checked: the hand-over file, the program folder
            // and the program to restart.
            EXPECT_EQ(startArgs.mid(0, 5),
                      (QStringList{f.ctx.path(kVerSettingFile), "--program-dir", programDir.path(),
                                   "--restart", "/opt/soramame/soramame"}));
            EXPECT_EQ(ReadTextLines(f.ctx.path(kVerSettingFile)).last(),
                      "GETURL=" + maker.web.url());
        }
    }
}

// A newer version is accepted with Ok, but the program folder has no be_up. The outcome is Failed,
// the starter is never called and no hand-over file is written.
TEST(VersionUp, AMissingUpdaterIsToldAndNothingIsHandedOver) {
    Maker maker;
    maker.setIni("[DODar]\r\nVer=2083\r\n");
    QTemporaryDir programDir; // no be_up in it
    soratest::BooksFixture f(20240401, 20250331, "2024", false);
    f.prompter.push(Answer::Ok);
    const VersionCheck check = CheckVersion(maker.web.url(), 2082, 2);
    bool started = false;
    EXPECT_EQ(ConcludeVersionUp(f.ctx, check, false, maker.web.url(),
                                UpdaterPlaceOf(programDir.path(), "x"),
                                [&](const QString&, const QStringList&) { return started = true; }),
              VersionUpOutcome::Failed);
    EXPECT_FALSE(started);
    EXPECT_FALSE(PathExists(f.ctx.appDir(), kVerSettingFile));
    EXPECT_TRUE(
        f.prompter.lastText().startsWith("バージョンアップ用のプログラムが見つかりません。"));
}

namespace {

// A help archive with the given pages, placed as the maker publishes it.
void PublishHelp(const Maker& maker, const QMap<QString, QByteArray>& pages) {
    // The pages are written to a scratch folder and packed into the archive at HelpArchivePath
    // under the maker's help folder; a packing error is printed with the failure.
    QTemporaryDir src;
    for (auto it = pages.begin(); it != pages.end(); ++it)
        Write(src.filePath(it.key()), it.value());
    QString error;
    QDir().mkpath(maker.folder.filePath("help"));
    ASSERT_TRUE(
        beup::PackCabinet(src.path(), maker.folder.filePath(HelpArchivePath("Soramame")), &error))
        << error.toStdString();
}

// Maps each plain or hidden file directly inside the folder to its bytes; subfolders are not
// listed.
QMap<QString, QByteArray> FolderFiles(const QString& folder) {
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        out.insert(name, ReadAll(QDir(folder).filePath(name)));
    return out;
}

} // namespace

// The server's HELP date is compared with the installed help. With no local help even 20200101 is
// offered, and 29991231 is offered over old help; today's date or an empty value counts as up to
// date. The completion message shows the server date as yyyy/MM/dd, while InstalledHelpDate
// reports today. A switch replaces the folder whole, so gone.html disappears.
TEST(HelpUpdate, ANewerHelpIsOfferedAndSwitchedInWhole) {
    const QMap<QString, QByteArray> fresh{{"10007.html", "<p>新しい</p>"},
                                          {"10021.html", "<p>b</p>"}};
    const QMap<QString, QByteArray> old{{"10007.html", "<p>古い</p>"}, {"gone.html", "x"}};
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    struct Case {
        const char* name;
        bool localHelp;
        QString serverDate;
        Answer answer;
        QStringList prompts;
        bool replaced;
    } cases[] = {
        {"no local help",
         false,
         "20200101",
         Answer::Yes,
         {"ヘルプの最新版が見つかりました。更新を行いますか。\r※バージョンアップは自動的に行われ､そ"
          "の後に"
          "ソラマメ会計に戻ります｡",
          "ヘルプの更新が完了しました(2020/01/01)"},
         true},
        {"newer, declined",
         true,
         "29991231",
         Answer::No,
         {"ヘルプの最新版が見つかりました。更新を行いますか。\r※バージョンアップは自動的に行われ､そ"
          "の後に"
          "ソラマメ会計に戻ります｡"},
         false},
        {"newer",
         true,
         "29991231",
         Answer::Yes,
         {"ヘルプの最新版が見つかりました。更新を行いますか。\r※バージョンアップは自動的に行われ､そ"
          "の後に"
          "ソラマメ会計に戻ります｡",
          "ヘルプの更新が完了しました(2999/12/31)"},
         true},
        {"same day", true, today, Answer::Yes, {"ご使用のプログラムが最新版です"}, false},
        {"no key", true, "", Answer::Yes, {"ご使用のプログラムが最新版です"}, false},
    };
    Maker maker;
    // One archive serves every case; only set.ini is rewritten for each one.
    PublishHelp(maker, fresh);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        soratest::BooksFixture f(20240401, 20250331, "2024", false);
        QTemporaryDir program;
        const QString help = program.filePath("help");
        if (c.localHelp)
            for (auto it = old.begin(); it != old.end(); ++it)
                Write(QDir(help).filePath(it.key()), it.value());
        maker.setIni("[DODar]\r\nVer=2082\r\nHELP=" + c.serverDate + "\r\n");
        f.prompter.push(c.answer);
        HelpVerUp(f.ctx, maker.web.url(), help, 2);
        QStringList texts;
        for (const auto& p : f.prompter.prompts())
            texts << p.text;
        EXPECT_EQ(texts, c.prompts);
        // Replaced help must equal the archive exactly; otherwise the old pages, or nothing when
        // there was no help, are left as they were.
        EXPECT_EQ(FolderFiles(help),
                  c.replaced ? fresh : (c.localHelp ? old : QMap<QString, QByteArray>{}));
        if (c.replaced) {
            EXPECT_EQ(InstalledHelpDate(help), today.toInt());
        }
        // nothing is left beside the help folder
        EXPECT_EQ(
            QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            c.replaced || c.localHelp ? QStringList{"help"} : QStringList{});
    }
}

// Two bytes of a packed name are overwritten with "..", which keeps the archive's length, so one
// entry names a path above the help folder. The update must refuse it, keep the old page and write
// nothing beside the folder.
TEST(HelpUpdate, AnArchiveWithAPathOutsideItsFolderIsRefusedAndTheOldHelpStays) {
    Maker maker;
    // "xx\evil.html" packed, then its name turned into "..\evil.html" in the archive's header
    PublishHelp(maker, {{"xx/evil.html", "bad"}, {"10007.html", "new"}});
    const QString cab = maker.folder.filePath(HelpArchivePath("Soramame"));
    QByteArray bytes = ReadAll(cab);
    // Names are stored with backslashes inside the archive, so the search uses that form.
    const int at = bytes.indexOf("xx\\evil.html");
    ASSERT_GE(at, 0);
    bytes.replace(at, 2, "..");
    Write(cab, bytes);
    maker.setIni("[DODar]\r\nHELP=29991231\r\n");

    soratest::BooksFixture f(20240401, 20250331, "2024", false);
    QTemporaryDir program;
    const QString help = program.filePath("help");
    Write(QDir(help).filePath("10007.html"), "old");
    f.prompter.push(Answer::Yes);
    HelpVerUp(f.ctx, maker.web.url(), help, 2);
    EXPECT_TRUE(f.prompter.lastText().startsWith("アーカイブに不正なファイル名があります"))
        << f.prompter.lastText().toStdString();
    EXPECT_EQ(FolderFiles(help), (QMap<QString, QByteArray>{{"10007.html", "old"}}));
    EXPECT_FALSE(QFileInfo::exists(program.filePath("evil.html")));
    EXPECT_EQ(
        QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"help"});
}

// Each case runs check-update in a fresh home folder with a one-second timeout. The output gives
// local 2082, the server's number (0 when Ver is absent) and "offered" only for a higher number. A
// server that never answers gives exit code 1 and the HTTP open error on the error stream.
TEST(VersionUp, CheckUpdateCommandPrintsBothVersionsAndTheOffer) {
    Maker maker;
    soratest::SilentServer silent;
    struct Case {
        const char* setIni; // nullptr: the server is silent
        int rc;
        QString out;
        QString err;
    } cases[] = {
        {"[DODar]\r\nVer=2082\r\n", 0, "local: 2082\nremote: 2082\nupdate: none\n", ""},
        {"[DODar]\r\nVer=2100\r\n", 0, "local: 2082\nremote: 2100\nupdate: offered\n", ""},
        {"[DODar]\r\n", 0, "local: 2082\nremote: 0\nupdate: none\n", ""},
        {nullptr, 1, "", kHttpOpenError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        QTemporaryDir home;
        QString url = maker.web.url();
        if (c.setIni)
            maker.setIni(c.setIni);
        else
            url = silent.url();
        QString out, err;
        QTextStream o(&out), e(&err);
        const int rc =
            RunCli({"--home", home.path(), "check-update", "--url", url, "--timeout", "1"}, o, e,
                   QDir::currentPath());
        // QTextStream buffers its output, so both streams are flushed before the strings are
        // compared.
        o.flush();
        e.flush();
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(out, c.out);
        EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
    }
}
