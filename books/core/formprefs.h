#pragma once
// Display preferences of the entry forms (slip form, general ledger), one section per form in
// "Haset.ini": panel colours, the height of the bottom panel, the font size of the trees and the
// description list, and the number of description cells per row.

#include <QString>

namespace sora {

struct FormPreferences {
    QString topColour;    // colour name of the top panel; empty = unchanged
    QString bottomColour; // colour name of the bottom panel; empty = unchanged
    int panelHeight = 168;
    int fontSize = 1;   // 1 標準, 2 拡大1, 3 拡大2
    int fontPoints = 9; // 9, 10 or 11 points for the trees and the description list
    int cellsPerRow = 2;
};

// One form's section of "Haset.ini" and the names of its colour keys (they differ by form).
class FormPreferenceStore {
public:
    static constexpr int kMinPanelHeight = 168;

    FormPreferenceStore(QString section, QString topColourKey, QString bottomColourKey);

    const FormPreferences& values() const { return values_; }
    // Reads the section; values out of range take their defaults.
    void load(const QString& hasetFile);
    // Each setter keeps the value and writes it to the file; out-of-range values are ignored.
    void setTopColour(const QString& hasetFile, const QString& name);
    void setBottomColour(const QString& hasetFile, const QString& name);
    void setFontSize(const QString& hasetFile, int size);
    void setCellsPerRow(const QString& hasetFile, int cells);
    // False (nothing kept) for a height not above the minimum.
    bool setPanelHeight(const QString& hasetFile, int height);

private:
    QString section_;
    QString topColourKey_;
    QString bottomColourKey_;
    FormPreferences values_;
};

} // namespace sora
