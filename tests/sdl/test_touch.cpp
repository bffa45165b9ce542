// Tests of the swipes of the SDL backend: which key a swipe holds, for how long, and what is only a tap.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/keys.h"
#include "platform/pad.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/touch.h"

namespace {

constexpr std::uint32_t bit(Key key) { return 1u << static_cast<int>(key); }

// A finger event at picture pixel (x, y) of a window twice the picture's
// size with the picture at its origin: SDL gives fractions of the window.
constexpr int SCALE = 2;
constexpr int WINDOW_W = WINDOW_WIDTH * SCALE;
constexpr int WINDOW_H = WINDOW_HEIGHT * SCALE;

SDL_TouchFingerEvent finger(Uint32 type, double x, double y, SDL_FingerID id = 1) {
    SDL_TouchFingerEvent f{};
    f.type = type;
    f.fingerId = id;
    f.x = static_cast<float>(x * SCALE / WINDOW_W);
    f.y = static_cast<float>(y * SCALE / WINDOW_H);
    return f;
}

// The key presses (for play) waiting, oldest first.
std::vector<Key> takeKeyPresses() {
    std::vector<Key> keys;
    Key key;
    while (takeKeyPress(&key)) keys.push_back(key);
    return keys;
}

class TouchTest : public testing::Test {
protected:
    void SetUp() override {
        sdlwindow::state.view = View{0, 0, WINDOW_W, WINDOW_H};
        sdltouch::reset();
        setPadDiagonals(false);
    }
    void TearDown() override { setPadDiagonals(false); }

    // A finger put down at (x, y), moved by (dx, dy) in four steps, and
    // lifted; picture pixels, y down.
    void swipe(double x, double y, double dx, double dy, bool lift = true) {
        sdltouch::handleFinger(finger(SDL_FINGERDOWN, x, y), WINDOW_W, WINDOW_H);
        for (int i = 1; i <= 4; ++i) {
            sdltouch::handleFinger(finger(SDL_FINGERMOTION, x + dx * i / 4, y + dy * i / 4), WINDOW_W, WINDOW_H);
        }
        if (lift) sdltouch::handleFinger(finger(SDL_FINGERUP, x + dx, y + dy), WINDOW_W, WINDOW_H);
    }
};

TEST_F(TouchTest, ASwipeHoldsTheKeyOfItsDirection) {
    struct Case {
        double dx, dy;
        bool diagonals;
        Key key;
    };
    const std::vector<Case> cases = {
        {60, 0, false, Key::D},   {-60, 0, false, Key::A}, {0, -60, false, Key::W}, {0, 60, false, Key::S},
        // Four directions: a slanted swipe counts as the nearest straight one.
        {60, -30, false, Key::D}, {30, 60, false, Key::S},
        // MASTER SNAKE's eight.
        {60, -60, true, Key::E},  {-60, -60, true, Key::Q}, {-60, 60, true, Key::Z}, {60, 60, true, Key::C},
        {60, -10, true, Key::D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "swipe by " << c.dx << ", " << c.dy << (c.diagonals ? " with diagonals" : ""));
        sdltouch::reset();
        clearKeyPresses();
        setPadDiagonals(c.diagonals);
        swipe(300, 300, c.dx, c.dy, false);
        EXPECT_EQ(sdltouch::heldKeys(), bit(c.key));
        EXPECT_EQ(takeKeyPresses(), std::vector<Key>{c.key});
    }
}

TEST_F(TouchTest, ATapOrAWobbleSteersNothing) {
    clearKeyPresses();
    swipe(300, 300, 0, 0, false);
    EXPECT_EQ(sdltouch::heldKeys(), 0u);
    sdltouch::reset();
    swipe(300, 300, 15, -10, false);
    EXPECT_EQ(sdltouch::heldKeys(), 0u);
    EXPECT_TRUE(takeKeyPresses().empty());
}

TEST_F(TouchTest, AFlickIsAPressHoweverQuick) {
    clearKeyPresses();
    swipe(300, 300, 60, 0);  // lifted before the game looked
    EXPECT_EQ(takeKeyPresses(), std::vector<Key>{Key::D});
    EXPECT_EQ(sdltouch::heldKeys(), 0u) << "nothing stays held once the finger is off";
    swipe(300, 300, 60, 0);
    EXPECT_EQ(takeKeyPresses(), std::vector<Key>{Key::D}) << "the same flick again is a press again";
}

TEST_F(TouchTest, AFingerHeldAfterItsSwipeHoldsTheKeyAndTurnsAgain) {
    clearKeyPresses();
    swipe(300, 300, 60, 0, false);
    EXPECT_EQ(sdltouch::heldKeys(), bit(Key::D)) << "the finger is still down";
    // The same finger turns down: a new key, from where it last steered.
    sdltouch::handleFinger(finger(SDL_FINGERMOTION, 360, 340), WINDOW_W, WINDOW_H);
    EXPECT_EQ(sdltouch::heldKeys(), bit(Key::S));
    sdltouch::handleFinger(finger(SDL_FINGERUP, 360, 340), WINDOW_W, WINDOW_H);
    EXPECT_EQ(sdltouch::heldKeys(), 0u);
    EXPECT_EQ(takeKeyPresses(), (std::vector<Key>{Key::D, Key::S}));
}

TEST_F(TouchTest, ASecondFingerIsIgnored) {
    sdltouch::handleFinger(finger(SDL_FINGERDOWN, 300, 300, 1), WINDOW_W, WINDOW_H);
    sdltouch::handleFinger(finger(SDL_FINGERDOWN, 100, 100, 2), WINDOW_W, WINDOW_H);
    sdltouch::handleFinger(finger(SDL_FINGERMOTION, 100, 200, 2), WINDOW_W, WINDOW_H);
    EXPECT_EQ(sdltouch::heldKeys(), 0u);
    sdltouch::handleFinger(finger(SDL_FINGERMOTION, 240, 300, 1), WINDOW_W, WINDOW_H);
    EXPECT_EQ(sdltouch::heldKeys(), bit(Key::A));
}

TEST_F(TouchTest, SwipesAreMeasuredInThePicturesPixelsWhereverItLies) {
    // The picture centred in a wider window (full screen), at scale 2: a
    // 20-pixel move of the finger is 10 picture pixels, a tap's wobble.
    sdlwindow::state.view = View{200, 0, WINDOW_W, WINDOW_H};
    const int wide = WINDOW_W + 400;
    auto at = [&](Uint32 type, double wx, double wy) {
        SDL_TouchFingerEvent f{};
        f.type = type;
        f.fingerId = 1;
        f.x = static_cast<float>(wx / wide);
        f.y = static_cast<float>(wy / WINDOW_H);
        return sdltouch::handleFinger(f, wide, WINDOW_H);
    };
    at(SDL_FINGERDOWN, 800, 600);
    EXPECT_FALSE(at(SDL_FINGERMOTION, 820, 600));
    EXPECT_EQ(sdltouch::heldKeys(), 0u);
    EXPECT_TRUE(at(SDL_FINGERMOTION, 860, 600));
    EXPECT_EQ(sdltouch::heldKeys(), bit(Key::D));
}

}  // namespace
