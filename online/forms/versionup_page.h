#pragma once
// The page "バージョンアップ" of the maintenance window: the button "バージョンアップ" (the version
// check), the check box "オートバージョンアップ" and the read-only explanation.
//
// The box shows "CkSet.ini" [VerUp設定] AutoVerUp as stored: ticked is "1", the automatic check
// at start-up; a click writes the new state at once.

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace sora {

class AppContext;

class VersionUpPage : public QWidget {
    Q_OBJECT

public:
    explicit VersionUpPage(AppContext& ctx, QWidget* parent = nullptr);

    QPushButton* versionUpButton() const { return button_; }
    QCheckBox* autoVersionUpBox() const { return autoBox_; }
    QPlainTextEdit* explanation() const { return memo_; }

    // The explanation's lines.
    static QStringList ExplanationLines();

public Q_SLOTS:
    void SpeedButton1Click();

Q_SIGNALS:
    // The automatic check was switched on or off.
    void autoVersionUpChanged(bool on);

private:
    void autoBoxClicked(bool ticked);

    AppContext& ctx_;
    QPushButton* button_ = nullptr;
    QCheckBox* autoBox_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
};

// Whether "CkSet.ini" asks for the automatic check at start-up ("1", the default).
bool AutoVersionUpOn(const AppContext& ctx);

} // namespace sora
