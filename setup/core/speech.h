#pragma once
// The optional speech library of the installer: "libSoundp.so", looked for beside the program and
// then on the library path, with three C entries:
//   int SoundMessage(const char* utf8Text, int flags);  speaks the text (flags 0)
//   int SoundPause(int flags);                          stops what is being spoken (flags 0)
//   int SoundStatus(void);                              non-zero while speech is switched on
// Without the library, or without SoundMessage in it, the program runs silent.

#include <QString>

#include <functional>

namespace kestrova {

extern "C" {
using SoundMessageFn = int (*)(const char*, int);
using SoundPauseFn = int (*)(int);
using SoundStatusFn = int (*)();
}

// The three entries as callables, so tests can stand in for the library.
struct SpeechEntries {
    std::function<int(const char*, int)> message; // required
    std::function<int(int)> pause;                // optional
    std::function<int()> status;                  // optional: without it speech counts as off
};

class Speech {
public:
    Speech() = default; // silent
    explicit Speech(SpeechEntries entries);
    ~Speech();
    Speech(Speech&& other) noexcept;
    Speech& operator=(Speech&& other) noexcept;
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;

    // Loads libSoundp.so from programDir, else by name from the library path.
    static Speech Load(const QString& programDir);
    // Loads the library at the given path (tests).
    static Speech LoadFile(const QString& libraryPath);

    // The library was found and offers SoundMessage.
    bool available() const { return static_cast<bool>(entries_.message); }
    // Available and SoundStatus says speech is on (asked each time: the user may switch it).
    bool active() const;
    // SoundMessage(text, 0) when active; nothing otherwise.
    void speak(const QString& text) const;
    // SoundPause(0) when active; nothing otherwise.
    void pause() const;

private:
    void release();
    SpeechEntries entries_;
    void* handle_ = nullptr;
};

} // namespace kestrova
