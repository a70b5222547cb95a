#pragma once
// Text preparation of the speech library: what the Japanese voice of espeak-ng reads well.
//   - full-width letters, digits and signs become their ASCII forms, the ideographic space a
//     space (the voice skips full-width digits);
//   - the installer's own kanji words and a few signs are replaced by their kana readings (the
//     voice knows no kanji);
//   - a space separates every run of kanji from the kana around it: the voice spells a word with
//     a kanji in it letter by letter, kana included;
//   - bytes that are not UTF-8 are dropped.

#include <string>

namespace soundp {

std::string PrepareSpeechText(const std::string& utf8);

} // namespace soundp
