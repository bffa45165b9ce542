// What the SDL backend asks of the system it runs on: one implementation a system (platform/linux/, platform/windows/, platform/web/), picked by CMake.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sdlsystem {

// Where frames go: a window system's way of showing the picture present made.
class Sender {
public:
    virtual ~Sender() = default;
    // Called by present before it makes a frame: the image it makes the
    // picture in, the size of the window in pixels; null when there is none.
    virtual SDL_Surface* image(SDL_Window* window) = 0;
    // Called by present after it changed pixels of image(): the window shows
    // these runs of it (bytes: the pixels' bytes in all of them).
    virtual void send(SDL_Window* window, const std::vector<SDL_Rect>& runs, std::size_t bytes) = 0;
    // Called by present and serveFrame: the window shows all of image() again.
    virtual void showWhole(SDL_Window* window) = 0;
};

// SDL's own window surface: the sender every system has.
Sender& surfaceSender();
// SDL's own switch to full screen (on) or back, for a system whose window
// system answers it: false, having said why on stderr, when SDL refused.
bool switchFullscreenBySdl(SDL_Window* window, bool on);

// ---- The window (video.cpp) ----

// Called by openWindow before SDL's video starts: the drivers to try and the
// hints this system needs.
void prepareVideo();
// Called by openWindow when SDL's video does not start: the first half of
// the line that says why, up to SDL's own reason.
std::string noDisplay();
// Called by openWindow before it sizes the window: false when the display's
// size sets no bound to it (a page, which scales the canvas itself).
bool displayLimitsWindow();
// Called by openWindow once SDL's video has started (its signal handlers
// are in place then), before the window is made.
void videoStarted();
// Called by openWindow once the window exists, before anything is drawn.
void windowOpened(SDL_Window* window);
// Called whenever SDL's video stops (the window closes, or openWindow fails
// after the video started), before SDL destroys the window if there is one.
void videoStopping();
// Called by present for every frame: where frames go now (a system may
// change it when its own way fails).
Sender& sender();
// Called by toggleFullscreen: switches the window to full screen (on) or
// back, and returns once the window shows it. False, having said why on
// stderr, when the window did not get there; it is as it was then.
bool switchFullscreen(SDL_Window* window, bool on);
// Called by toggleFullscreen and by present's layout: whether the window
// is in full screen now. SDL's flags may not say so: without a window
// manager, a system may make full screen itself.
bool isFullscreen(SDL_Window* window);
// Called by applyScreenSaver after SDL was told to keep the screen saver
// away (blocked) or to let it come.
void screenSaverSet(bool blocked);

// ---- Input (input.cpp) ----

// Called by pumpEvents after it read every waiting event.
void eventsRead();

// ---- The clock and the sleep (timer.cpp) ----

// Nanoseconds on a clock that never goes back; read by the pacing, by
// pumpEvents and by openWindow.
std::uint64_t monotonicNs();
// True while the window's input wakes a sleep (sleepUntil); otherwise the
// pacing reads the events after each short sleep.
bool watchesInput();
// Called by the pacing when it decides whether to read events: true once
// after the process was asked to end (the events hold SDL's quit).
bool takeSignal();
// Called by the pacing likewise: input already came and waits in a queue
// the sleep cannot see.
bool inputQueued();
// When the events are next read for SDL's own upkeep while no input comes,
// given when they were last read and when input last came (watchesInput()
// only).
std::uint64_t upkeepDueNs(std::uint64_t lastPumpNs, std::uint64_t lastInputNs, std::uint64_t nowNs);
// Called by the pacing with watchesInput(): true when input has come
// (without waiting).
bool inputNow(std::uint64_t nowNs);
// Called by the pacing to sleep until deadline (monotonicNs) at the latest.
// True when window input woke it early and the events must be read.
bool sleepUntil(std::uint64_t deadline, std::uint64_t nowNs);

// ---- Sound (sound.cpp) ----

// Called before the sound device is opened: false while the system would
// refuse to start sound (a browser, before the player's first click or
// key); the game is silent until then.
bool soundAllowed();
// Where the sound device's samples go: SDL's audio on most systems
// (sdlAudioOutput(), in sound.cpp); the browser's own audio on the web, where
// SDL's (a script processor that runs even in silence, and that Chromium
// warns of) does not serve. The calls are SDL's, one for one.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // SDL_InitSubSystem(SDL_INIT_AUDIO) and SDL_QuitSubSystem.
    virtual bool start(std::string* failure) = 0;
    virtual void stop() = 0;
    // Opens the default output (started, playing) for want: its id, and the
    // format it plays in *got; 0, with why in *failure, when none opens.
    virtual std::uint32_t open(const SDL_AudioSpec& want, SDL_AudioSpec* got, std::string* failure) = 0;
    virtual void close(std::uint32_t device) = 0;
    // Stops what plays, then plays bytes of samples in the format of *got.
    virtual void play(std::uint32_t device, const std::uint8_t* samples, std::uint32_t bytes) = 0;
    // The bytes still to play.
    virtual std::uint32_t queued(std::uint32_t device) = 0;
};
AudioOutput& sdlAudioOutput();
// Called by the sound device: where its samples go on this system.
AudioOutput& audioOutput();
// Called before work that waits for SDL's audio thread (closing a device):
// true when that work may go to a thread of its own, false when there are
// no threads and it is done at once.
bool hasThreads();

// Called around opening the sound device: the audio libraries' chatter on
// stderr goes nowhere until restoreStderr(the value returned).
int quietStderr();
void restoreStderr(int saved);

}  // namespace sdlsystem
