// The SDL backend in a browser: the sleep yields to the page until its deadline or the player's input, full screen by the page, sound after the first input.
#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../sdl/sdl_window.h"
#include "../sdl/system.h"
#include "../translate.h"

using sdlwindow::NS_PER_MS;

// The page's script (platform/web/page/pre.js, Module.snake3Page) listens to the same
// input as SDL does and notes that some came; it wakes a sleep at once.

// Sleeps until the time is up or input comes; 1 when input woke it.
EM_ASYNC_JS(int, snake3PageSleep, (double ms), { return await Module.snake3Page.sleep(ms); });
// Whether input came since the events were last read.
EM_JS(int, snake3PageInputCame, (), { return Module.snake3Page.inputCame() ? 1 : 0; });
// Called once the events were read.
EM_JS(void, snake3PageEventsRead, (), { Module.snake3Page.eventsRead(); });
// Whether the page shows the game in full screen.
EM_JS(int, snake3PageFullscreen, (), { return Module.snake3Page.fullscreen() ? 1 : 0; });
// Asks the browser for full screen (on) or back, and waits for its answer:
// 1 when the page got there.
EM_ASYNC_JS(int, snake3PageSwitchFullscreen, (int on), { return await Module.snake3Page.switchFullscreen(on != 0); });
// Whether the player has clicked, tapped or pressed a key in the page.
EM_JS(int, snake3PageSoundAllowed, (), { return Module.snake3Page.soundAllowed() ? 1 : 0; });
// The page's window has the focus.
EM_JS(void, snake3PageWindowOpened, (), { Module.snake3Page.windowOpened(); });

// SDL takes the keys from the page's window (its default); the page lets
// the browser's own keys (reloading, the developer tools) through before
// SDL sees them (platform/web/page/shell.js).
void sdlsystem::prepareVideo() {}

// The canvas keeps the picture's 814 x 630 pixels; the page scales it.
bool sdlsystem::displayLimitsWindow() { return false; }

std::string sdlsystem::noDisplay() {
    return fill(tr("cannot open the game window: %s"), {tr("the page has no canvas for it")}) + ": ";
}

void sdlsystem::videoStarted() {}

void sdlsystem::windowOpened(SDL_Window*) { snake3PageWindowOpened(); }

void sdlsystem::videoStopping() {}

namespace {

// Copies a rectangle of our picture (RGBA bytes, alpha set) to the page's canvas.
EM_JS(void, snake3CanvasPut, (const void* pixels, int pitch, int x, int y, int w, int h),
      { Module.snake3Page.put(pixels, pitch, x, y, w, h); });

// Frames go to the canvas ourselves, only the rectangle that changed: SDL's
// window surface would copy and convert the whole canvas on every frame.
class CanvasSender : public sdlsystem::Sender {
public:
    SDL_Surface* image(SDL_Window* window) override {
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        if (picture_ != nullptr && (picture_->w != width || picture_->h != height)) {
            SDL_FreeSurface(picture_);
            picture_ = nullptr;
        }
        if (picture_ == nullptr) {
            // Bytes R, G, B, A: the canvas's own order.
            picture_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
        }
        return picture_;
    }
    void send(SDL_Window*, const std::vector<SDL_Rect>& runs, std::size_t) override {
        if (picture_ == nullptr || runs.empty()) return;
        int left = runs.front().x, top = runs.front().y;
        int right = left + runs.front().w, bottom = top + runs.front().h;
        for (const SDL_Rect& r : runs) {
            left = std::min(left, r.x);
            top = std::min(top, r.y);
            right = std::max(right, r.x + r.w);
            bottom = std::max(bottom, r.y + r.h);
        }
        snake3CanvasPut(picture_->pixels, picture_->pitch, left, top, right - left, bottom - top);
    }
    void showWhole(SDL_Window*) override {
        if (picture_ != nullptr) snake3CanvasPut(picture_->pixels, picture_->pitch, 0, 0, picture_->w, picture_->h);
    }

private:
    SDL_Surface* picture_ = nullptr;
};

CanvasSender canvasSender;

}  // namespace

sdlsystem::Sender& sdlsystem::sender() { return canvasSender; }

bool sdlsystem::isFullscreen(SDL_Window*) { return snake3PageFullscreen() != 0; }

// The page, not SDL, goes full screen: the canvas keeps its 814 x 630
// pixels, and the page scales it to the screen as it does to the tab. A
// browser allows it only just after the player's click or key (F11 is one).
bool sdlsystem::switchFullscreen(SDL_Window*, bool on) {
    if (snake3PageSwitchFullscreen(on ? 1 : 0) != 0) return true;
    std::fprintf(stderr, "%s\n",
                 tr(on ? N_("snake3: the browser did not switch to full screen")
                       : N_("snake3: the browser did not switch to the tab"))
                     .c_str());
    return false;
}

// A page has no screen saver of its own to hold off.
void sdlsystem::screenSaverSet(bool) {}

void sdlsystem::eventsRead() { snake3PageEventsRead(); }

std::uint64_t sdlsystem::monotonicNs() {
    return static_cast<std::uint64_t>(emscripten_get_now() * static_cast<double>(NS_PER_MS));
}

// Every input the game reads wakes the sleep, so the events need no upkeep
// of their own: a tab on the idle menu wakes only when its picture moves.
bool sdlsystem::watchesInput() { return true; }

bool sdlsystem::takeSignal() { return false; }

bool sdlsystem::inputQueued() { return snake3PageInputCame() != 0; }

std::uint64_t sdlsystem::upkeepDueNs(std::uint64_t, std::uint64_t, std::uint64_t) { return UINT64_MAX; }

bool sdlsystem::inputNow(std::uint64_t) { return snake3PageInputCame() != 0; }

// The browser runs the page's events, draws and plays sound only while
// the game yields to it: every sleep does, even one already due.
bool sdlsystem::sleepUntil(std::uint64_t deadline, std::uint64_t nowNs) {
    const double ms = deadline > nowNs ? static_cast<double>(deadline - nowNs) / static_cast<double>(NS_PER_MS) : 0.0;
    return snake3PageSleep(ms) != 0;
}

// The browser's console shows what the game says on stderr; nothing to hush.
int sdlsystem::quietStderr() { return -1; }

void sdlsystem::restoreStderr(int) {}

bool sdlsystem::soundAllowed() { return snake3PageSoundAllowed() != 0; }

// The browser's Web Audio (platform/web/page/pre.js, Module.snake3Sound): each sound one
// buffer, played once; nothing runs while the game is silent.
EM_JS(int, snake3SoundStart, (), { return Module.snake3Sound.start() ? 1 : 0; });
EM_JS(int, snake3SoundOpen, (), { return Module.snake3Sound.open(); });
EM_JS(void, snake3SoundClose, (), { Module.snake3Sound.close(); });
EM_JS(void, snake3SoundPlay, (const float* samples, int frames), { Module.snake3Sound.play(samples, frames); });
EM_JS(int, snake3SoundQueued, (), { return Module.snake3Sound.framesLeft(); });

namespace {

// Two channels of 32-bit floats, interleaved, at the browser's own rate.
constexpr int CHANNELS = 2;
constexpr std::uint32_t FRAME_BYTES = CHANNELS * sizeof(float);

class WebAudioOutput : public sdlsystem::AudioOutput {
public:
    bool start(std::string* failure) override {
        if (snake3SoundStart() != 0) return true;
        *failure = "this browser has no Web Audio";
        return false;
    }
    void stop() override {}
    std::uint32_t open(const SDL_AudioSpec& want, SDL_AudioSpec* got, std::string* failure) override {
        const int rate = snake3SoundOpen();
        if (rate <= 0) {
            *failure = "the browser did not start its sound";
            return 0;
        }
        *got = want;
        got->freq = rate;
        got->format = AUDIO_F32SYS;
        got->channels = CHANNELS;
        return 1;
    }
    void close(std::uint32_t) override { snake3SoundClose(); }
    void play(std::uint32_t, const std::uint8_t* samples, std::uint32_t bytes) override {
        snake3SoundPlay(reinterpret_cast<const float*>(samples), static_cast<int>(bytes / FRAME_BYTES));
    }
    std::uint32_t queued(std::uint32_t) override { return static_cast<std::uint32_t>(snake3SoundQueued()) * FRAME_BYTES; }
};

WebAudioOutput webAudio;

}  // namespace

sdlsystem::AudioOutput& sdlsystem::audioOutput() { return webAudio; }

bool sdlsystem::hasThreads() { return false; }
