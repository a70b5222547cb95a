#pragma once
// The text a grid cell held when its editor opened, for the entry grids of the slip form and the
// general ledger. Leaving the editor applies the typed text only when it differs from that text;
// a cell whose editor was not opened through begin compares with the text it shows now.

#include <QString>

namespace sora {

class CellEditStart {
public:
    void begin(int row, int column, const QString& text) {
        row_ = row;
        column_ = column;
        text_ = text;
    }
    // The editor of the cell closes: the text to compare the typed text with. `currentText()`
    // gives the cell's text now.
    template <class CurrentText> QString finish(int row, int column, CurrentText currentText) {
        const QString before = row == row_ && column == column_ ? text_ : currentText();
        forget();
        return before;
    }
    void forget() { row_ = column_ = -1; }

private:
    int row_ = -1;
    int column_ = -1;
    QString text_;
};

} // namespace sora
