/*
 * Keeps each window's rectangle and maximised flag as integer keys in an INI section named after
 * the window. restore reads the four geometry keys through ReadNumber and raises the size to the
 * window's minimum. It fits the rectangle into the available area of the screen it would land on,
 * and only then resizes, moves and maximises the window. save writes all five keys in one
 * WriteIniValues call. It reports a FileError through the prompter when the context supplied one,
 * and otherwise through qWarning.
 */
#include "books/forms/windowstate.h"

#include "books/core/context.h"
#include "books/core/csv.h"
#include "books/core/ini.h"
#include "books/core/textfile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace sora {

namespace {

const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kMaximized = QStringLiteral("Maximized");

// Returns false for an empty or unparseable value or one outside ±100000, and writes *out only on
// success. A damaged key therefore makes restore leave the window untouched.
bool ReadNumber(const QString& file, const QString& section, const QString& key, int* out) {
    const QString text = ReadIni(file, section, key).trimmed();
    if (text.isEmpty())
        return false;
    try {
        const qint64 v = NumberFromText(text);
        if (v < -100000 || v > 100000)
            return false;
        *out = static_cast<int>(v);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

// Takes the screen under the rectangle's centre, else the window's own screen, else the primary
// screen. With no screen at all it returns an invalid QRect, which FitInto passes through
// unchanged.
QRect AvailableArea(const QRect& rect, const QWidget* window) {
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen && window)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

WindowState::WindowState(const QString& appDir) : appDir_(appDir) {}

WindowState::WindowState(AppContext& ctx) : appDir_(ctx.appDir()), prompter_(&ctx.prompter()) {}

QString WindowState::file() const {
    return FindPath(appDir_, files::FormIni);
}

// Shrinks first, so the clamp bounds below can never cross. For example, in an area 0–1919 wide, a
// rect at x=1800 with width 400 gets its left bounded to 1919-400+1 = 1520.
QRect WindowState::FitInto(const QRect& rect, const QRect& area) {
    if (!area.isValid())
        return rect;
    QRect r = rect;
    r.setWidth(qMin(r.width(), area.width()));
    r.setHeight(qMin(r.height(), area.height()));
    r.moveLeft(qBound(area.left(), r.left(), area.right() - r.width() + 1));
    r.moveTop(qBound(area.top(), r.top(), area.bottom() - r.height() + 1));
    return r;
}

bool WindowState::restore(QWidget* window, const QString& name) const {
    const QString f = file();
    int left = 0, top = 0, width = 0, height = 0;
    if (!ReadNumber(f, name, kLeft, &left) || !ReadNumber(f, name, kTop, &top) ||
        !ReadNumber(f, name, kWidth, &width) || !ReadNumber(f, name, kHeight, &height) ||
        width <= 0 || height <= 0)
        return false;
    // Remembered sizes below the window's current minimum are raised to it before fitting, so a
    // layout that grew still fits its contents.
    QRect r(left, top, qMax(width, window->minimumWidth()), qMax(height, window->minimumHeight()));
    r = FitInto(r, AvailableArea(r, window));
    window->resize(r.size());
    window->move(r.topLeft());
    int maximized = 0;
    // Maximising is applied after the normal geometry, so un-maximising returns to the restored
    // rectangle. Any value other than 1, or no key at all, leaves the window unmaximised.
    if (ReadNumber(f, name, kMaximized, &maximized) && maximized == 1)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

bool WindowState::save(const QWidget* window, const QString& name) const {
    const bool maximized = window->isMaximized();
    // A maximised window stores normalGeometry(), so the size it returns to when un-maximised is
    // kept rather than the full-screen one.
    const QRect r = maximized ? window->normalGeometry() : QRect(window->pos(), window->size());
    try {
        WriteIniValues(file(), name,
                       {{kLeft, QString::number(r.left())},
                        {kTop, QString::number(r.top())},
                        {kWidth, QString::number(r.width())},
                        {kHeight, QString::number(r.height())},
                        {kMaximized, maximized ? QStringLiteral("1") : QStringLiteral("0")}});
    } catch (const FileError& e) {
        const QString text =
            QStringLiteral("ウィンドウの位置と大きさを保存できませんでした\r\n") + e.message();
        if (prompter_)
            prompter_->message(text, QStringLiteral("確認"));
        else
            qWarning("%s", qPrintable(text));
        return false;
    }
    return true;
}

} // namespace sora
