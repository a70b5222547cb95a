#pragma once
// Small installation media for the installer's tests: product folders, program files with chosen
// last-write days, the setup definition file, and a home with its own XDG folders.

#include <QString>
#include <QStringList>

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{' << list.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace kestrova::test {

// Writes a Shift-JIS text file (CR LF), creating its folders.
void WriteText(const QString& path, const QStringList& lines);
// Writes a file holding `content` whose last-write time is `time` ("yyyyMMdd hh:mm") local.
void WriteDated(const QString& path, const QByteArray& content, const QString& time);
QByteArray ReadBytes(const QString& path);

// medium/product/Shortcut.ini with the lines, and the product's Program folder (returned).
QString MakeProduct(const QString& medium, const QString& product, const QStringList& shortcutIni);

// Points HOME, XDG_CONFIG_HOME and XDG_DATA_HOME below `home` (and XDG_DESKTOP_DIR to
// home/デスクトップ through user-dirs.dirs) for the life of the object.
class TestHome {
public:
    explicit TestHome(const QString& home);
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;
    QString desktop() const;
    QString applications() const;

private:
    QString home_;
    QByteArray saved_[3];
};

// The output of desktop-file-validate on the file ("" when valid); "skip" when the tool is
// missing.
QString ValidateDesktopEntry(const QString& path);

} // namespace kestrova::test
