// Soramame: the windowed program. The data folder is chosen from --home, SORAMAME_HOME, a
// portable install or the per-user folder; a second instance on the same data folder ends
// silently.

#include "books/core/appdir.h"
#include "books/core/context.h"
#include "books/core/textfile.h"
#include "books/forms/messagebox_prompter.h"
#include "books/forms/ui_conventions.h"
#include "books/forms/uifont.h"
#include "shell/core/startup.h"
#include "shell/forms/formregistry.h"
#include "shell/forms/mainmenu_form.h"

#include <QApplication>

#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("soramame"));
    sora::InstallJapaneseFonts(app);
    sora::InstallJapaneseTranslations(app);
    sora::InstallWindowConventions(app);

    QString appDir;
    try {
        appDir = sora::ResolveAppDir(QApplication::arguments(), QApplication::applicationDirPath());
    } catch (const std::exception& e) {
        sora::ShowError(nullptr, e);
        return 1;
    }

    sora::SingleInstance instance(appDir);
    try {
        if (!instance.tryLock())
            return 0;
    } catch (const std::exception& e) {
        sora::ShowError(nullptr, e);
        return 1;
    }

    sora::MessageBoxPrompter prompter;
    sora::AppContext ctx(appDir, &prompter);
    if (instance.readOnlyFolder())
        ctx.books.requestReadOnly(QStringLiteral("データフォルダに書き込めない"));
    sora::TForm1 window(ctx);
    sora::RegisterMenuForms(window, ctx);
    prompter.setFallback(&window);
    window.show();
    return app.exec();
}
