// Tests of the SDL sound device on SDL's dummy audio driver: it rests after a silence and the next sound opens it again.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "platform/sdl/sdl_sound.h"
#include "platform/sound.h"

namespace {

const std::wstring CLICK = L"RESOURCES\\SOUNDS\\CLICK.WAV";
constexpr std::uint64_t SECOND_NS = 1000000000ull;

// Until the device has taken every byte queued on it (the dummy driver
// takes them in real time); false after two seconds.
bool drained() {
    for (int i = 0; i < 400; ++i) {
        if (sdlsound::queuedBytes() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The device opened, with a click queued on it.
class SoundDevice : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SNAKE3_DATA_DIR", SNAKE3_SOURCE_DIR, 1);
        sdlsound::openDevice();
        playSound(CLICK);
        if (sdlsound::queuedBytes() == 0) GTEST_SKIP() << "no sound device, not even SDL's dummy one";
    }
    void TearDown() override {
        sdlsound::closeDevice();
        SDL_Quit();
    }
};

TEST_F(SoundDevice, RestsAfterThreeSecondsOfSilenceAndOpensForTheNextSound) {
    ASSERT_TRUE(drained());
    const std::uint64_t t = 5 * SECOND_NS;
    sdlsound::restWhenSilent(t);  // silent from here
    sdlsound::restWhenSilent(t + 2 * SECOND_NS);
    EXPECT_FALSE(sdlsound::resting()) << "two seconds of silence are not enough";
    sdlsound::restWhenSilent(t + 3 * SECOND_NS);
    EXPECT_TRUE(sdlsound::resting());
    EXPECT_EQ(sdlsound::queuedBytes(), 0u);

    playSound(CLICK);
    EXPECT_FALSE(sdlsound::resting());
    EXPECT_GT(sdlsound::queuedBytes(), 0u) << "the sound is queued on the opened device";
}

TEST_F(SoundDevice, APlayingSoundKeepsTheDeviceAwake) {
    // Queued bytes mean sound: the silence starts over once they are gone.
    ASSERT_GT(sdlsound::queuedBytes(), 0u);
    sdlsound::restWhenSilent(1 * SECOND_NS);
    sdlsound::restWhenSilent(9 * SECOND_NS);
    EXPECT_FALSE(sdlsound::resting());
    ASSERT_TRUE(drained());
    sdlsound::restWhenSilent(10 * SECOND_NS);
    sdlsound::restWhenSilent(12 * SECOND_NS);
    EXPECT_FALSE(sdlsound::resting());
    sdlsound::restWhenSilent(13 * SECOND_NS);
    EXPECT_TRUE(sdlsound::resting());
}

}  // namespace
