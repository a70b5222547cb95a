#pragma once
// The installer's menu: one button per product on the medium and "終了". A product button leads
// through the licence to the installer window; then the menu closes and the program ends.

#include "setup/forms/kestrova_support.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace kestrova {

class Tmainf : public QWidget {
    Q_OBJECT
public:
    Tmainf(QString mediumDir, const Speech& speech, sora::Prompter& prompter, SetupHooks hooks,
           QWidget* parent = nullptr);

    const QList<QPushButton*>& buttons() const { return buttons_; }
    QLabel* versionLabel() const { return version_; }
    DelayedSpeech* delayedSpeech() const { return delayed_; }
    const SetupRun& run() const { return run_; }

    // The agreement and installer windows while they are open (tests drive them).
    QWidget* openWindow() const { return openWindow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ButtonClick(int number);

    SetupRun run_;
    const Speech& speech_;
    sora::Prompter& prompter_;
    SetupHooks hooks_;
    DelayedSpeech* delayed_;
    QLabel* version_;
    QList<QPushButton*> buttons_;
    QWidget* openWindow_ = nullptr;
};

} // namespace kestrova
