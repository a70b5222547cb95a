// kestrova-medium: lays out an installation medium for Soramame from a build.
//
//   kestrova-medium MEDIUM_DIR BUILD_DIR SOURCE_DIR [--dic-date YYYYMMDD]
//
// Exit status 0 when the medium is complete, 1 when something was missing (each is listed),
// 2 on wrong arguments.

#include "books/core/textfile.h"
#include "setup/core/medium.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    kestrova::MediumInput input;
    const int at = args.indexOf(QStringLiteral("--dic-date"));
    if (at >= 0) {
        bool ok = false;
        input.dictionaryDate = at + 1 < args.size() ? args.at(at + 1).toInt(&ok) : 0;
        if (!ok || input.dictionaryDate < 19000101 || input.dictionaryDate > 99991231) {
            err << "--dic-date には yyyymmdd の日付を指定してください\n";
            return 2;
        }
        args.remove(at, 2);
    }
    if (args.size() != 3) {
        err << "使い方: kestrova-medium MEDIUM_DIR BUILD_DIR SOURCE_DIR [--dic-date YYYYMMDD]\n";
        return 2;
    }
    input.buildDir = args.at(1);
    input.sourceDir = args.at(2);
    try {
        const QStringList problems = kestrova::MakeSoramameMedium(args.at(0), input);
        for (const QString& p : problems)
            err << p << '\n';
        return problems.isEmpty() ? 0 : 1;
    } catch (const sora::FileError& e) {
        err << e.message() << '\n';
        return 1;
    }
}
