// Sound effects through SDL audio (or the system's own output): WAVs decoded once, one sound at a time on a queued device that rests after a silence.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "../files.h"
#include "../host_files.h"
#include "../sound.h"
#include "../translate.h"
#include "sdl_sound.h"
#include "system.h"

namespace {

// A sound decoded and converted to the device format; empty when the file
// was missing or unreadable (so it is not read again).
using Clip = std::vector<std::uint8_t>;

// How long the device plays silence before it is closed.
constexpr std::uint64_t REST_AFTER_NS = 3000000000ull;

struct AudioState {
    bool tried = false;  // the device was asked for (it may have failed)
    bool subsystem = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    bool resting = false;             // closed after a silence; the next sound opens it again
    std::uint64_t silentSinceNs = 0;  // when the device was first seen silent; 0 while it plays
    // Quits the subsystem of a device that did not open, or closes a
    // resting one: both wait for SDL's threads, so they are done aside.
    std::thread aside;
    std::unordered_map<std::string, Clip> clips;
};

AudioState audio;

// SDL's audio device, as the system's output.
class SdlOutput : public sdlsystem::AudioOutput {
public:
    bool start(std::string* failure) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
        *failure = SDL_GetError();
        return false;
    }
    void stop() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
    std::uint32_t open(const SDL_AudioSpec& want, SDL_AudioSpec* got, std::string* failure) override {
        // No changes allowed: SDL adapts to the hardware, each WAV is converted once.
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, got, 0);
        if (device == 0) {
            *failure = SDL_GetError();
        } else {
            SDL_PauseAudioDevice(device, 0);
        }
        return device;
    }
    void close(std::uint32_t device) override { SDL_CloseAudioDevice(device); }
    void play(std::uint32_t device, const std::uint8_t* samples, std::uint32_t bytes) override {
        SDL_ClearQueuedAudio(device);
        if (bytes > 0) SDL_QueueAudio(device, samples, bytes);
    }
    std::uint32_t queued(std::uint32_t device) override { return SDL_GetQueuedAudioSize(device); }
};

SdlOutput sdlOutput;

sdlsystem::AudioOutput& out() { return sdlsystem::audioOutput(); }
// Said at most once per run.
bool reportedNoAudio = false;

// While alive, the process's stderr goes nowhere: the audio libraries
// under SDL (ALSA above all) print a screenful when there is no sound card.
class QuietStderr {
public:
    QuietStderr() : saved_(sdlsystem::quietStderr()) {}
    ~QuietStderr() { sdlsystem::restoreStderr(saved_); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// Sounds are short effects: a bigger file is refused unread, and no more
// than this much of a sound is kept once it is converted.
constexpr std::size_t MAX_SOUND_FILE = 4 * 1024 * 1024;
constexpr Uint32 MAX_SOUND_SECONDS = 30;

// Called once per sound file; says why on stderr when there is no sound.
Clip decode(const std::string& path) {
    // Read like the data files: a FIFO or a device in place of a sound
    // must not block or run on.
    std::string bytes, why;
    if (!readRegularFile(path, MAX_SOUND_FILE, false, bytes, why)) {
        std::fprintf(stderr, "%s\n", fill(tr("snake3: no sound from %s: %s"), {path, why}).c_str());
        return {};
    }
    SDL_AudioSpec wavSpec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (memory == nullptr || SDL_LoadWAV_RW(memory, 1, &wavSpec, &data, &length) == nullptr) {
        std::fprintf(stderr, "%s\n", fill(tr("snake3: no sound from %s: %s"), {path, SDL_GetError()}).c_str());
        return {};
    }
    const Uint32 frame = SDL_AUDIO_BITSIZE(wavSpec.format) / 8 * wavSpec.channels;
    const Uint64 longest = static_cast<Uint64>(MAX_SOUND_SECONDS) * static_cast<Uint32>(wavSpec.freq) * frame;
    if (length > longest) length = static_cast<Uint32>(longest);
    Clip clip;
    SDL_AudioStream* stream = SDL_NewAudioStream(wavSpec.format, wavSpec.channels, wavSpec.freq, audio.spec.format,
                                                 audio.spec.channels, audio.spec.freq);
    if (stream != nullptr) {
        if (SDL_AudioStreamPut(stream, data, static_cast<int>(length)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
            const int available = SDL_AudioStreamAvailable(stream);
            if (available > 0) {
                clip.resize(static_cast<std::size_t>(available));
                const int got = SDL_AudioStreamGet(stream, clip.data(), available);
                clip.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            }
        }
        SDL_FreeAudioStream(stream);
    }
    SDL_FreeWAV(data);
    return clip;
}

// The default output device, opened and started; 0 when none opens.
SDL_AudioDeviceID openOutput(SDL_AudioSpec* got, std::string* failure) {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = nullptr;  // sounds are queued
    return out().open(want, got, failure);
}

// Work that waits for SDL's audio thread: on a thread of its own, where
// there are threads.
template <typename Job>
void doAside(Job job) {
    if (sdlsystem::hasThreads()) {
        audio.aside = std::thread(job);
    } else {
        job();
    }
}

void finishAside() {
    if (audio.aside.joinable()) {
        audio.aside.join();
    }
}

// Opens a resting device again. Clips converted for another format are
// converted anew.
void wake() {
    finishAside();
    audio.resting = false;
    SDL_AudioSpec spec{};
    std::string failure;
    QuietStderr quiet;
    audio.device = openOutput(&spec, &failure);
    if (audio.device != 0 && (spec.format != audio.spec.format || spec.channels != audio.spec.channels ||
                              spec.freq != audio.spec.freq)) {
        audio.clips.clear();
    }
    if (audio.device != 0) {
        audio.spec = spec;
    }
}

}  // namespace

namespace sdlsound {

void openDevice() {
    if (audio.tried || !sdlsystem::soundAllowed()) {
        return;  // until the system allows sound, the game plays on silent
    }
    audio.tried = true;
    std::string failure;
    {
        QuietStderr quiet;
        if (out().start(&failure)) {
            audio.subsystem = true;
            audio.device = openOutput(&audio.spec, &failure);
            if (audio.device == 0) {
                // Without a device the subsystem is of no use, but SDL's
                // device watcher in it would go on reading the sound
                // configuration every few seconds. Quitting waits for the
                // watcher, up to a tenth of a second, which would hold the
                // opening animation back: it is done aside, and closeDevice
                // waits for it.
                doAside([] { out().stop(); });
                audio.subsystem = false;
            }
        }
    }
    if (audio.device == 0 && !reportedNoAudio) {
        std::fprintf(stderr, "%s\n", fill(tr("no sound: %s"), {failure}).c_str());
        reportedNoAudio = true;
    }
}

void closeDevice() {
    finishAside();
    if (audio.device != 0) {
        out().close(audio.device);
        audio.device = 0;
    }
    if (audio.subsystem) {
        out().stop();
        audio.subsystem = false;
    }
    audio.clips.clear();
    audio.tried = false;
    audio.resting = false;
    audio.silentSinceNs = 0;
}

void restWhenSilent(std::uint64_t nowNs) {
    if (audio.device == 0) {
        return;
    }
    if (out().queued(audio.device) > 0) {
        audio.silentSinceNs = 0;
        return;
    }
    if (audio.silentSinceNs == 0) {
        audio.silentSinceNs = nowNs;
        return;
    }
    if (nowNs - audio.silentSinceNs < REST_AFTER_NS) {
        return;
    }
    // Closing waits for the audio thread to finish its buffer.
    finishAside();
    const SDL_AudioDeviceID device = audio.device;
    doAside([device] { out().close(device); });
    audio.device = 0;
    audio.resting = true;
    audio.silentSinceNs = 0;
}

bool resting() { return audio.resting; }

std::uint32_t queuedBytes() { return audio.device != 0 ? out().queued(audio.device) : 0; }

}  // namespace sdlsound

sdlsystem::AudioOutput& sdlsystem::sdlAudioOutput() { return sdlOutput; }

namespace {
bool muted = false;
}  // namespace

void muteSounds(bool on) { muted = on; }

void playSound(const std::wstring& path) {
    if (muted) {
        return;
    }
    sdlsound::openDevice();
    if (audio.resting) {
        wake();
    }
    if (audio.device == 0) {
        return;
    }
    audio.silentSinceNs = 0;
    const std::string file = hostPath(path);
    auto it = audio.clips.find(file);
    if (it == audio.clips.end()) {
        it = audio.clips.emplace(file, decode(file)).first;
    }
    // A new sound, even a silent one, stops the one still playing.
    out().play(audio.device, it->second.data(), static_cast<std::uint32_t>(it->second.size()));
}
