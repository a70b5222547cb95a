/*
 * Starts the command-line tool: builds the Qt application, passes the arguments without the
 * program name to RunCli with the program's folder, and returns its status after flushing both
 * streams.
 */
#include "cli/cli.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

#ifdef SORAMAME_WITH_PRINT
#include "cli/cli_print.h"

#include <QGuiApplication>
#endif

int main(int argc, char** argv) {
    QMap<QString, sora::CliCommand> extra;
    std::unique_ptr<QCoreApplication> app;
#ifdef SORAMAME_WITH_PRINT
    // Composing and writing a PDF needs fonts, not a display.
    bool printing = false;
    // Any argument equal to print selects the GUI application, wherever it appears.
    for (int i = 1; i < argc; ++i)
        printing = printing || QByteArray(argv[i]) == "print";
    if (printing) {
        // A platform that is already chosen is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    extra.insert(QStringLiteral("print"), sora::CliPrint);
#endif
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const int rc = sora::RunCli(args, out, err, QCoreApplication::applicationDirPath(), extra);
    out.flush();
    err.flush();
    return rc;
}
