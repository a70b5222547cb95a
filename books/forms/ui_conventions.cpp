#include "books/forms/ui_conventions.h"

#include "books/forms/periodbar_widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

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

namespace sora {

void FitColumns(QWidget* window, QTableView* view) {
    const int columns = view->horizontalHeader()->length();
    const int chrome = window->width() - view->viewport()->width();
    const QScrollBar* bar = view->verticalScrollBar();
    const int scrollBar = bar->isVisible() ? 0 : bar->sizeHint().width();
    const int wanted = columns + chrome + scrollBar;
    if (wanted <= window->width())
        return;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int frame = window->frameGeometry().width() - window->width();
    const int width = std::max(window->width(), std::min(wanted, area.width() - frame));
    window->resize(width, window->height());
    const QRect outer = window->frameGeometry();
    if (outer.right() > area.right())
        window->move(std::max(area.left(), area.right() - outer.width() + 1), window->y());
}

namespace {

class FitOnShow : public QObject {
public:
    FitOnShow(QWidget* window, QTableView* view) : QObject(window), view_(view) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* window = static_cast<QWidget*>(parent());
            window->removeEventFilter(this);
            if (view_)
                FitColumns(window, view_);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QTableView> view_;
};

} // namespace

void FitColumnsOnFirstShow(QWidget* window, QTableView* view) {
    new FitOnShow(window, view);
}

} // namespace sora
