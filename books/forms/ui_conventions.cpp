/*
 * Sets up application-wide behaviour for the forms: a Japanese default locale with Qt's Japanese
 * translations, one application event filter, Ctrl+PageUp/PageDown month shortcuts for a period
 * bar, and widening a window to fit a table's columns. The filter sees every object's events; it
 * clears What's This texts on polish and handles Enter on tool buttons, Ctrl+Tab out of item views
 * and F10 for the menu bar, letting all other events through. FitColumnsOnFirstShow defers
 * FitColumns to the window's first Show event.
 */
#include "books/forms/ui_conventions.h"

#include "books/forms/periodbar_widget.h"

#include <QAbstractButton>
#include <QAbstractItemView>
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
#include <QToolButton>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

namespace sora {

namespace {

// The menu bar of a window: QMainWindow's, or the one a dialog's layout holds.
QMenuBar* MenuBarOf(QWidget* window) {
    if (!window)
        return nullptr;
    // findChildren searches all descendants, so bars of nested windows are found too and dropped
    // by the window check; hidden bars are skipped.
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
    // Every event is let through except the key presses keyPress handles.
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
    // The item view that holds `w` (the view itself, its viewport or an open cell editor).
    static QAbstractItemView* viewOf(QWidget* w) {
        // The walk stops at the window, so a view in an outer window is never found.
        for (; w && !w->isWindow(); w = w->parentWidget())
            if (auto* view = qobject_cast<QAbstractItemView*>(w))
                return view;
        return nullptr;
    }

    // Ctrl+Tab and Ctrl+Shift+Tab leave a grid whose Tab moves between its cells.
    static bool leaveView(QAbstractItemView* view, bool forward) {
        QWidget* w = view;
        // The guard ends the walk if the focus chain never comes back to the view.
        for (int guard = 0; guard < 1000; ++guard) {
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
            // Back at the view means no other focusable widget was found.
            if (!w || w == view)
                return false;
            // Skips the view's own children (viewport, cell editors) and widgets of other windows
            // in the chain.
            if (view->isAncestorOf(w) || w->window() != view->window())
                continue;
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        return false;
    }

    static bool keyPress(QObject* watched, QKeyEvent* key) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Keys inside menus are left to the menu.
        if (!w || qobject_cast<QMenu*>(w))
            return false;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        // Enter presses a focused tool button (picture and icon buttons), as Space does.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            mods == Qt::NoModifier) {
            // Only a focused, enabled tool button is clicked; Enter anywhere else passes on
            // unhandled.
            if (auto* button = qobject_cast<QToolButton*>(w);
                button && button->hasFocus() && button->isEnabled()) {
                button->click();
                return true;
            }
            return false;
        }
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (mods & Qt::ControlModifier)) {
            QAbstractItemView* view = viewOf(w);
            // Only the widget holding focus acts, so a key seen again on its parents does not move
            // focus twice; Backtab or Shift moves backwards.
            return view && w == QApplication::focusWidget() &&
                   leaveView(view, key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        }
        if (key->key() != Qt::Key_F10 || mods != Qt::NoModifier)
            return false;
        QMenuBar* bar = MenuBarOf(w->window());
        if (!bar)
            return false;
        // F10 while a menu title is active closes it again.
        if (bar->activeAction()) {
            bar->setActiveAction(nullptr);
            return true;
        }
        // Otherwise the first visible, enabled title that is not a separator becomes active, with
        // focus on the bar.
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
    // The translator is owned by the application and deleted here when the file cannot be loaded.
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
    // The filter object is owned by the application and lives as long as it.
    app.installEventFilter(new WindowConventions(&app));
}

void AddMonthKeys(QWidget* window, PeriodBarWidget* bar) {
    auto add = [window, bar](const QKeySequence& key, int step) {
        auto* shortcut = new QShortcut(key, window);
        QObject::connect(shortcut, &QShortcut::activated, bar, [bar, step] {
            const PeriodBarModel& p = bar->model();
            // A year period has no month to step to.
            if (p.kind() == PeriodKind::Year)
                return;
            // month() + step can fall outside the months; a null, hidden or disabled button is not
            // clicked, so stepping stops at the ends.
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
    // The header length is the total width of all its sections.
    const int columns = view->horizontalHeader()->length();
    // Width of the window not given to the viewport: frames, vertical header, margins and a
    // visible scroll bar.
    const int chrome = window->width() - view->viewport()->width();
    const QScrollBar* bar = view->verticalScrollBar();
    // Room for the scroll bar is added only while it is hidden, since a visible one is already in
    // chrome; e.g. columns 900, chrome 60, hidden bar 16 give 976.
    const int scrollBar = bar->isVisible() ? 0 : bar->sizeHint().width();
    const int wanted = columns + chrome + scrollBar;
    if (wanted <= window->width())
        return;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int frame = window->frameGeometry().width() - window->width();
    // The window never shrinks and grows at most to the screen's available width minus its own
    // frame.
    const int width = std::max(window->width(), std::min(wanted, area.width() - frame));
    window->resize(width, window->height());
    const QRect outer = window->frameGeometry();
    // Moves the window left so its right edge stays on the screen, but not past the left edge.
    if (outer.right() > area.right())
        window->move(std::max(area.left(), area.right() - outer.width() + 1), window->y());
}

namespace {

class FitOnShow : public QObject {
public:
    // The window is the parent, so this object goes with the window if it is never shown.
    FitOnShow(QWidget* window, QTableView* view) : QObject(window), view_(view) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Acts on the first Show only: the filter is removed and the object deletes itself.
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
    // QPointer becomes null if the view is destroyed before the window is shown.
    QPointer<QTableView> view_;
};

} // namespace

void FitColumnsOnFirstShow(QWidget* window, QTableView* view) {
    new FitOnShow(window, view);
}

} // namespace sora
