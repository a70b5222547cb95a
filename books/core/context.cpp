/*
 * Builds the application context. appDir is normalised to an absolute, cleaned path ending in '/',
 * and the prompter pointer never stays null: a missing one falls back to the owned
 * ScriptedPrompter. Dataset paths are derived from the data folder and Seti.DataSetName.
 */
#include "books/core/context.h"

#include "books/core/textfile.h"

#include <QDir>

namespace sora {

AppContext::AppContext(const QString& appDir, Prompter* prompter) : prompter_(prompter) {
    appDir_ = QDir::cleanPath(QDir(appDir).absolutePath());
    if (!appDir_.endsWith(QLatin1Char('/')))
        appDir_ += QLatin1Char('/');
    // Because of this fallback, prompter() can always dereference prompter_.
    if (!prompter_)
        prompter_ = &fallback_;
}

void AppContext::setPrompter(Prompter* p) {
    prompter_ = p ? p : &fallback_;
}

QString AppContext::path(const QString& name) const {
    return FindPath(appDir_, name);
}

QString AppContext::datasetDir() const {
    const QString dat = path(files::DatFolder);
    // An empty DataSetName means the dat folder itself is the data set folder.
    if (Seti.DataSetName.isEmpty())
        return dat;
    return FindPath(dat, Seti.DataSetName);
}

QString AppContext::dicDir() const {
    return path(files::DicFolder);
}

bool IsSafeDataSetName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Rejects path separators, drive colons, control characters below 0x20 and DEL, so the name
    // cannot leave the dat folder.
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

} // namespace sora
