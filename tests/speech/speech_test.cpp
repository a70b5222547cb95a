#include "setup/core/speech.h"
#include "setup/speech/speechtext.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

using kestrova::Speech;

namespace {

// Each test records into a log of its own; speech is on unless a test says otherwise.
class SpeechLoaderTest : public ::testing::Test {
protected:
    // The log sits in a per-test temporary folder, so lines from an earlier test never show up.
    // Clearing the status variable makes the library answer 1, which means speech is on.
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        log_ = tmp_.filePath(QStringLiteral("calls.log"));
        // Overwrite is 1, so any value set outside the test is replaced. QFile::encodeName gives
        // the local 8-bit path that the library's fopen receives.
        setenv("SOUNDP_RECORD_LOG", QFile::encodeName(log_).constData(), 1);
        unsetenv("SOUNDP_RECORD_STATUS");
    }
    // Both variables are cleared so later tests, including the one with the real library, see
    // neither of them.
    void TearDown() override {
        unsetenv("SOUNDP_RECORD_LOG");
        unsetenv("SOUNDP_RECORD_STATUS");
    }

    // Returns the logged lines in order. A missing log, because nothing was called or the file was
    // removed, gives an empty list. SkipEmptyParts drops the empty piece after the final line
    // feed.
    QStringList Calls() const {
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir tmp_;
    QString log_;
};

TEST_F(SpeechLoaderTest, PassesTheCallsInOrderWithTheirUtf8Text) {
    Speech speech = Speech::LoadFile(QStringLiteral(RECORDING_SOUNDP));
    ASSERT_TRUE(speech.available());
    EXPECT_TRUE(speech.active());
    speech.pause();
    speech.speak(QStringLiteral("メインメニュー Ver.3.02"));
    speech.speak(QStringLiteral("ﾁｪｯｸ　ﾅｼ"));
    // a moved library keeps speaking; the one it was moved from is silent
    Speech moved = std::move(speech);
    // Only the moved-to object speaks now: the speak at 136 must add no line between the second
    // message and the one from 137.
    EXPECT_FALSE(speech.available());
    speech.speak(QStringLiteral("聞こえない"));
    moved.speak(QStringLiteral("使用許諾\r\n第1条\t𠀋 C:\\"));
    moved.pause();

    EXPECT_EQ(Calls(), (QStringList{
                           QStringLiteral("SoundPause 0"),
                           QStringLiteral("SoundMessage 0 メインメニュー Ver.3.02"),
                           QStringLiteral("SoundMessage 0 ﾁｪｯｸ　ﾅｼ"),
                           QStringLiteral("SoundMessage 0 使用許諾\\r\\n第1条\\t𠀋 C:\\\\"),
                           QStringLiteral("SoundPause 0"),
                       }));
}

// SoundStatus is read again at every call, and any nonzero value counts as on, -1 included.
TEST_F(SpeechLoaderTest, SpeaksOnlyWhileTheStatusIsNonZero) {
    Speech speech = Speech::LoadFile(QStringLiteral(RECORDING_SOUNDP));
    ASSERT_TRUE(speech.available());
    // the status is asked at every call: the user may switch speech on and off meanwhile
    struct Step {
        const char* status;
        const char* text;
        bool spoken;
    };
    // The steps switch off, on and off again, so a status read once and kept would fail at the
    // second "0" or at the steps after it.
    const Step steps[] = {
        {"0", "オフ", false},      {"1", "オン", true}, {"-1", "マイナス", true},
        {"0", "また オフ", false}, {"7", "なな", true},
    };
    QStringList expected;
    for (const Step& step : steps) {
        setenv("SOUNDP_RECORD_STATUS", step.status, 1);
        EXPECT_EQ(speech.active(), step.spoken) << step.status;
        speech.pause();
        speech.speak(QString::fromUtf8(step.text));
        // At status 0 neither pause nor speak may reach the library, so both lines are expected
        // only for the steps that speak.
        if (step.spoken)
            expected << QStringLiteral("SoundPause 0")
                     << QStringLiteral("SoundMessage 0 ") + QString::fromUtf8(step.text);
    }
    EXPECT_EQ(Calls(), expected);
}

// The copy built without SoundMessage must be rejected as a whole, even though it exports
// SoundPause, and it must not stay mapped.
TEST_F(SpeechLoaderTest, ALibraryWithoutSoundMessageIsReleasedAndSilent) {
    const QByteArray path = QByteArrayLiteral(NOMESSAGE_SOUNDP);
    Speech speech = Speech::LoadFile(QString::fromUtf8(path));
    EXPECT_FALSE(speech.available());
    EXPECT_FALSE(speech.active());
    speech.pause(); // the library has SoundPause: it must not be called
    speech.speak(QStringLiteral("あ"));
    EXPECT_EQ(Calls(), QStringList{});
    // RTLD_NOLOAD returns a handle only if the library is already loaded and never loads it. The
    // handle taken here is closed so the reference count is restored.
    void* still = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "the library stays loaded";
    if (still)
        dlclose(still);
}

// Four silent objects: default-constructed, a path that does not exist, a file that is not a
// shared object, and Load on a folder holding only that file.
TEST_F(SpeechLoaderTest, AMissingOrBrokenLibraryIsSilent) {
    const QString broken = tmp_.filePath(QStringLiteral("broken/libSoundp.so"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(broken).path()));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();

    const std::vector<Speech> silent = [&] {
        std::vector<Speech> v;
        v.push_back(Speech());
        v.push_back(Speech::LoadFile(tmp_.filePath(QStringLiteral("none/libSoundp.so"))));
        v.push_back(Speech::LoadFile(broken));
        v.push_back(Speech::Load(QFileInfo(broken).path()));
        return v;
    }();
    for (const Speech& speech : silent) {
        EXPECT_FALSE(speech.available());
        EXPECT_FALSE(speech.active());
        // pause and speak are called through const references, so both must be const members.
        speech.pause();
        speech.speak(QStringLiteral("あ"));
    }
    EXPECT_EQ(Calls(), QStringList{});
}

// Three cases: the library beside the program; a folder without one, which falls back to the copy
// on the library path; and a relative program folder resolved against the working folder.
TEST_F(SpeechLoaderTest, LoadPrefersTheLibraryBesideTheProgram) {
    const QString beside = tmp_.filePath(QStringLiteral("program"));
    const QString without = tmp_.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(beside));
    ASSERT_TRUE(QDir().mkpath(without));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RECORDING_SOUNDP), beside + "/libSoundp.so"));

    // the test program's library path holds a copy that starts its lines with "onpath"; a
    // relative program folder is taken from the current folder
    const QString before = QDir::currentPath();
    const struct {
        QString cwd;
        QString programDir;
        QString call;
    } cases[] = {
        {before, beside, QStringLiteral("SoundMessage 0 そば")},
        {before, without, QStringLiteral("onpath SoundMessage 0 みち")},
        {tmp_.path(), QStringLiteral("program"), QStringLiteral("SoundMessage 0 そば")},
    };
    // The log is removed first so each case sees only its own line. The working folder is restored
    // right after Load, so the relative path must be resolved at load time.
    for (const auto& c : cases) {
        QFile::remove(log_);
        ASSERT_TRUE(QDir::setCurrent(c.cwd));
        const Speech speech = Speech::Load(c.programDir);
        QDir::setCurrent(before);
        // section with -1 takes the last space-separated word of the expected line, for example そば
        // from "SoundMessage 0 そば", as the text to speak.
        speech.speak(c.call.section(QLatin1Char(' '), -1));
        EXPECT_EQ(Calls(), QStringList{c.call})
            << (c.cwd + " " + c.programDir).toStdString()
            << " (under AddressSanitizer the library path comes from LD_LIBRARY_PATH: use ctest)";
    }
    // a library is released with the last Speech that holds it
    void* still =
        dlopen(QFile::encodeName(beside + "/libSoundp.so").constData(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr);
    if (still)
        dlclose(still);
}

// Each input maps to exactly one output; the message names the input that failed.
TEST(SpeechText, KanaStayAndKanjiAreReadOrSetApart) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        // full-width forms become ASCII, half-width kana stay (the voice reads them)
        {"ＡＢＣ　１２３！", "ABC 123!"},
        {"ﾁｪｯｸ　ﾅｼ", "ﾁｪｯｸ ﾅｼ"},
        // the installer's words are read in kana, longer words first
        {"終了の 確認", "しゅうりょうの かくにん"},
        {"標準インストール先", "ひょうじゅんインストールさき"},
        {"デスクトップの　切り替え ﾁｪｯｸ", "デスクトップの きりかえ ﾁｪｯｸ"},
        {"メインメニュー Ver.3.02", "メインメニュー バージョン 3.02"},
        {"インストールが完了しました", "インストールがかんりょうしました"},
        // other kanji are set apart from the kana around them
        {"第1期の収支", "第 1 期 の 収支"},
        {"未知の漢字だ", "未知 の 漢字 だ"},
        {"𠀋字です", "𠀋字 です"},
        {"行末 々", "ぎょうまつ 々"},
        // bytes that are not UTF-8 go
        {"a\xff"
         "b\xe3\x81",
         "ab"},
        {"\xc0\xaf"
         "x",
         "x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(soundp::PrepareSpeechText(c.in), c.out) << c.in;
}

// The espeak-ng library writes what it would say into a WAV file.
struct Wav {
    // Header fields in file order, the byte count of the file, and the largest absolute sample
    // value.
    std::uint32_t riffSize = 0, fmtSize = 0, rate = 0, byteRate = 0, dataSize = 0;
    std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    qint64 fileSize = 0;
    int peak = 0;
};

// Returns an all-zero Wav if the file won't open. Only fileSize is set if the file is shorter than
// 44 bytes or lacks RIFF, WAVEfmt and data at fixed offsets. It assumes the plain 44-byte header
// with the data chunk right after a 16-byte fmt chunk.
[[maybe_unused]] Wav ReadWav(const QString& path) {
    QFile f(path);
    Wav w;
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray b = f.readAll();
    w.fileSize = b.size();
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEfmt " ||
        b.mid(36, 4) != "data")
        return w;
    // Little-endian reads; the bytes are cast to unsigned char first so that bytes above 0x7F
    // don't sign-extend into the higher bits.
    auto u32 = [&](int at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
    };
    auto u16 = [&](int at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                          static_cast<unsigned char>(b[at + 1]) << 8);
    };
    w.riffSize = u32(4);
    w.fmtSize = u32(16);
    w.format = u16(20);
    w.channels = u16(22);
    w.rate = u32(24);
    w.byteRate = u32(28);
    w.blockAlign = u16(32);
    w.bits = u16(34);
    w.dataSize = u32(40);
    // Reads 16-bit signed samples from offset 44 and skips a trailing odd byte. For example, bytes
    // 0x18 0xFC give -1000, which raises the peak to 1000.
    for (qint64 i = 44; i + 1 < b.size(); i += 2) {
        const auto s = static_cast<std::int16_t>(u16(static_cast<int>(i)));
        w.peak = std::max(w.peak, std::abs(static_cast<int>(s)));
    }
    return w;
}

TEST(SpeechLibrary, SpeaksAWindowTextIntoAWavFile) {
#ifndef SOUNDP_LIBRARY
    GTEST_SKIP() << "libSoundp is not built (espeak-ng was not found)";
#else
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString wav = tmp.filePath(QStringLiteral("speech.wav"));
    setenv("SOUNDP_WAV", QFile::encodeName(wav).constData(), 1);
    unsetenv("SOUNDP_OFF");
    Speech speech = Speech::LoadFile(QStringLiteral(SOUNDP_LIBRARY));
    ASSERT_TRUE(speech.available());
    ASSERT_TRUE(speech.active());

    const struct {
        const char* text;
        double minSeconds, maxSeconds;
    } cases[] = {
        {"メインメニュー Ver.3.02", 1.0, 6.0},
        {"ﾁｪｯｸ", 0.2, 1.5},
        {"インストールが完了しました", 1.0, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        speech.speak(QString::fromUtf8(c.text));
        const Wav w = ReadWav(wav);
        ASSERT_GE(w.fileSize, 44);
        // The RIFF size counts everything after its first 8 bytes, and the data size counts
        // everything after the 44-byte header.
        EXPECT_EQ(w.riffSize, w.fileSize - 8);
        EXPECT_EQ(w.dataSize, w.fileSize - 44);
        EXPECT_EQ(w.fmtSize, 16u);
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.blockAlign, 2);
        EXPECT_GE(w.rate, 8000u);
        EXPECT_EQ(w.byteRate, w.rate * 2);
        // For example, at 22050 Hz byteRate is 44100, so 88200 data bytes make 2.0 seconds. The
        // rate check guards against dividing by zero.
        const double seconds = w.rate ? double(w.dataSize) / w.byteRate : 0;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        EXPECT_GT(w.peak, 1000) << "silence";
    }

    // switched off: nothing is spoken, the last file stays
    ASSERT_TRUE(QFile::remove(wav));
    // The file was removed just before, so its absence at 373 shows that the speak while off wrote
    // nothing.
    setenv("SOUNDP_OFF", "1", 1);
    EXPECT_FALSE(speech.active());
    speech.speak(QStringLiteral("オフ"));
    EXPECT_FALSE(QFile::exists(wav));
    unsetenv("SOUNDP_OFF");
    EXPECT_TRUE(speech.active());
    unsetenv("SOUNDP_WAV");
#endif
}

} // namespace
