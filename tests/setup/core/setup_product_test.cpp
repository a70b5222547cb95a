// The medium's products, the Shortcut.ini scan, the shortcut sections and the setup definition
// file.

#include "medium_fixture.h"

#include "books/core/textfile.h"
#include "setup/core/definition.h"
#include "setup/core/product.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrova;

// ListProducts keeps only the medium's immediate subfolders that hold a file named exactly
// shortcut.ini, compared without regard to letter case. The expected order is by code point:
// "Beta" and "Lower" sort before "alpha", and the Japanese name comes last. A folder with only a
// Program subfolder, a ".bak" name and a Shortcut.ini lying at the medium root are all left out.
TEST(SetupProducts, FoldersWithShortcutIniInNameOrder) {
    QTemporaryDir medium;
    test::MakeProduct(medium.path(), QStringLiteral("ソラマメ会計"), {QStringLiteral("[AppPh]")});
    test::MakeProduct(medium.path(), QStringLiteral("Beta"), {});
    test::MakeProduct(medium.path(), QStringLiteral("alpha"), {});
    QDir(medium.path()).mkpath(QStringLiteral("NoIni/Program"));
    test::WriteText(medium.path() + QStringLiteral("/Loose/shortcut.INI.bak"), {});
    test::WriteText(medium.path() + QStringLiteral("/Lower/shortcut.ini"), {}); // case ignored
    test::WriteText(medium.path() + QStringLiteral("/Shortcut.ini"), {});       // not a folder
    EXPECT_EQ(ListProducts(medium.path()),
              (QStringList{QStringLiteral("Beta"), QStringLiteral("Lower"), QStringLiteral("alpha"),
                           QStringLiteral("ソラマメ会計")}));
    // A medium folder that does not exist gives an empty list and does not throw.
    EXPECT_EQ(ListProducts(medium.path() + QStringLiteral("/missing")), QStringList());
}

// Each case writes its lines to a fresh Shortcut.ini and checks all five ProductInfo fields. The
// rules these cases fix: key 0 under [AppPh] sets the target; the other keys' values join into
// folderName with '/'. shown is desktop, start menu, programs in that order. [DESKTOP] is not the
// desktop header, so in the third case 3=C still joins the app folder. "MyChkBox=1" counts as a
// ticked box.
TEST(SetupProducts, ShortcutIniScan) {
    struct Case {
        const char* name;
        QStringList lines;
        QString target, folderName;
        bool custom;
        std::array<bool, 3> shown;
        QString licence;
    };
    const std::vector<Case> cases = {
        {"app folder joined, key 0 sets the target",
         {"[AppPh]", "0=/opt/kaikei", "1=Maker", "2=Soft"},
         "/opt/kaikei",
         "/opt/kaikei/Maker/Soft",
         false,
         {false, false, false},
         ""},
        {"check boxes by value 1 only; key lines before any section do not count",
         {"ChkBox=1", "[デスクトップ]", "ChkBox=1", "[スタートメニュー]", "ChkBox=0",
          "[プログラム]", "MyChkBox=1"},
         "",
         "",
         false,
         {true, false, true},
         ""},
        {"headers without regard to case; an unknown header keeps the section",
         {"[appph]", "1=A", "[other]", "2=B", "[DESKTOP]", "3=C"},
         "",
         "A/B/C",
         false,
         {false, false, false},
         ""},
        {"the scan stops before [END]; a line without = is its own value",
         {"[AppPh]", "Soft", "[END]", "1=After", "[デスクトップ]", "ChkBox=1"},
         "",
         "Soft",
         false,
         {false, false, false},
         ""},
        {"custom install read as INI, anywhere in the file, even after [END]",
         {"[AppPh]", "1=A", "[END]", "[カスタム]", " SET = 1 "},
         "",
         "A",
         true,
         {false, false, false},
         ""},
        {"custom install off for another value",
         {"[カスタム]", "SET=2"},
         "",
         "",
         false,
         {false, false, false},
         ""},
        {"licence lines with their blank lines, trailing blanks dropped",
         {"[lisence]", "第1条", "", "本文=そのまま", "", "[AppPh]", "1=X"},
         "",
         "X",
         false,
         {false, false, false},
         "第1条\n\n本文=そのまま"},
    };
    // A new temporary folder per case keeps one case's file from leaking into the next; streaming
    // c.name labels any failure with its case.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Shortcut.ini"));
        test::WriteText(ini, c.lines);
        const ProductInfo info = ReadProductInfo(ini);
        EXPECT_EQ(info.target, c.target) << c.name;
        EXPECT_EQ(info.folderName, c.folderName) << c.name;
        EXPECT_EQ(info.customAllowed, c.custom) << c.name;
        EXPECT_EQ(info.shown, c.shown) << c.name;
        EXPECT_EQ(info.licence, c.licence) << c.name;
    }
}

namespace {
// Flattens steps into "dir:folder" and "link:name>target" tokens joined by single spaces, so an
// empty step list compares equal to "".
QString Describe(const QList<ShortcutStep>& steps) {
    QStringList out;
    for (const ShortcutStep& s : steps)
        out << (s.isFolder
                    ? QStringLiteral("dir:") + s.folder
                    : QStringLiteral("link:") + s.linkName + QLatin1Char('>') + s.targetFile);
    return out.join(QLatin1Char(' '));
}
} // namespace

// The cases pin down these rules of SectionSteps. The scan never treats the first line as a
// header. A level value is read from its third character, so "1Level" yields "evel" and "9=Nine"
// yields "Nine". A level key of 0 adds nothing. The key must contain "ShortCut" in that exact
// case, so "MyShortCut" matches but "shortcut1" does not.
TEST(SetupProducts, ShortcutSectionRuns) {
    struct Case {
        const char* name;
        QStringList lines;
        ShortcutSection section;
        QString steps;
    };
    const std::vector<Case> cases = {
        {"levels stay in force, ChkBox ignored, ends at the empty line",
         {"; top", "[プログラム]", "ChkBox=1", "1=Maker", "ShortCut1=Soft,soft", "2=Sub",
          "ShortCut2=Help,help/index.html", "", "ShortCut3=Late,late"},
         ShortcutSection::Programs,
         "dir:Maker link:Soft>soft dir:Sub link:Help>help/index.html"},
        {"a section without an empty line runs on into the next",
         {"x", "[デスクトップ]", "ShortCut1=A,a", "[スタートメニュー]", "1=Group", "ShortCut1=B,b",
          ""},
         ShortcutSection::Desktop,
         "link:A>a dir:Group link:B>b"},
        {"a header on the very first line does not count",
         {"[デスクトップ]", "ShortCut1=A,a", "", "[デスクトップ]", "ShortCut1=B,b"},
         ShortcutSection::Desktop,
         "link:B>b"},
        {"header without regard to case; ShortCut with its exact case only",
         {"x", "[スタートメニュー]", "shortcut1=No,no", "MyShortCut=Yes,yes"},
         ShortcutSection::StartMenu,
         "link:Yes>yes"},
        {"0 is no level; the level text starts at the third character",
         {"x", "[プログラム]", "0=Zero", "9=Nine", "1Level"},
         ShortcutSection::Programs,
         "dir:Nine dir:evel"},
        {"a missing section gives nothing",
         {"x", "[デスクトップ]", "ShortCut=A,a"},
         ShortcutSection::Programs,
         ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(SectionSteps(c.lines, c.section)), c.steps) << c.name;
}

// Round-trips an empty list, one name and a comma list with a non-ASCII name. It then checks that
// the first five UTF-8 bytes of a non-empty list do not appear in the file; for the empty list
// that check passes trivially.
TEST(SetupDefinition, RoundTripAndRefusals) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("setupteigi.dat"));
    for (const QString& list : {QString(), QStringLiteral("KankyoSet.ini"),
                                QStringLiteral("a.ini,設定.dat,GridSize.dat,12345678")}) {
        WriteDefinitionFile(file, list);
        EXPECT_EQ(ReadDefinitionFile(file), list);
        const QByteArray bytes = test::ReadBytes(file);
        EXPECT_FALSE(list.isEmpty() == false && bytes.contains(list.toUtf8().left(5)))
            << "the list is not readable in the file";
    }
    // two encipherments of one list differ (random IV) and both read back
    EXPECT_NE(EncipherDefinition(QStringLiteral("x")), EncipherDefinition(QStringLiteral("x")));

    // Enciphering the same list twice gives different bytes, so the tampered copy is built once
    // and then changed in place.
    QByteArray damaged = EncipherDefinition(QStringLiteral("KankyoSet.ini,CkSet.ini"));
    // the last byte of the block before the last flips the padding byte of the last block
    const int padByte = static_cast<int>(damaged.size()) - 9;
    // XOR with 0x55 always changes the byte; with 8-byte blocks, index size - 9 is the final byte
    // of the second-to-last block.
    damaged[padByte] = static_cast<char>(damaged.at(padByte) ^ 0x55);
    // Four inputs must be refused: no bytes at all, a plain file name that was never enciphered,
    // the padding-damaged copy, and a valid encipherment cut short by 3 bytes. Each must throw
    // sora::FileError; the hex dump names the input that failed.
    const QByteArray refused[] = {QByteArray(), QByteArrayLiteral("KankyoSet.ini"), damaged,
                                  EncipherDefinition(QStringLiteral("abc")).chopped(3)};
    for (const QByteArray& bytes : refused)
        EXPECT_THROW(DecipherDefinition(bytes), sora::FileError) << bytes.toHex().constData();
    // A missing definition file throws as well, rather than reading as an empty list.
    EXPECT_THROW(ReadDefinitionFile(dir.filePath(QStringLiteral("missing.dat"))), sora::FileError);
}
