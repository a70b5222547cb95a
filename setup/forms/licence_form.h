#pragma once
// The agreement window: the product's licence in a read-only memo (the caret moves in it and is
// read aloud) and the buttons "同意する" and "同意しない".

#include "setup/forms/kestrova_support.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kestrova {

class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(SetupRun& run, const Speech& speech, const SetupHooks& hooks, QWidget* parent = nullptr);

    QPlainTextEdit* memo() const { return memo_; }
    QPushButton* agreeButton() const { return agree_; }
    QPushButton* declineButton() const { return decline_; }
    DelayedSpeech* delayedSpeech() const { return delayed_; }

    // What the caret reading says after `key` was released in the memo.
    QString CaretReading(int key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void AgreeClick();

    SetupRun& run_;
    const Speech& speech_;
    SetupHooks hooks_;
    DelayedSpeech* delayed_;
    QPlainTextEdit* memo_;
    QPushButton* agree_;
    QPushButton* decline_;
    bool spokenOnOpen_ = false;
};

} // namespace kestrova
