#include "books/forms/ui_conventions.h"

#include "books/forms/periodbar_widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTranslator>
#include <QWidget>

namespace sora {

namespace {

// The menu bar of a window: QMainWindow's, or the one a dialog's layout holds.
QMenuBar* MenuBarOf(QWidget* window) {
    if (!window)
        return nullptr;
    const QList<QMenuBar*> bars = window->findChildren<QMenuBar*>();
    for (QMenuBar* bar : bars)
        if (bar->window() == window && bar->isVisible())
            return bar;
    return nullptr;
}

class WindowConventions : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(watched, static_cast<QKeyEvent*>(event));
        case QEvent::Polish:
            // Without a What's This text no dialog offers "What's This?" in its context menu
            // (Qt's own dialogs set such texts). Qt 6 gives no dialog the title-bar "?" button
            // unless asked, and no form asks.
            if (auto* w = qobject_cast<QWidget*>(watched); w && !w->whatsThis().isEmpty())
                w->setWhatsThis(QString());
            break;
        default:
            break;
        }
        return false;
    }

private:
    static bool keyPress(QObject* watched, QKeyEvent* key) {
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::NoModifier)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || qobject_cast<QMenu*>(w))
            return false;
        QMenuBar* bar = MenuBarOf(w->window());
        if (!bar)
            return false;
        if (bar->activeAction()) {
            bar->setActiveAction(nullptr);
            return true;
        }
        for (QAction* a : bar->actions()) {
            if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                bar->setFocus(Qt::ShortcutFocusReason);
                bar->setActiveAction(a);
                return true;
            }
        }
        return false;
    }
};

} // namespace

bool InstallJapaneseTranslations(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}

void InstallWindowConventions(QApplication& app) {
    app.installEventFilter(new WindowConventions(&app));
}

void AddMonthKeys(QWidget* window, PeriodBarWidget* bar) {
    auto add = [window, bar](const QKeySequence& key, int step) {
        auto* shortcut = new QShortcut(key, window);
        QObject::connect(shortcut, &QShortcut::activated, bar, [bar, step] {
            const PeriodBarModel& p = bar->model();
            if (p.kind() == PeriodKind::Year)
                return;
            QAbstractButton* b = bar->monthButton(p.month() + step);
            if (b && !b->isHidden() && b->isEnabled())
                b->click();
        });
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
    add(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
}

} // namespace sora
