/*
 * Exercises the file helpers on a temporary folder: CopyFiles with wildcard patterns and whole
 * folders, DeleteFiles with patterns, links and refused paths, ListFolder ordering and ForceFolder
 * creation. touch makes parent folders and writes content, and contentOf reads it back, giving an
 * empty array when the file is missing.
 */
#include "books/core/fileops.h"
#include "books/core/textfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace sora;

namespace {

void touch(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(FileOps, PatternCopyIsRecursiveAndMatchesWithoutCase) {
    QTemporaryDir dir;
    const QString src = dir.filePath("src");
    touch(src + "/KankyoTable.dat");
    touch(src + "/kankyotable.IDX");
    touch(src + "/KankyoTable");
    touch(src + "/KankyoTableX.dat");
    touch(src + "/sub/deep/a.txt", "deep");

    // The pattern matches case-insensitively and takes in the name with no extension, but not
    // KankyoTableX.dat.
    EXPECT_TRUE(CopyFiles(src + "/KankyoTable.*", dir.filePath("t1")));
    EXPECT_EQ(ListFolder(dir.filePath("t1")),
              (QStringList{"KankyoTable", "KankyoTable.dat", "kankyotable.IDX"}));

    // *.* also matches the folder sub, so t2 holds four files and sub, five entries, with the
    // nested file copied.
    EXPECT_TRUE(CopyFiles(src + "/*.*", dir.filePath("t2")));
    EXPECT_EQ(contentOf(dir.filePath("t2/sub/deep/a.txt")), QByteArray("deep"));
    EXPECT_EQ(ListFolder(dir.filePath("t2")).size(), 5);

    // A folder source is copied as a folder into the target; FilesOnly leaves sub-folders out.
    EXPECT_TRUE(CopyFiles(src, dir.filePath("t3")));
    EXPECT_TRUE(QFile::exists(dir.filePath("t3/src/sub/deep/a.txt")));
    // FilesOnly copies just the four files and leaves sub out.
    EXPECT_TRUE(CopyFiles(src + "/*.*", dir.filePath("t4"), CopyMode::FilesOnly));
    EXPECT_EQ(ListFolder(dir.filePath("t4")).size(), 4);

    // Existing files are replaced.
    touch(src + "/KankyoTable.dat", "new");
    EXPECT_TRUE(CopyFiles(src + "/KankyoTable.dat", dir.filePath("t1")));
    EXPECT_EQ(contentOf(dir.filePath("t1/KankyoTable.dat")), QByteArray("new"));

    EXPECT_FALSE(CopyFiles(dir.filePath("missing"), dir.filePath("t5")));
    EXPECT_FALSE(CopyFiles(dir.filePath("missing/*.*"), dir.filePath("t5")));
}

TEST(FileOps, CopyStaysInsideTheSource) {
    QTemporaryDir dir;
    const QString src = dir.filePath("src");
    touch(src + "/a.txt");
    touch(dir.filePath("outside/secret.txt"));
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), src + "/link"));

    // Returns false because the link is skipped, while the ordinary file is still copied.
    EXPECT_FALSE(CopyFiles(src + "/*.*", dir.filePath("t"))); // incomplete: the link is skipped
    EXPECT_TRUE(QFile::exists(dir.filePath("t/a.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("t/link")));

    // A folder copied into itself ends instead of recursing.
    EXPECT_FALSE(CopyFiles(src, src + "/inner"));
    EXPECT_FALSE(QFile::exists(src + "/inner/src/inner"));
}

TEST(FileOps, DeleteRemovesLinksNotTheirTargets) {
    QTemporaryDir dir;
    const QString d = dir.filePath("d");
    touch(d + "/set.ini");
    touch(d + "/Set.txt");
    touch(d + "/dataset.ini");
    touch(d + "/set.old/x.txt");
    touch(dir.filePath("outside/keep.txt"));
    QDir().mkpath(d + "/sub");
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), d + "/link"));

    // set.* matches set.ini, Set.txt and the folder set.old regardless of case, but not
    // dataset.ini.
    EXPECT_TRUE(DeleteFiles(d + "/set.*"));
    EXPECT_EQ(ListFolder(d), (QStringList{"dataset.ini", "link", "sub"}));

    // Deleting the folder removes the link itself; the file in the folder it points to survives.
    EXPECT_TRUE(DeleteFiles(d));
    EXPECT_FALSE(QFileInfo::exists(d));
    EXPECT_TRUE(QFile::exists(dir.filePath("outside/keep.txt")));
    // A path that is already gone counts as success.
    EXPECT_TRUE(DeleteFiles(d)); // nothing left to delete

    // Relative paths, the root, a pattern at the root and an empty path are all refused.
    EXPECT_FALSE(DeleteFiles(QStringLiteral("relative/path")));
    EXPECT_FALSE(DeleteFiles(QStringLiteral("/")));
    EXPECT_FALSE(DeleteFiles(QStringLiteral("/*.*")));
    EXPECT_FALSE(DeleteFiles(QString()));
}

TEST(FileOps, ListFolderIsAscending) {
    QTemporaryDir dir;
    for (const char* name : {"202401011200", "20240101", "202312312359", "b", "A"})
        QDir(dir.path()).mkdir(name);
    // Plain string order: the digit names first, then A before b.
    EXPECT_EQ(ListFolder(dir.path()),
              (QStringList{"202312312359", "20240101", "202401011200", "A", "b"}));
    EXPECT_TRUE(ListFolder(dir.filePath("missing")).isEmpty());

    ForceFolder(dir.filePath("20240101/x/y"));
    EXPECT_TRUE(QFileInfo(dir.filePath("20240101/x/y")).isDir());
    touch(dir.filePath("file"));
    // ForceFolder throws FileError when a component of the path is an existing file.
    EXPECT_THROW(ForceFolder(dir.filePath("file/x")), FileError);
}
