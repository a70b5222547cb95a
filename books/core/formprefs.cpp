/*
 * Keeps one form's display preferences in memory and mirrors every change into that form's section
 * of the settings file through ReadIni and WriteIni. load fills values_ from the file and must run
 * before values() means anything; each setter then updates values_ and writes only its own key, so
 * memory and file stay in step. The range checks in load and the setters keep fontSize at 1 to 3,
 * cellsPerRow at 2 to 4 and fontPoints derived from fontSize.
 */
#include "books/core/formprefs.h"

#include "books/core/ini.h"

namespace sora {

namespace {

const QString kFontKey = QStringLiteral("フォント");
const QString kCellsKey = QStringLiteral("摘要セル数");
const QString kPanelKey = QStringLiteral("パネル高さ");

int fontPoints(int size) {
    // Size 2 gives 10 points, 3 gives 11, and anything else (size 1) gives 9.
    return size == 2 ? 10 : size == 3 ? 11 : 9;
}

} // namespace

FormPreferenceStore::FormPreferenceStore(QString section, QString topColourKey,
                                         QString bottomColourKey)
    : section_(std::move(section)), topColourKey_(std::move(topColourKey)),
      bottomColourKey_(std::move(bottomColourKey)) {}

void FormPreferenceStore::load(const QString& file) {
    // Starting from defaults leaves a colour that is missing from the file empty, which means
    // unchanged.
    values_ = FormPreferences();
    values_.topColour = ReadIni(file, section_, topColourKey_);
    values_.bottomColour = ReadIni(file, section_, bottomColourKey_);
    bool ok = false;
    const int height = ReadIni(file, section_, kPanelKey, QStringLiteral("168")).toInt(&ok);
    // A non-numeric text or one below the minimum falls back to 168: "150" and "abc" both give
    // 168, while "200" is kept.
    values_.panelHeight = ok && height >= kMinPanelHeight ? height : kMinPanelHeight;
    const int size = ReadIni(file, section_, kFontKey, QStringLiteral("1")).toInt(&ok);
    values_.fontSize = ok && size >= 1 && size <= 3 ? size : 1;
    values_.fontPoints = fontPoints(values_.fontSize);
    const int cells = ReadIni(file, section_, kCellsKey, QStringLiteral("2")).toInt(&ok);
    values_.cellsPerRow = ok && cells >= 2 && cells <= 4 ? cells : 2;
}

void FormPreferenceStore::setTopColour(const QString& file, const QString& name) {
    values_.topColour = name;
    WriteIni(file, section_, topColourKey_, name);
}

void FormPreferenceStore::setBottomColour(const QString& file, const QString& name) {
    values_.bottomColour = name;
    WriteIni(file, section_, bottomColourKey_, name);
}

void FormPreferenceStore::setFontSize(const QString& file, int size) {
    if (size < 1 || size > 3)
        return;
    values_.fontSize = size;
    values_.fontPoints = fontPoints(size);
    WriteIni(file, section_, kFontKey, QString::number(size));
}

void FormPreferenceStore::setCellsPerRow(const QString& file, int cells) {
    if (cells < 2 || cells > 4)
        return;
    values_.cellsPerRow = cells;
    WriteIni(file, section_, kCellsKey, QString::number(cells));
}

bool FormPreferenceStore::setPanelHeight(const QString& file, int height) {
    // The setter wants strictly more than 168, so 168 itself returns false and keeps nothing,
    // although load accepts 168.
    if (height < kMinPanelHeight + 1)
        return false;
    values_.panelHeight = height;
    WriteIni(file, section_, kPanelKey, QString::number(height));
    return true;
}

} // namespace sora
