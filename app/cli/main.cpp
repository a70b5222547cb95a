#include "shell/core/cli.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments();
    args.removeFirst();
    const int rc = sora::RunCli(args, out, err, QCoreApplication::applicationDirPath());
    out.flush();
    err.flush();
    return rc;
}
