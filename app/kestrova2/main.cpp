// kestrova2: the installer on the installation medium.
//
//   kestrova2                          the menu of the products beside the program
//   kestrova2 --install PRODUCT [--target DIR] [--yes]
//                                      installs without a window (every shortcut section); the
//                                      question is answered on the terminal unless --yes
//   kestrova2 --medium DIR ...         takes DIR as the medium instead of the program's folder

#include "books/core/prompter.h"
#include "setup/core/installer.h"
#include "setup/core/speech.h"
#include "setup/forms/kestrova_support.h"
#include "setup/forms/mainmenu.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Questions on the terminal: y answers Yes; --yes answers every question Yes.
class TerminalPrompter : public sora::Prompter {
public:
    explicit TerminalPrompter(bool yes) : yes_(yes) {}
    sora::Answer ask(const QString& text, const QString& caption, sora::Buttons buttons) override {
        QTextStream out(stdout);
        out << caption << ": " << text << Qt::endl;
        if (buttons == sora::Buttons::Ok)
            return sora::Answer::Ok;
        if (yes_)
            return sora::Answer::Yes;
        out << "(y/N) " << Qt::flush;
        char line[16] = {};
        if (!std::fgets(line, sizeof line, stdin))
            return sora::Answer::No;
        return line[0] == 'y' || line[0] == 'Y' ? sora::Answer::Yes : sora::Answer::No;
    }

private:
    bool yes_;
};

QString Option(const QStringList& args, const QString& name) {
    const int at = static_cast<int>(args.indexOf(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

} // namespace

int main(int argc, char** argv) {
    const QStringList rawArgs = [&] {
        QStringList a;
        for (int i = 0; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    if (rawArgs.contains(QStringLiteral("--install"))) {
        QCoreApplication app(argc, argv);
        const QString medium = rawArgs.contains(QStringLiteral("--medium"))
                                   ? Option(rawArgs, QStringLiteral("--medium"))
                                   : QCoreApplication::applicationDirPath();
        const QString product = Option(rawArgs, QStringLiteral("--install"));
        if (product.isEmpty() || !kestrova::ListProducts(medium).contains(product)) {
            QTextStream(stderr) << "製品が見つかりません: " << product << Qt::endl;
            return 2;
        }
        TerminalPrompter prompter(rawArgs.contains(QStringLiteral("--yes")));
        return kestrova::InstallHeadless(medium, product,
                                         Option(rawArgs, QStringLiteral("--target")), prompter)
                   ? 0
                   : 1;
    }

    QApplication app(argc, argv);
    kestrova::InstallSetupLook(app);
    const QString medium = rawArgs.contains(QStringLiteral("--medium"))
                               ? Option(rawArgs, QStringLiteral("--medium"))
                               : QCoreApplication::applicationDirPath();
    const kestrova::Speech speech = kestrova::Speech::Load(QCoreApplication::applicationDirPath());
    kestrova::BoxPrompter prompter;
    kestrova::Tmainf menu(medium, speech, prompter, kestrova::DesktopHooks());
    menu.show();
    return app.exec();
}
