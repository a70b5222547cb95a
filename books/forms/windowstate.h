#pragma once
// Remembers where a window was and how large it was, in "form.ini" of the data folder: one
// section per window name with the keys Left, Top, Width, Height and Maximized. A remembered
// place is fitted into the work area of the screen, so a window never comes back off screen.

#include <QRect>
#include <QString>

class QWidget;

namespace sora {

class WindowState {
public:
    explicit WindowState(const QString& appDir);

    // Moves and sizes the window as remembered under `name`; false (nothing changed) when
    // nothing usable is remembered. Call before the window is shown.
    bool restore(QWidget* window, const QString& name) const;
    // Remembers the window's place and size (its normal place when it is maximised).
    void save(const QWidget* window, const QString& name) const;

    // The rectangle moved (and, when larger, shrunk) so that it lies inside `area`.
    static QRect FitInto(const QRect& rect, const QRect& area);

private:
    QString file() const;
    QString appDir_;
};

} // namespace sora
