/*
 * Wraps the optional speech library, which is loaded with dlopen. A Speech owns the library handle
 * and holds the entry points as callables; release clears the callables and closes the handle. The
 * move operations hand over both and empty the source, so each handle is closed exactly once.
 * speak and pause ask the status entry on every call.
 */
#include "setup/core/speech.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace kestrova {

namespace {

const char kLibraryName[] = "libSoundp.so";

} // namespace

Speech::Speech(SpeechEntries entries) : entries_(std::move(entries)) {}

Speech::~Speech() {
    release();
}

Speech::Speech(Speech&& other) noexcept
    : entries_(std::move(other.entries_)), handle_(other.handle_) {
    other.entries_ = {};
    other.handle_ = nullptr;
}

Speech& Speech::operator=(Speech&& other) noexcept {
    if (this != &other) {
        release();
        entries_ = std::move(other.entries_);
        handle_ = other.handle_;
        other.entries_ = {};
        other.handle_ = nullptr;
    }
    return *this;
}

void Speech::release() {
    // The callables are cleared before dlclose, so none is left pointing into an unloaded library.
    entries_ = {};
    if (handle_)
        dlclose(handle_);
    handle_ = nullptr;
}

Speech Speech::LoadFile(const QString& libraryPath) {
    Speech s;
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails here
    // instead of at its first call. RTLD_LOCAL keeps the library's symbols out of later lookups.
    void* h = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return s;
    auto message = reinterpret_cast<SoundMessageFn>(dlsym(h, "SoundMessage"));
    // Without SoundMessage the handle is closed and a silent Speech is returned.
    if (!message) {
        dlclose(h);
        return s;
    }
    s.handle_ = h;
    s.entries_.message = message;
    if (auto pause = reinterpret_cast<SoundPauseFn>(dlsym(h, "SoundPause")))
        s.entries_.pause = pause;
    if (auto status = reinterpret_cast<SoundStatusFn>(dlsym(h, "SoundStatus")))
        s.entries_.status = status;
    return s;
}

Speech Speech::Load(const QString& programDir) {
    const QString beside = QDir(programDir).filePath(QString::fromLatin1(kLibraryName));
    if (QFile::exists(beside))
        return LoadFile(beside);
    // A bare file name makes dlopen search the library path.
    return LoadFile(QString::fromLatin1(kLibraryName));
}

bool Speech::active() const {
    return available() && entries_.status && entries_.status() != 0;
}

void Speech::speak(const QString& text) const {
    if (active())
        entries_.message(text.toUtf8().constData(), 0);
}

void Speech::pause() const {
    if (active() && entries_.pause)
        entries_.pause(0);
}

} // namespace kestrova
