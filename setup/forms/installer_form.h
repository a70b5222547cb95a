#pragma once
// The installer window: standard and custom install, each with a label to its right, and the
// three check boxes of the shortcut sections.

#include "setup/forms/kestrova_support.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kestrova {

class TForm1 : public QDialog {
    Q_OBJECT
public:
    TForm1(SetupRun& run, Installer& installer, const Speech& speech, const SetupHooks& hooks,
           QWidget* parent = nullptr);

    QPushButton* standardButton() const { return standard_; }
    QPushButton* customButton() const { return custom_; }
    QLabel* standardLabel() const { return standardLabel_; }
    QLabel* customLabel() const { return customLabel_; }
    QCheckBox* checkBox(int n) const { return boxes_.at(n - 1); } // 1..3

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Install(bool custom);
    static QString StateWord(bool ticked);

    SetupRun& run_;
    Installer& installer_;
    const Speech& speech_;
    SetupHooks hooks_;
    QPushButton* standard_;
    QPushButton* custom_;
    QLabel* standardLabel_;
    QLabel* customLabel_;
    std::array<QCheckBox*, 3> boxes_{};
};

} // namespace kestrova
