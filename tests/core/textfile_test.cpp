// Writing settings and other text files: a failed write at any step keeps the old file as it
// was and says which file and why; a full disk (a small tmpfs) included.

#include "books/core/context.h"
#include "books/core/gridsize.h"
#include "books/core/ini.h"
#include "books/core/settings.h"
#include "books/core/textfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace sora;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare equal; that is why the tests first assert that the starting content is not empty.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Removes the injected fault when the test ends, however it ends.
struct FaultGuard {
    // Clears both the in-process fault hook and the environment variable, so an assertion that
    // fails part-way through cannot leave an injected fault active for later tests.
    ~FaultGuard() {
        SetWriteFault({});
        qunsetenv("SORAMAME_WRITE_FAULT");
    }
};

// Settings sections with blank lines between them, reused by several tests as the known starting
// content of a settings file.
const QStringList kSettings{
    "[簡易編集]",          "設定=する",           "",       "[会計セット]", "会期=1", "", "[1]",
    "開始年月日=20240401", "終了年月日=20250331", "年度=6", "データ=2024",  "更新=可"};

} // namespace

TEST(WriteFileSafely, AFailureAtAnyStepKeepsTheOldFile) {
    FaultGuard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath("KankyoSet.ini");
    WriteTextLines(path, kSettings);
    const QByteArray before = contentOf(path);
    ASSERT_FALSE(before.isEmpty());

    // One row per write step: the errno injected at that step and a piece of text the resulting
    // FileError message must contain.
    struct Case {
        WriteStep step;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {WriteStep::Open, EACCES, "権限"},          {WriteStep::Write, ENOSPC, "空き容量"},
        {WriteStep::Sync, EIO, "読み書き"},         {WriteStep::Close, ENOSPC, "空き容量"},
        {WriteStep::Rename, EROFS, "読み取り専用"},
    };
    for (const Case& c : cases) {
        // The hook is asked at each step of the write and fails only the step this case names;
        // returning 0 lets every other step proceed. It captures c by reference, and the hook is
        // replaced on the next iteration and cleared after the loop.
        SetWriteFault([&](const QString&, WriteStep step) { return step == c.step ? c.error : 0; });
        try {
            WriteIni(path, "会計セット", "会期", "2");
            // ADD_FAILURE rather than FAIL, so the loop goes on and the content and leftover-file
            // checks below still run for this step.
            ADD_FAILURE() << "no error at step " << static_cast<int>(c.step);
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason)))
                << e.message().toStdString();
        }
        EXPECT_EQ(contentOf(path), before) << static_cast<int>(c.step);
        // No temporary file is left beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"KankyoSet.ini"});
    }

    // With the hook cleared, the same update must go through, so the failed attempts left nothing
    // behind that blocks a later write.
    SetWriteFault({});
    WriteIni(path, "会計セット", "会期", "2");
    EXPECT_EQ(ReadIni(path, "会計セット", "会期"), "2");
}

TEST(WriteFileSafely, KeepsPermissionsAndSymbolicLinks) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real.ini");
    WriteTextLines(real, {"a"});
    // Mode 0600 is set on the target so the check at the end can tell whether a rewrite keeps it.
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    const QString link = dir.filePath("form.ini");
    ASSERT_TRUE(QFile::link(real, link));
    // Writing through the link must update the target and leave the link itself a symbolic link.
    // The content check shows each line is written with CRLF.
    WriteTextLines(link, {"b"});
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentOf(real), QByteArray("b\r\n"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WriteFileSafely, TheEnvironmentNamesFilesAndStepsThatFail) {
    FaultGuard guard;
    QTemporaryDir dir;
    const QString kankyo = dir.filePath("KankyoSet.ini");
    const QString grid = dir.filePath("GridSize.dat");
    WriteTextLines(kankyo, kSettings);
    WriteTextLines(grid, {"k", "a=10", "[END]"});
    const QByteArray kankyoBefore = contentOf(kankyo);
    const QByteArray gridBefore = contentOf(grid);

    // A step name, a colon, then comma-separated file names; the lower-case kankyoset.ini and the
    // space after the comma show that matching ignores case and the spaces around names.
    qputenv("SORAMAME_WRITE_FAULT", "sync:kankyoset.ini, GridSize.dat");
    EXPECT_THROW(WriteIni(kankyo, "1", "貸借統一", "0"), FileError);
    EXPECT_THROW(SaveGridSizes(dir.path(), "k", "a", "20"), FileError);
    EXPECT_EQ(contentOf(kankyo), kankyoBefore);
    EXPECT_EQ(contentOf(grid), gridBefore);
    WriteTextLines(dir.filePath("CkSet.ini"), {"[BackUp設定]"}); // not named: written

    // An asterisk names every file, so even CkSet.ini now fails at the rename and keeps the line
    // written above.
    qputenv("SORAMAME_WRITE_FAULT", "rename:*");
    EXPECT_THROW(WriteTextLines(dir.filePath("CkSet.ini"), {"x"}), FileError);
    EXPECT_EQ(ReadTextLines(dir.filePath("CkSet.ini")), QStringList{"[BackUp設定]"});
}

// A full disk: a tmpfs of a few pages, filled up. Needs the right to mount (root); skipped
// where the mount is refused.
class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A 64 KiB tmpfs is mounted over the still-empty temporary directory; mounting needs
        // privileges, so a refusal skips the test instead of failing it.
        if (::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=64k") !=
            0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        mounted = true;
    }
    void TearDown() override {
        // Unmounts only what SetUp mounted; gtest runs TearDown before the fixture's members are
        // destroyed, so the mount is gone before dir removes its folder.
        if (mounted)
            ::umount(QFile::encodeName(dir.path()).constData());
    }
    // Fills the file system until no byte more fits.
    void fill() {
        // Unbuffered, so each write reaches the file system at once and a short write shows the
        // moment space runs out.
        QFile f(dir.filePath("filler"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) {
        }
        // Once whole blocks stop fitting, single bytes take up whatever is left, so afterwards no
        // write of any size fits.
        const QByteArray byte(1, 'x');
        while (f.write(byte) == 1) {
        }
    }

    QTemporaryDir dir;
    bool mounted = false;
};

TEST_F(FullDiskTest, SettingsFilesStayWholeAndTheLoadFails) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("dat/2024")));
    const QString kankyo = dir.filePath("KankyoSet.ini");
    const QString ver = dir.filePath("dat/2024/Ver.ini");
    WriteTextLines(kankyo, kSettings); // without 貸借統一: loading completes the section
    WriteTextLines(ver, {"[バージョン]", "設定=2081"});
    const QByteArray kankyoBefore = contentOf(kankyo);
    const QByteArray verBefore = contentOf(ver);
    fill();

    AppContext ctx(dir.path());
    try {
        // The load has to write the missing key back into the settings file; on the full disk that
        // write fails, and the load must throw an error naming the file.
        LoadSettings(ctx);
        ADD_FAILURE() << "the load reported success on a full disk";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains("KankyoSet.ini")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("空き容量")) << e.message().toStdString();
    }
    // PeriodStart still 0 shows that the failed load applied none of the settings it read.
    EXPECT_EQ(ctx.Seti.PeriodStart, 0);
    EXPECT_THROW(WriteIni(ver, "バージョン", "設定", "2082"), FileError);
    // Three copies of the settings are larger than the file already on disk, so this write needs
    // room the disk does not have.
    EXPECT_THROW(WriteTextLines(kankyo, kSettings + kSettings + kSettings), FileError);
    EXPECT_EQ(contentOf(kankyo), kankyoBefore);
    EXPECT_EQ(contentOf(ver), verBefore);

    // With room again, the same writes succeed.
    ASSERT_TRUE(QFile::remove(dir.filePath("filler")));
    // With space freed, the load writes the missing key, which reads back as 0 below, and the
    // period start is applied.
    LoadSettings(ctx);
    EXPECT_EQ(ctx.Seti.PeriodStart, 20240401);
    EXPECT_EQ(ReadIni(kankyo, "1", "貸借統一"), "0");
}
