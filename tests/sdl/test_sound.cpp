// Tests of the SDL sound device on SDL's dummy audio driver: it rests after a silence and the next sound opens it again.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "../system.h"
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
        testsystem::setVariable("SDL_AUDIODRIVER", "dummy");
        testsystem::setVariable("SNAKE3_DATA_DIR", SNAKE3_SOURCE_DIR);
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

// A sound that can't be had stays silent, says why in one line once, and
// never blocks the game: a FIFO with no writer, a folder, a file far too big
// for a sound effect, a file that is no WAV, a missing one. (Windows has
// no FIFO.)
TEST_F(SoundDevice, ASoundThatCannotBeReadIsSilentAndSaysWhyOnce) {
    namespace fs = std::filesystem;
    const fs::path scratch = testsystem::scratchFolder("snake3-sounds");
    ASSERT_FALSE(scratch.empty());
    const fs::path sounds = scratch / "RESOURCES" / "SOUNDS";
    fs::create_directories(sounds);
    testsystem::setVariable("SNAKE3_DATA_DIR", scratch.string().c_str());
    struct Case {
        const char* file;
        std::function<bool(const fs::path&)> make;  // false: not on this system
        std::string why;  // empty: SDL's reason
    };
    const Case cases[] = {
        {"LOAD.WAV", testsystem::makeFifo, "not a regular file"},
        {"START.WAV", [](const fs::path& p) { return fs::create_directory(p); }, "not a regular file"},
        {"DEAD.WAV",
         [](const fs::path& p) {
             std::ofstream(p) << "RIFF";
             fs::resize_file(p, 100u << 20);
             return true;
         },
         "larger than 4194304 bytes"},
        {"ERROR.WAV",
         [](const fs::path& p) {
             std::ofstream(p) << "RIFF, but nothing of a WAV";
             return true;
         },
         ""},
        {"QUIT.WAV", [](const fs::path&) { return true; }, "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (sounds / c.file).string();
        if (!c.make(path)) continue;
        const std::wstring dataPath =
            L"RESOURCES\\SOUNDS\\" + std::wstring(c.file, c.file + std::string(c.file).size());
        testing::internal::CaptureStderr();
        playSound(dataPath);
        playSound(dataPath);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sdlsound::queuedBytes(), 0u) << "silent, and the sound before it stopped";
        const std::string start = "snake3: no sound from " + path + ": ";
        EXPECT_EQ(said.rfind(start, 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line, once: " << said;
        if (!c.why.empty()) {
            EXPECT_EQ(said, start + c.why + "\n");
        }
    }
    testsystem::setVariable("SNAKE3_DATA_DIR", SNAKE3_SOURCE_DIR);
    fs::remove_all(scratch);
}

}  // namespace
