// libSoundp: the installer's speech library on the Japanese voice of espeak-ng.
//
//   int SoundMessage(const char* utf8, int flags)
//       Stops what is being spoken and speaks the text (UTF-8) in the background: the newest
//       message always wins, as a screen reader does when the focus moves on. Returns 1 when the
//       text was taken, 0 when speech is off or the voice could not start. flags: 0.
//   int SoundPause(int flags)
//       Stops what is being spoken. Returns 1. flags: 0.
//   int SoundStatus(void)
//       1 while speech is on: not switched off and the voice has started; 0 otherwise.
//
// Environment:
//   SOUNDP_OFF=1       switches speech off (read at every call).
//   SOUNDP_WAV=FILE    writes each message's speech to FILE as a WAV file (16-bit mono PCM)
//                      instead of playing it; SoundMessage returns once the file is complete.
//                      Read when the voice starts (the first call).
//   SOUNDP_VOICE=NAME  an espeak-ng voice other than "ja".

#include "setup/speech/speechtext.h"

#include <espeak-ng/espeak_ng.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#define SOUNDP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Engine {
    std::mutex mutex;
    bool tried = false;
    bool started = false;
    std::string wavPath; // empty: play
    int sampleRate = 0;
    std::vector<short> samples;

    ~Engine() {
        // The voice's playing thread must end before this library's code goes away.
        if (started)
            espeak_ng_Terminate();
    }
};

Engine g_engine;

bool SwitchedOff() {
    const char* off = std::getenv("SOUNDP_OFF");
    return off && *off && std::string(off) != "0";
}

int Collect(short* wav, int count, espeak_EVENT*) {
    if (wav && count > 0)
        g_engine.samples.insert(g_engine.samples.end(), wav, wav + count);
    return 0;
}

// Starts the voice once; the caller holds the mutex.
bool Start() {
    Engine& e = g_engine;
    if (e.tried)
        return e.started;
    e.tried = true;
    const char* wav = std::getenv("SOUNDP_WAV");
    e.wavPath = wav ? wav : "";
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    if (espeak_ng_Initialize(&context) != ENS_OK) {
        espeak_ng_ClearErrorContext(&context);
        return false;
    }
    const auto mode = e.wavPath.empty() ? ENOUTPUT_MODE_SPEAK_AUDIO : ENOUTPUT_MODE_SYNCHRONOUS;
    if (espeak_ng_InitializeOutput(mode, 0, nullptr) != ENS_OK)
        return false;
    e.started = true; // from here on the voice is terminated when the library goes
    e.sampleRate = espeak_ng_GetSampleRate();
    if (!e.wavPath.empty())
        espeak_SetSynthCallback(Collect);
    const char* voice = std::getenv("SOUNDP_VOICE");
    if (espeak_ng_SetVoiceByName(voice && *voice ? voice : "ja") != ENS_OK) {
        espeak_ng_Terminate();
        e.started = false;
    }
    return e.started;
}

void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The samples as a WAV file, written beside the target and renamed over it when complete.
bool WriteWav(const std::string& path, const std::vector<short>& samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    PutLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);                                         // format chunk size
    PutLE(out, 1, 2);                                          // PCM
    PutLE(out, 1, 2);                                          // mono
    PutLE(out, static_cast<std::uint32_t>(sampleRate), 4);     // samples per second
    PutLE(out, static_cast<std::uint32_t>(sampleRate) * 2, 4); // bytes per second
    PutLE(out, 2, 2);                                          // bytes per sample
    PutLE(out, 16, 2);                                         // bits per sample
    out += "data";
    PutLE(out, dataBytes, 4);
    for (short s : samples)
        PutLE(out, static_cast<std::uint16_t>(s), 2);

    const std::string part = path + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !written || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

} // namespace

SOUNDP_EXPORT int SoundMessage(const char* utf8, int /*flags*/) {
    if (!utf8 || SwitchedOff())
        return 0;
    std::lock_guard lock(g_engine.mutex);
    if (!Start())
        return 0;
    const std::string text = soundp::PrepareSpeechText(utf8);
    const unsigned flags = espeakCHARS_UTF8;
    if (!g_engine.wavPath.empty()) {
        g_engine.samples.clear();
        if (!text.empty() && espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER,
                                                  0, flags, nullptr, nullptr) != ENS_OK)
            return 0;
        return WriteWav(g_engine.wavPath, g_engine.samples, g_engine.sampleRate) ? 1 : 0;
    }
    espeak_ng_Cancel();
    if (text.empty())
        return 1;
    return espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr,
                                nullptr) == ENS_OK
               ? 1
               : 0;
}

SOUNDP_EXPORT int SoundPause(int /*flags*/) {
    std::lock_guard lock(g_engine.mutex);
    if (g_engine.started && g_engine.wavPath.empty())
        espeak_ng_Cancel();
    return 1;
}

SOUNDP_EXPORT int SoundStatus() {
    if (SwitchedOff())
        return 0;
    std::lock_guard lock(g_engine.mutex);
    return Start() ? 1 : 0;
}
