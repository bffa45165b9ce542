// The headless backend: no window and no audio; a virtual clock and scripted input for tests.
#include "headless.h"

#include <algorithm>

#include "../backend.h"
#include "../clock.h"
#include "../files.h"
#include "../focus.h"
#include "../mouse.h"
#include "../nav.h"
#include "../pad.h"
#include "../scale.h"
#include "../screensaver.h"
#include "../sound.h"
#include "../text.h"

namespace {

// Stands in for a real window, speaker and clock by keeping the whole backend state in plain
// variables that the game-facing functions and the headless:: test controls share. A test queues
// callbacks with at() or its wrappers, and the game's pacing waits then drive everything:
// idleUntil moves the virtual clock from one queued tick to the next and runs what is due. Time
// stands still between waits, so a run repeats exactly. Callbacks change keys, view or focus,
// which the game reads on its next pass. State outlives a closed window, so reset() goes before
// each independent test.
struct Scripted {
    std::uint32_t tick;
    std::uint64_t order;
    std::function<void()> fn;
};

std::uint32_t virtualTick = 1000;
std::uint64_t processMs = 0;  // since the process start; never wraps
std::uint32_t timeLimit = 1000 + 600000;
std::uint64_t scriptOrder = 0;
std::vector<Scripted> script;  // kept sorted by (tick, order)
bool keys[PHYSICAL_KEY_COUNT] = {};
bool focusLost = false;
int requestedScale = FITTING_WINDOW_SCALE;
int openScale = 1;
bool startFullscreen = false;
bool wholeFactorsOnly = false;
bool fullscreen = false;
int screenWidth = 0;  // the virtual display's usable area; 0 x 0: unknown
int screenHeight = 0;
// windowed is the layout fixed when the window opens; view is the one in use, which layOut sets to
// windowed or to a centred full-screen picture.
View windowed{0, 0, WINDOW_WIDTH, WINDOW_HEIGHT};
View view{0, 0, WINDOW_WIDTH, WINDOW_HEIGHT};
bool saverAllowed = true;

// Lays the picture out as the real window does, in a window or on the whole screen.
void layOut() {
    // With the display size unknown (width 0) there is nothing to centre in, so the windowed
    // layout stays even while fullscreen is true.
    view = fullscreen && screenWidth > 0 ? centredView(screenWidth, screenHeight, wholeFactorsOnly) : windowed;
}
bool windowOpen = false;
bool shown = true;
bool diagonals = false;
std::uint64_t waitCount = 0;
bool recording = false;
std::vector<headless::Frame> frameLog;
int rumbleCount = 0;
std::string pendingFailure;
std::string lastError;
std::vector<headless::SoundEvent> soundLog;
bool soundsMuted = false;

// Signed distance from a to b on the wrapping counter.
std::int32_t ticksUntil(std::uint32_t from, std::uint32_t to) {
    // Unsigned subtraction read as signed: from 0xFFFFFFF0 to 0x10 gives 32, and the other way
    // round -32. This holds while the two ticks are less than 2^31 apart.
    return static_cast<std::int32_t>(to - from);
}

void fireDue() {
    while (!script.empty() && ticksUntil(virtualTick, script.front().tick) <= 0) {
        // The entry is moved out and erased before it runs, because its callback may call at() and
        // so change the vector. One that it adds for the current tick or earlier still fires in
        // this same loop.
        Scripted next = std::move(script.front());
        script.erase(script.begin());
        next.fn();
    }
}

// Expects a tick not behind the clock, as processMs grows by the unsigned difference. Landing
// exactly on the limit is allowed; going past it stops the clock at the limit and throws.
void moveTo(std::uint32_t tick) {
    if (ticksUntil(timeLimit, tick) > 0) {
        processMs += timeLimit - virtualTick;
        virtualTick = timeLimit;
        throw headless::TimeLimitReached();
    }
    processMs += tick - virtualTick;
    virtualTick = tick;
}

}  // namespace

namespace headless {

void reset(std::uint32_t startTick) {
    virtualTick = startTick;
    // The tick may start anywhere, even just below the wrap, but elapsed time restarts at 0.
    // scriptOrder runs on, as only the relative order of entries counts.
    processMs = 0;
    timeLimit = startTick + 600000;
    script.clear();
    std::fill(std::begin(keys), std::end(keys), false);
    clearKeyPresses();
    focusLost = false;
    requestedScale = FITTING_WINDOW_SCALE;
    openScale = 1;
    startFullscreen = false;
    wholeFactorsOnly = false;
    fullscreen = false;
    screenWidth = 0;
    screenHeight = 0;
    windowed = View{0, 0, WINDOW_WIDTH, WINDOW_HEIGHT};
    view = windowed;
    saverAllowed = true;
    clearMouseQueue();
    clearNavPresses();
    shown = true;
    diagonals = false;
    rumbleCount = 0;
    waitCount = 0;
    recording = false;
    frameLog.clear();
    soundLog.clear();
    soundsMuted = false;
    pendingFailure.clear();
    windowOpen = false;
}

std::uint32_t now() { return virtualTick; }

void advance(std::uint64_t ms) {
    // Spans the wrapping counter can tell apart, each moving the limit on.
    constexpr std::uint64_t STEP = std::uint64_t{1} << 30;
    // Runs at least once, so advance(0) still fires what is already due. The limit is raised
    // before each wait, or a long span would hit it.
    do {
        const auto step = static_cast<std::uint32_t>(std::min(ms, STEP));
        timeLimit += step;
        idleUntil(virtualTick, step);
        ms -= step;
    } while (ms > 0);
}

void setTimeLimit(std::uint32_t tick) { timeLimit = tick; }

void at(std::uint32_t tick, std::function<void()> fn) {
    Scripted entry{tick, scriptOrder++, std::move(fn)};
    // Sorts by signed distance, so tick 5 just after the wrap comes behind 0xFFFFFFFF. The new
    // entry has the highest order number and lands behind others of the same tick.
    auto pos = std::upper_bound(script.begin(), script.end(), entry, [](const Scripted& a, const Scripted& b) {
        const std::int32_t d = ticksUntil(b.tick, a.tick);
        return d != 0 ? d < 0 : a.order < b.order;
    });
    script.insert(pos, std::move(entry));
}

void setKey(Key key, bool down) { setPhysicalKey(ownKey(key), down); }

// Takes effect at once, without the script. Setting a held key down again adds no second press; it
// must be released first.
void setPhysicalKey(PhysicalKey key, bool down) {
    bool& held = keys[static_cast<int>(key)];
    // A key going down is a press, as a window's key event is.
    if (down && !held) pushKeyPress(gameKeyOf(key));
    held = down;
}

void focusLostAt(std::uint32_t tick) {
    at(tick, [] { focusLost = true; });
}

int windowScale() { return openScale; }

// Does not move the current picture: the size is used at the next openWindow or full-screen
// switch.
void setScreen(int width, int height) {
    screenWidth = width;
    screenHeight = height;
}

void fullscreenSwitchAt(std::uint32_t tick) {
    at(tick, [] {
        fullscreen = !fullscreen;
        layOut();
    });
}

bool isFullscreen() { return fullscreen; }

View shownView() { return view; }

bool screenSaverBlocked() { return !saverAllowed && shown; }

void keyAt(std::uint32_t tick, Key key, bool down) {
    at(tick, [key, down] { setKey(key, down); });
}

void mouseAt(std::uint32_t tick, std::uint32_t kind, int x, int y) {
    // The position is mapped when the event fires, not when it is queued, so an earlier
    // full-screen switch in the script decides which view applies.
    at(tick, [kind, x, y] {
        MouseMessage m{};
        m.kind = kind;
        m.x = static_cast<std::int16_t>(windowToCanvas(x, view.x, view.width, WINDOW_WIDTH));
        m.y = static_cast<std::int16_t>(windowToCanvas(y, view.y, view.height, WINDOW_HEIGHT));
        if (kind == MOUSE_LEFT_DOWN) m.flags = MOUSE_FLAG_LEFT;
        pushMouseMessage(m);
    });
}

// All three share one tick and rely on at() keeping the order in which they were given.
void clickAt(std::uint32_t tick, int x, int y) {
    mouseAt(tick, MOUSE_MOVE, x, y);
    mouseAt(tick, MOUSE_LEFT_DOWN, x, y);
    mouseAt(tick, MOUSE_LEFT_UP, x, y);
}

void navAt(std::uint32_t tick, NavPress press) {
    at(tick, [press] { pushNavPress(press); });
}

void shownAt(std::uint32_t tick, bool isShown) {
    at(tick, [isShown] { shown = isShown; });
}

bool padDiagonals() { return diagonals; }

std::uint64_t waits() { return waitCount; }

void recordFrames(bool on) { recording = on; }

const std::vector<Frame>& frames() { return frameLog; }

int rumbles() { return rumbleCount; }

void failNextOpen(const std::string& reason) { pendingFailure = reason; }

bool windowIsOpen() { return windowOpen; }

const std::vector<SoundEvent>& sounds() { return soundLog; }

Color shownPixel(int x, int y) { return shownRow(y)[x]; }

Color canvasPixel(int x, int y) {
    return canvasImage()[static_cast<size_t>(y) * WINDOW_WIDTH + x];
}

}  // namespace headless

// The arguments are ignored. Both failure exits come before the canvas, layout or open flag is
// touched, and a scripted failure is used up by one call.
bool openWindow(int, int, int) {
    if (!pendingFailure.empty()) {
        lastError = pendingFailure;
        pendingFailure.clear();
        return false;
    }
    std::string error;
    if (!openFont(&error)) {
        lastError = error;
        return false;
    }
    resetCanvas();
    clearMouseQueue();
    openScale = requestedScale == FITTING_WINDOW_SCALE ? MIN_WINDOW_SCALE : requestedScale;
    bool tooLarge = false;
    windowed = windowView(requestedScale, screenWidth, screenHeight, &tooLarge);
    if (requestedScale == FITTING_WINDOW_SCALE && screenWidth > 0) {
        // Whole division: a picture 2.5 times WINDOW_WIDTH wide counts as scale 2.
        openScale = windowed.width / WINDOW_WIDTH;  // 0 when smaller than 1
    }
    fullscreen = startFullscreen;
    // Must follow the new windowed layout and fullscreen flag, since it chooses between them.
    layOut();
    saverAllowed = true;
    windowOpen = true;
    return true;
}

const std::string& windowError() { return lastError; }

void closeWindow() {
    windowOpen = false;
    clearMouseQueue();
}

bool keyDown(Key key) {
    return anyBoundKeyHeld(key, [](PhysicalKey k) { return keys[static_cast<int>(k)]; });
}

// Reading clears the flag, so several losses between two calls are reported as one.
bool takeFocusLost() {
    const bool lost = focusLost;
    focusLost = false;
    return lost;
}

void setWindowScale(int scale) { requestedScale = scale; }

// Kept for the next openWindow; the full-screen state of a window already open does not change
// here.
void setFullscreen(bool on, bool wholeFactors) {
    startFullscreen = on;
    wholeFactorsOnly = wholeFactors;
}

void allowScreenSaver(bool allow) { saverAllowed = allow; }

bool windowShown() { return shown; }

void setPadDiagonals(bool on) { diagonals = on; }

void rumblePads() { ++rumbleCount; }

void muteSounds(bool on) { soundsMuted = on; }

// A muted sound leaves no entry in the log.
void playSound(const std::wstring& path) {
    if (!soundsMuted) soundLog.push_back({virtualTick, hostPath(path)});
}

std::uint32_t tickCount() { return virtualTick; }

std::int64_t elapsedMs() { return static_cast<std::int64_t>(processMs); }

// Every scripted event counts as input: waking for one that is not costs a
// pass that changes nothing.
std::uint32_t idleUntil(std::uint32_t since, std::uint32_t n, std::uint32_t passes) {
    ++waitCount;
    // Checked before any event fires, so the frame carries the tick at which the game finished
    // drawing and began to wait.
    if (recording && !takeShownChange().empty()) {
        // FNV-1a over the shown image.
        std::uint64_t digest = 14695981039346656037ull;
        for (int y = 0; y < WINDOW_HEIGHT; ++y) {
            const std::uint32_t* row = shownRow(y);
            for (int x = 0; x < WINDOW_WIDTH; ++x) digest = (digest ^ row[x]) * 1099511628211ull;
        }
        frameLog.push_back({virtualTick, digest});
    }
    fireDue();
    // The difference stays right across the wrap. When the game is already n or more behind, the
    // clock does not move; n = 0 also stops here, before the divisions by n.
    if (virtualTick - since < n) {
        if (passes == 0) passes = 1;
        // Keeps n * passes within MAX_IDLE_MS; dividing first avoids an overflow in the product.
        if (passes > MAX_IDLE_MS / n) passes = MAX_IDLE_MS / n;
        std::uint32_t wait = n * passes;  // ms after since
        while (virtualTick - since < wait) {
            std::uint32_t target = since + wait;
            // Only an event strictly before the target shortens the wait; one exactly on it fires
            // there anyway.
            const bool input = !script.empty() && ticksUntil(script.front().tick, target) > 0;
            if (input) target = script.front().tick;
            moveTo(target);
            fireDue();
            if (input) {
                // Wake at the first pass boundary not before the input.
                const std::uint32_t into = virtualTick - since;
                // Rounds up to a whole pass: with since 1000, n 55 and 4 passes, an event at 1070
                // is 70 ms in, so wait drops from 220 to 110 and the call returns at 1110. Later
                // events before 1110 still fire at their own ticks.
                wait = std::min(wait, std::max<std::uint32_t>(1, (into + n - 1) / n) * n);
            }
        }
    }
    takeShownChange();
    return virtualTick;
}
