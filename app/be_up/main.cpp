// be_up: the updater. Started by the program with the hand-over file "Ver設定.ini":
//   be_up <Ver設定.ini> --program-dir DIR [--restart PROGRAM] [--wait-pid PID] [--home DIR]
//         [--public-key FILE] [--timeout SECONDS]
// It waits for the program to end, downloads and verifies the update, replaces the program files
// and starts the program again (with --home when given). --public-key replaces the release key
// only when it is given.

#include "app/be_up/updater.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    beup::UpdateOptions o;
    auto take = [&](const QString& name) {
        const int at = args.indexOf(name);
        if (at < 0 || at + 1 >= args.size())
            return QString();
        const QString value = args.at(at + 1);
        args.remove(at, 2);
        return value;
    };
    o.programDir = take(QStringLiteral("--program-dir"));
    o.restart = take(QStringLiteral("--restart"));
    o.waitPid = take(QStringLiteral("--wait-pid")).toLongLong();
    o.publicKeyFile = take(QStringLiteral("--public-key"));
    const QString home = take(QStringLiteral("--home"));
    const QString timeout = take(QStringLiteral("--timeout"));
    if (!timeout.isEmpty())
        o.timeoutSeconds = timeout.toInt();
    if (!home.isEmpty())
        o.restartArgs = {QStringLiteral("--home"), home};
    if (args.size() != 1 || o.programDir.isEmpty()) {
        err << "usage: be_up <Ver設定.ini> --program-dir DIR [--restart PROGRAM] [--wait-pid PID]"
               " [--home DIR] [--public-key FILE] [--timeout SECONDS]\n";
        return 2;
    }
    o.handOverFile = args.first();
    QString error;
    const int code = beup::RunUpdate(o, &error);
    if (code != 0)
        err << "be_up: " << error << '\n';
    return code;
}
