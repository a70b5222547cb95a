#pragma once
// The Japanese user-interface font: IPA Gothic from Debian's fonts-ipafont, standing in for the
// Windows fonts that settings and layouts name.

class QApplication;

namespace sora {

// Sets the application font (IPAGothic, 10 pt) when the font is installed, and substitutes
// "ＭＳ ゴシック" → "IPAGothic" and "ＭＳ Ｐゴシック" → "IPAPGothic" wherever a font is named.
void InstallJapaneseFonts(QApplication& app);

} // namespace sora
