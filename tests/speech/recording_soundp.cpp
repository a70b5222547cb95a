// A stand-in for the speech library libSoundp that records instead of speaking (tests only).
//
//   SOUNDP_RECORD_LOG=FILE     each SoundMessage and SoundPause call appends one line to FILE:
//                                SoundMessage <flags> <text>
//                                SoundPause <flags>
//                              the text as passed (UTF-8) with \ as \\, line feed as \n,
//                              carriage return as \r and tab as \t.
//   SOUNDP_RECORD_STATUS=N     what SoundStatus answers (read at every call); 1 when unset.
//
// Plain C library calls only: a C++ template instantiated here could make the library impossible
// to unload, and the loader's tests check that a released library goes.
//
// Built three times: as it stands; with RECORDING_TAG, a word that starts every line, to tell
// two copies apart; with RECORDING_WITHOUT_MESSAGE, a library that lacks SoundMessage.

#include <cstdio>
#include <cstdlib>

#define SOUNDP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Appends one line: the entry's name, its flags and, for a message, the escaped text.
void Record(const char* entry, int flags, const char* text) {
    const char* path = std::getenv("SOUNDP_RECORD_LOG");
    if (!path || !*path)
        return;
    std::FILE* f = std::fopen(path, "ab");
    if (!f)
        return;
#ifdef RECORDING_TAG
    std::fputs(RECORDING_TAG " ", f);
#endif
    std::fprintf(f, "%s %d", entry, flags);
    if (text) {
        std::fputc(' ', f);
        for (const char* p = text; *p; ++p) {
            switch (*p) {
            case '\\':
                std::fputs("\\\\", f);
                break;
            case '\n':
                std::fputs("\\n", f);
                break;
            case '\r':
                std::fputs("\\r", f);
                break;
            case '\t':
                std::fputs("\\t", f);
                break;
            default:
                std::fputc(*p, f);
            }
        }
    }
    std::fputc('\n', f);
    std::fclose(f);
}

} // namespace

#ifndef RECORDING_WITHOUT_MESSAGE
SOUNDP_EXPORT int SoundMessage(const char* utf8, int flags) {
    Record("SoundMessage", flags, utf8 ? utf8 : "");
    return 1;
}
#endif

SOUNDP_EXPORT int SoundPause(int flags) {
    Record("SoundPause", flags, nullptr);
    return 1;
}

SOUNDP_EXPORT int SoundStatus() {
    const char* status = std::getenv("SOUNDP_RECORD_STATUS");
    return status && *status ? std::atoi(status) : 1;
}
