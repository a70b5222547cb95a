/*
 * Maps four named font families to IPAGothic or IPAPGothic, so that text naming them draws with
 * the installed IPA fonts. When IPAGothic is present, it also becomes the 10 pt application font.
 */
#include "books/forms/uifont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace sora {

void InstallJapaneseFonts(QApplication& app) {
    const QString gothic = QStringLiteral("IPAGothic");
    const QString pGothic = QStringLiteral("IPAPGothic");
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), gothic);
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), pGothic);
    QFont::insertSubstitution(QStringLiteral("MS Gothic"), gothic);
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), pGothic);
    // Without IPAGothic the substitutions still stand, but the application keeps Qt's default
    // font.
    if (QFontDatabase::families().contains(gothic)) {
        QFont f(gothic);
        f.setPointSizeF(10);
        f.setStyleHint(QFont::SansSerif);
        app.setFont(f);
    }
}

} // namespace sora
