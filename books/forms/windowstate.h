#pragma once
// Remembers where a window was and how large it was, in "form.ini" of the data folder: one
// section per window name with the keys Left, Top, Width, Height and Maximized. A remembered
// place is fitted into the work area of the screen, so a window never comes back off screen.

#include <QRect>
#include <QString>

class QWidget;

namespace sora {

class AppContext;
class Prompter;

class WindowState {
public:
    explicit WindowState(const QString& appDir);
    // Tells the user through the context's prompter when the place cannot be saved.
    explicit WindowState(AppContext& ctx);

    // Moves and sizes the window as remembered under `name`; false (nothing changed) when
    // nothing usable is remembered. Call before the window is shown.
    bool restore(QWidget* window, const QString& name) const;
    // Remembers the window's place and size (its normal place when it is maximised), with one
    // write of the file. A file that cannot be written keeps its old content; the window closes
    // all the same: the failure is shown through the prompter (naming the file and the reason),
    // or only logged without one, and false is returned.
    bool save(const QWidget* window, const QString& name) const;

    // The rectangle moved (and, when larger, shrunk) so that it lies inside `area`.
    static QRect FitInto(const QRect& rect, const QRect& area);

private:
    QString file() const;
    QString appDir_;
    Prompter* prompter_ = nullptr;
};

} // namespace sora
