/*
 * Supplies the desktop parts that the setup windows share. DesktopHooks binds document opening,
 * folder choosing and modal display to Qt. DelayedSpeech merges bursts of texts into one spoken
 * text. BoxPrompter maps Prompter questions onto message boxes and maps the clicked button back to
 * an Answer. InstallSetupLook sets the font, the default locale and Qt's Japanese texts; it has to
 * run before windows are built so they pick up the font.
 */
#include "setup/forms/kestrova_support.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QUrl>

namespace kestrova {

SetupHooks DesktopHooks() {
    SetupHooks hooks;
    hooks.openDocument = [](const QString& file) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
    hooks.chooseFolder = [](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
    };
    // The dialog's result code is discarded; callers read the outcome from the dialog itself.
    hooks.runModal = [](QDialog* dialog) { dialog->exec(); };
    return hooks;
}

DelayedSpeech::DelayedSpeech(const Speech& speech, QObject* parent)
    : QObject(parent), speech_(speech) {
    // start() restarts a running timer, so only the last text of a burst is spoken. If A is said
    // at 0 ms and B at 30 ms, only B is spoken, at 80 ms.
    timer_.setSingleShot(true);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Pausing first cuts off whatever is still being spoken.
        speech_.pause();
        speech_.speak(text_);
    });
}

void DelayedSpeech::say(const QString& text) {
    text_ = text;
    timer_.start();
}

sora::Answer BoxPrompter::ask(const QString& text, const QString& caption, sora::Buttons buttons) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::NoButton,
                    parent_ ? parent_ : QApplication::activeWindow());
    if (buttons == sora::Buttons::YesNo || buttons == sora::Buttons::YesNoCancel) {
        box.setIcon(QMessageBox::Question);
        QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        QPushButton* cancel =
            buttons == sora::Buttons::YesNoCancel
                ? box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole)
                : nullptr;
        box.setDefaultButton(yes);
        // Escape gives Cancel when there is a cancel button, and No otherwise.
        box.setEscapeButton(cancel ? cancel : no);
        box.exec();
        if (box.clickedButton() == yes)
            return sora::Answer::Yes;
        // The "&& cancel" guard matters for YesNo: if no button was clicked, the null
        // clickedButton equals the null cancel, and without the guard that would count as Cancel;
        // here it gives No.
        return box.clickedButton() == cancel && cancel ? sora::Answer::Cancel : sora::Answer::No;
    }
    // Any other buttons value shows a single OK button and always answers Ok.
    box.setIcon(QMessageBox::Information);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return sora::Answer::Ok;
}

void InstallSetupLook(QApplication& app) {
    if (QFontDatabase::families().contains(QStringLiteral("IPAGothic"))) {
        QFont f(QStringLiteral("IPAGothic"));
        f.setPointSize(10);
        app.setFont(f);
    }
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // The translator is parented to the application, which then owns it even when loading fails.
    auto* qtbase = new QTranslator(&app);
    // This loads qtbase's Japanese translation from Qt's translations folder. If it is missing,
    // Qt's own texts stay in English.
    if (qtbase->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtbase);
}

} // namespace kestrova
