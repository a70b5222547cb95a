/*
 * Builds an installation medium for the product on disk. It creates the product folder with its
 * Program folder and writes the shortcut ini with its sections and licence text. It copies in the
 * programs, seed files and help, writes a dictionary ver.ini, and puts the enciphered exclusion
 * list at the medium's top. Missing inputs are collected as messages and returned rather than
 * stopping the build, so the caller sees every problem at once.
 */
#include "setup/core/medium.h"

#include "books/core/fileops.h"
#include "books/core/textfile.h"
#include "setup/core/definition.h"
#include "setup/core/product.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrova {

// The lines are built in memory and written fresh on each build. kSoramameProduct fills the folder
// and link names of every section.
QStringList SoramameShortcutLines() {
    const QString product = QString::fromUtf8(kSoramameProduct);
    return {
        QStringLiteral("[AppPh]"),
        QStringLiteral("1=") + product,
        QString(),
        QStringLiteral("[カスタム]"),
        QStringLiteral("SET=1"),
        QString(),
        QStringLiteral("[デスクトップ]"),
        QStringLiteral("ChkBox=1"),
        QStringLiteral("ShortCut1=") + product + QStringLiteral(",soramame"),
        QString(),
        QStringLiteral("[スタートメニュー]"),
        QStringLiteral("ChkBox=1"),
        QStringLiteral("ShortCut1=") + product + QStringLiteral(",soramame"),
        QString(),
        QStringLiteral("[プログラム]"),
        QStringLiteral("ChkBox=1"),
        QStringLiteral("1=") + product,
        QStringLiteral("ShortCut1=") + product + QStringLiteral(",soramame"),
        QStringLiteral("ShortCut2=") + product + QStringLiteral(" 操作の手引き,help/10007.html"),
        QString(),
        QStringLiteral("[lisence]"),
        QStringLiteral("ソラマメ会計 使用許諾契約書"),
        QString(),
        QStringLiteral("本ソフトウェアをインストールする前に、次の条項をよくお読みください。"),
        QStringLiteral("「同意する」を押すと、この契約に同意したものとみなします。"),
        QString(),
        QStringLiteral("第1条（使用の許諾）"),
        QStringLiteral(
            "本ソフトウェアは、お使いの団体の会計処理のために、台数を限らず使用できます。"),
        QString(),
        QStringLiteral("第2条（データの保全）"),
        QStringLiteral("会計データは利用者の責任で定期的にバックアップしてください。"),
        QStringLiteral("本ソフトウェアは終了時に自動バックアップを作成しますが、媒体の故障まで防ぐ"
                       "ものではありません。"),
        QString(),
        QStringLiteral("第3条（免責）"),
        QStringLiteral("本ソフトウェアの使用により生じた損害について、作者は責任を負いません。"),
        QString(),
        QStringLiteral("第4条（再インストール）"),
        QStringLiteral("再インストールしても、会計データと各種設定ファイルはそのまま残ります。"),
        QStringLiteral("[END]"),
    };
}

QStringList MakeSoramameMedium(const QString& mediumDir, const MediumInput& input) {
    QStringList problems;
    const QString productDir = QDir(mediumDir).filePath(QString::fromUtf8(kSoramameProduct));
    const QString program = QDir(productDir).filePath(QString::fromLatin1(kProgramFolder));
    // Program is created before anything is copied into it.
    sora::ForceFolder(program);
    sora::WriteTextLines(QDir(productDir).filePath(QString::fromLatin1(kShortcutIni)),
                         SoramameShortcutLines());

    for (const QString& name : {QStringLiteral("soramame"), QStringLiteral("soramame-cli")}) {
        const QString from = QDir(input.buildDir).filePath(name);
        // A missing build file and a failed copy give the same message.
        if (!QFileInfo(from).isFile() || !sora::CopyFiles(from, program))
            problems << QStringLiteral("%1 がありません: %2").arg(name, from);
    }
    // the seed files beside the program make it a portable install; the seed folder too
    const QString seed = QDir(input.sourceDir).filePath(QStringLiteral("seed"));
    // The ini files go into Program itself, then the seed folder is copied as a whole. A failure
    // of either adds one message.
    if (!sora::CopyFiles(seed + QStringLiteral("/*.ini"), program) ||
        !sora::CopyFiles(seed, program))
        problems << QStringLiteral("初期設定ファイルがありません: %1").arg(seed);
    const QString help = QDir(input.sourceDir).filePath(QStringLiteral("help"));
    if (!sora::CopyFiles(help, program))
        problems << QStringLiteral("ヘルプがありません: %1").arg(help);

    const QString dic = QDir(program).filePath(QStringLiteral("dic"));
    sora::ForceFolder(dic);
    // A dictionaryDate of 0 or less takes today's date as the eight digits yyyyMMdd. The installer
    // compares this number with the installed ver.ini to decide whether to replace dic.
    const int date = input.dictionaryDate > 0
                         ? input.dictionaryDate
                         : QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toInt();
    sora::WriteTextLines(QDir(dic).filePath(QStringLiteral("ver.ini")),
                         {QStringLiteral("[郵便番号]"), QStringLiteral("hizuke=%1").arg(date)});

    // The exclusion list is written at the medium's top, where InstallFiles reads it.
    WriteDefinitionFile(QDir(mediumDir).filePath(QString::fromLatin1(kDefinitionFile)),
                        QString::fromUtf8(kSoramameExclusions));
    // An empty list means every build file, seed and help folder was found and copied.
    return problems;
}

} // namespace kestrova
