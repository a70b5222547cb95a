/*
 * Tests that grid column widths are saved to and loaded from a text file with one block per name:
 * a name line, column=width lines, and a closing [END] line. Each test pairs saves and loads on
 * the same temporary folder and then checks the exact lines on disk. That way every case shows
 * both the round trip and the file layout that the two functions keep.
 */
#include "books/core/gridsize.h"
#include "books/core/textfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace sora;

namespace {

// Both "kasi" and "kasikata" appear so that a key that is the prefix of another key must be
// matched whole, not by how a line starts.
const QString kSlipColumns = QStringLiteral("bumon,kari,karikata,tekiyo,kasikata,kasi");

// Reads back the lines of the grid file; the name can be overridden for the test where the file on
// disk is spelt in another case.
QStringList fileLines(const QTemporaryDir& dir,
                      const QString& name = QStringLiteral("GridSize.dat")) {
    return ReadTextLines(dir.filePath(name));
}

} // namespace

TEST(GridSize, RoundTripKeepsEveryWidthAndFileFormat) {
    QTemporaryDir dir;
    // With no file yet, loading gives an empty string rather than default widths.
    EXPECT_EQ(LoadGridSizes(dir.path(), QStringLiteral("furika"), kSlipColumns), QString());

    SaveGridSizes(dir.path(), QStringLiteral("furika"), kSlipColumns,
                  QStringLiteral("80,90,100,200,110,95"));
    EXPECT_EQ(LoadGridSizes(dir.path(), QStringLiteral("furika"), kSlipColumns),
              QStringLiteral("80,90,100,200,110,95"));
    // Saving again replaces lines in place: "kasi" does not touch "kasikata" and nothing doubles.
    SaveGridSizes(dir.path(), QStringLiteral("FURIKA"), kSlipColumns,
                  QStringLiteral("81,91,101,201,111,70"));
    // The block name is matched without regard to case: the save under "FURIKA" updated the
    // "furika" block, and its name line keeps the spelling it already had.
    EXPECT_EQ(LoadGridSizes(dir.path(), QStringLiteral("furika"), kSlipColumns),
              QStringLiteral("81,91,101,201,111,70"));
    EXPECT_EQ(fileLines(dir), (QStringList{"furika", "bumon=81", "kari=91", "karikata=101",
                                           "tekiyo=201", "kasikata=111", "kasi=70", "[END]"}));

    QFile f(dir.filePath("GridSize.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The line list above hides line ends, so the raw bytes are checked to show that lines end in
    // CRLF.
    EXPECT_TRUE(f.readAll().startsWith("furika\r\nbumon=81\r\n"));
}

TEST(GridSize, PrefixColumnKeysAndMissingLines) {
    QTemporaryDir dir;
    // A block that knows only "kasikata"; the file name differs in case.
    WriteTextLines(dir.filePath("gridsize.DAT"), {"moto", " kasikata =150", "", "[END]"});
    // While the block exists, any column it lacks gets 64; spaces around key and width are
    // tolerated, so kasikata reads 150 and kasi does not borrow that value.
    EXPECT_EQ(LoadGridSizes(dir.path(), QStringLiteral("MOTO"), QStringLiteral("kasi,kasikata,x")),
              QStringLiteral("64,150,64"));

    SaveGridSizes(dir.path(), QStringLiteral("moto"), QStringLiteral("kasi,kasikata"),
                  QStringLiteral("77,160"));
    EXPECT_FALSE(QFile::exists(dir.filePath("GridSize.dat"))); // the existing file is used
    // The known key is replaced where it stands, the blank line stays, and the new key is inserted
    // just before [END].
    EXPECT_EQ(fileLines(dir, QStringLiteral("gridsize.DAT")),
              (QStringList{"moto", "kasikata=160", "", "kasi=77", "[END]"}));
    EXPECT_EQ(LoadGridSizes(dir.path(), QStringLiteral("moto"), QStringLiteral("kasikata,kasi")),
              QStringLiteral("160,77"));
}

TEST(GridSize, MissingBlockIsAppendedAfterAnEmptyLine) {
    QTemporaryDir dir;
    const QStringList first{"furika", "bumon=81", "[END]"};
    WriteTextLines(dir.filePath("GridSize.dat"), first);
    // A block that is absent gives an empty string, not 64 for each column.
    EXPECT_EQ(LoadGridSizes(dir.path(), QStringLiteral("moto"), QStringLiteral("zan")), QString());

    SaveGridSizes(dir.path(), QStringLiteral("moto"), QStringLiteral("hizuke,zan"),
                  QStringLiteral("60,120"));
    // The new block is set off from the earlier one by a single empty line, and the earlier block
    // is left as it was.
    EXPECT_EQ(fileLines(dir), first + QStringList({"", "moto", "hizuke=60", "zan=120", "[END]"}));
    EXPECT_EQ(LoadGridSizes(dir.path(), QStringLiteral("furika"), QStringLiteral("bumon")),
              QStringLiteral("81"));
    EXPECT_EQ(LoadGridSizes(dir.path(), QStringLiteral("moto"), QStringLiteral("zan,hizuke")),
              QStringLiteral("120,60"));
}

TEST(GridSize, ColumnCaptions) {
    EXPECT_EQ(ColumnCaption(QStringLiteral("tekiyo")), QStringLiteral("摘   要"));
    EXPECT_EQ(ColumnCaption(QStringLiteral("kamokutekiyo")), QStringLiteral("科  目・摘  要"));
    EXPECT_EQ(ColumnCaption(QStringLiteral("den")), QStringLiteral("伝No"));
    // Column names are matched with exact case, so an unknown spelling gives an empty caption.
    EXPECT_EQ(ColumnCaption(QStringLiteral("Tekiyo")), QString());
}
