#pragma once
// What the installer's three windows share: the run state of one product, the delayed speech,
// the message-box prompter with the caption "確認", and the Japanese font.

#include "books/core/prompter.h"
#include "setup/core/installer.h"
#include "setup/core/speech.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QApplication;
class QDialog;
class QWidget;

namespace kestrova {

// The run of one product: menu → agreement → installer.
struct SetupRun {
    QString mediumDir;
    QString product;
    ProductInfo info;
    QString agreement; // "同意" once the user agreed
};

// How the windows reach the outside world; tests replace each part.
struct SetupHooks {
    // Opens a file with the desktop's default program (a product's own setup program).
    std::function<void(const QString&)> openDocument;
    // The folder-selection dialog: title and starting folder in, chosen folder out.
    Installer::FolderDialog chooseFolder;
    // Shows a window modally (exec by default).
    std::function<void(QDialog*)> runModal;
};
// The hooks that open real windows and documents.
SetupHooks DesktopHooks();

// Speech after a short delay: a new text replaces one not yet spoken; when the 50 ms timer fires,
// the current speech is paused and the text spoken.
class DelayedSpeech : public QObject {
    Q_OBJECT
public:
    DelayedSpeech(const Speech& speech, QObject* parent);
    void say(const QString& text);
    const QTimer& timer() const { return timer_; }

private:
    const Speech& speech_;
    QTimer timer_;
    QString text_;
};

// Questions and messages in message boxes captioned as asked, with はい/いいえ buttons.
class BoxPrompter : public sora::Prompter {
public:
    explicit BoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    sora::Answer ask(const QString& text, const QString& caption, sora::Buttons buttons) override;

private:
    QWidget* parent_;
};

// IPA Gothic when it is installed, and Qt's own texts in Japanese.
void InstallSetupLook(QApplication& app);

} // namespace kestrova
