/*
 * Turns UTF-8 text into the form the Japanese espeak-ng voice reads, in passes over code points.
 * Decode drops malformed bytes. Narrow maps full-width ASCII forms and the ideographic space to
 * ASCII. A left-to-right scan then swaps listed words for kana. Re-encoding puts a space at each
 * boundary between kanji and a non-kanji character, unless either side is whitespace.
 */
#include "setup/speech/speechtext.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace soundp {

namespace {

struct Reading {
    std::u32string_view word;
    std::u32string_view kana;
};

// The words of the installer's windows and a few common ones around them; longer words first
// where one begins another.
constexpr std::array kReadings{
    Reading{U"使用許諾", U"しようきょだく"},
    Reading{U"インストール先", U"インストールさき"},
    Reading{U"切り替え", U"きりかえ"},
    Reading{U"取り消し", U"とりけし"},
    Reading{U"読み上げ", U"よみあげ"},
    Reading{U"その中", U"そのなか"},
    Reading{U"上書き", U"うわがき"},
    Reading{U"閉じる", U"とじる"},
    Reading{U"戻る", U"もどる"},
    Reading{U"次へ", U"つぎへ"},
    Reading{U"終了", U"しゅうりょう"},
    Reading{U"確認", U"かくにん"},
    Reading{U"同意", U"どうい"},
    Reading{U"行頭", U"ぎょうとう"},
    Reading{U"行末", U"ぎょうまつ"},
    Reading{U"完了", U"かんりょう"},
    Reading{U"標準", U"ひょうじゅん"},
    Reading{U"作成", U"さくせい"},
    Reading{U"決定", U"けってい"},
    Reading{U"選択", U"せんたく"},
    Reading{U"参照", U"さんしょう"},
    Reading{U"許諾", U"きょだく"},
    Reading{U"契約", U"けいやく"},
    Reading{U"製品", U"せいひん"},
    Reading{U"中止", U"ちゅうし"},
    Reading{U"取消", U"とりけし"},
    Reading{U"変更", U"へんこう"},
    Reading{U"場所", U"ばしょ"},
    Reading{U"音声", U"おんせい"},
    Reading{U"会計", U"かいけい"},
    Reading{U"基本", U"きほん"},
    Reading{U"Ver.", U"バージョン "},
};

bool IsKanji(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FFFF) || c == 0x3005 ||
           c == 0x3006;
}

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r';
}

// UTF-8 to code points; a byte that does not start a well-formed sequence is dropped.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, min = 0x10000;
        } else {
            ++i;
            continue;
        }
        // All continuation bytes must lie inside the string before any of them is read.
        bool ok = i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, values past U+10FFFF and surrogates are rejected. Only the lead byte is
        // skipped, and a stray continuation byte after it is dropped on the next pass. For
        // example, C0 80 decodes to 0, which is below 0x80, so both bytes are dropped.
        if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

void Encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

char32_t Narrow(char32_t c) {
    // The full-width block U+FF01..U+FF5E sits 0xFEE0 above ASCII 0x21..0x7E, so full-width "Ａ"
    // (U+FF21) becomes "A".
    if (c >= 0xFF01 && c <= 0xFF5E)
        return c - 0xFEE0;
    if (c == 0x3000)
        return U' ';
    return c;
}

} // namespace

std::string PrepareSpeechText(const std::string& utf8) {
    std::u32string text = Decode(utf8);
    std::transform(text.begin(), text.end(), text.begin(), Narrow);

    std::u32string read;
    read.reserve(text.size() * 2);
    const std::u32string_view view(text);
    for (std::size_t i = 0; i < view.size();) {
        const auto hit = std::find_if(kReadings.begin(), kReadings.end(), [&](const Reading& r) {
            return view.substr(i).starts_with(r.word);
        });
        if (hit != kReadings.end()) {
            read.append(hit->kana);
            // The scan jumps past the whole matched word, so kana taken from a reading are never
            // matched again.
            i += hit->word.size();
        } else {
            read.push_back(view[i++]);
        }
    }

    std::string out;
    out.reserve(read.size() * 3);
    for (std::size_t i = 0; i < read.size(); ++i) {
        // For example, "製品版" becomes "せいひん版" after the readings, and the step from kana to the
        // kanji "版" gets a space: "せいひん 版".
        if (i > 0 && IsKanji(read[i - 1]) != IsKanji(read[i]) && !IsSpace(read[i - 1]) &&
            !IsSpace(read[i]))
            out.push_back(' ');
        Encode(read[i], out);
    }
    return out;
}

} // namespace soundp
