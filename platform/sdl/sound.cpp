// Sound effects through SDL audio: WAVs decoded once, one sound at a time on a queued device.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "../files.h"
#include "../sound.h"

namespace sdlsound {
void openDevice();
void closeDevice();
}  // namespace sdlsound

namespace {

// A sound decoded and converted to the device format; empty when the file
// was missing or unreadable (so it is not read again).
using Clip = std::vector<std::uint8_t>;

struct AudioState {
    bool tried = false;  // the device was asked for (it may have failed)
    bool subsystem = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    std::thread quitting;  // quits the subsystem of a device that did not open
    std::unordered_map<std::string, Clip> clips;
};

AudioState audio;
// Said at most once per run.
bool reportedNoAudio = false;

// While alive, the process's stderr goes to /dev/null: the audio libraries
// under SDL (ALSA above all) print a screenful when there is no sound card.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) {
            dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

Clip decode(const std::string& path) {
    SDL_AudioSpec wavSpec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.c_str(), &wavSpec, &data, &length) == nullptr) {
        return {};
    }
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

}  // namespace

namespace sdlsound {

// Open the default output device once; without one every sound is silent.
void openDevice() {
    if (audio.tried) {
        return;
    }
    audio.tried = true;
    std::string failure;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = SDL_GetError();
        } else {
            audio.subsystem = true;
            SDL_AudioSpec want{};
            want.freq = 44100;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = 512;
            want.callback = nullptr;  // sounds are queued
            // No changes allowed: SDL adapts to the hardware, each WAV is converted once.
            audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &audio.spec, 0);
            if (audio.device == 0) {
                failure = SDL_GetError();
                // Without a device the subsystem is of no use, but SDL's
                // device watcher in it would go on reading the sound
                // configuration every few seconds. Quitting waits for the
                // watcher, up to a tenth of a second, which would hold the
                // opening animation back: it is done aside, and closeDevice
                // waits for it.
                audio.quitting = std::thread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
                audio.subsystem = false;
            }
        }
    }
    if (audio.device == 0) {
        if (!reportedNoAudio) {
            std::fprintf(stderr, "no sound: %s\n", failure.c_str());
            reportedNoAudio = true;
        }
        return;
    }
    SDL_PauseAudioDevice(audio.device, 0);
}

void closeDevice() {
    if (audio.quitting.joinable()) {
        audio.quitting.join();
    }
    if (audio.device != 0) {
        SDL_CloseAudioDevice(audio.device);
        audio.device = 0;
    }
    if (audio.subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio.subsystem = false;
    }
    audio.clips.clear();
    audio.tried = false;
}

}  // namespace sdlsound

void playSound(const std::wstring& path) {
    sdlsound::openDevice();
    if (audio.device == 0) {
        return;
    }
    const std::string file = hostPath(path);
    auto it = audio.clips.find(file);
    if (it == audio.clips.end()) {
        it = audio.clips.emplace(file, decode(file)).first;
    }
    // A new sound, even a silent one, stops the one still playing.
    SDL_ClearQueuedAudio(audio.device);
    if (!it->second.empty()) {
        SDL_QueueAudio(audio.device, it->second.data(), static_cast<Uint32>(it->second.size()));
    }
}
