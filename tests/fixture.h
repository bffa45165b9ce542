// Shared test fixtures: a scratch working folder with the game's data files, and a fresh headless window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/screen.h"
#include "app/settings.h"
#include "platform/headless/headless.h"
#include "platform/text.h"
#include "platform/video.h"
#include "system.h"

namespace fixture {

namespace fs = std::filesystem;

inline fs::path shippedResources() { return fs::path(SNAKE3_SOURCE_DIR) / "RESOURCES"; }

// Called, when set, with every text drawn and every rounded rectangle
// outlined (tests/test_reference_pixels.cpp's wrappers of the drawing calls).
inline std::function<void(const std::wstring& text, const Rect& rect, int format)> onText;
inline std::function<void(const Rect& rect)> onRoundRect;

// Window pixel of a drawing coordinate.
constexpr int win(int drawing) { return drawing + 10; }

// A click in the middle of a button, scripted at tick.
inline void clickButton(std::uint32_t tick, const Button& b) {
    headless::clickAt(tick, win(b.left + b.width / 2), win(b.top + b.height / 2));
}

// True when text is drawn in the drawing rectangle, centred (TEXT_CENTER)
// or from its left edge (TEXT_LEFT), within a few pixels of where the
// font's rounding puts it: its box white where the glyphs are inked, black
// elsewhere.
inline bool shows(const std::wstring& text, const Rect& r, int format = TEXT_CENTER) {
    const TextMask& mask = renderText(text);
    const int x0 = format == TEXT_CENTER ? r.left + (r.right - r.left - mask.width) / 2 : r.left;
    const int y0 = r.top + (r.bottom - r.top - mask.height) / 2;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = format == TEXT_CENTER ? -3 : 0; dx <= 3; ++dx) {
            bool all = true;
            for (int j = 0; j < mask.height && all; ++j) {
                for (int i = 0; i < mask.width && all; ++i) {
                    const Color want = mask.bits[static_cast<size_t>(j) * mask.width + i] ? 0xFFFFFF : 0;
                    all = headless::shownPixel(win(x0 + dx + i), win(y0 + dy + j)) == want;
                }
            }
            if (all) return true;
        }
    }
    return false;
}

// The canvas pixels of a drawing rectangle (right and bottom excluded), row
// by row.
inline std::vector<Color> grab(const Rect& r) {
    std::vector<Color> pixels;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            pixels.push_back(headless::canvasPixel(win(x), win(y)));
        }
    }
    return pixels;
}

// A host path with '/' between its folders, as on POSIX systems (Windows
// puts a backslash there).
inline std::string slashed(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

inline bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

inline void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Known rules for game tests, independent of the shipped level files: a
// 20 ms step, every food placed whenever it is tried.
inline void setTestRules(int snakeLength) {
    settings.snakeDelay = 20;
    settings.snakeLength = snakeLength;
    settings.normal = FoodParams{2, 10, 0, 1.0};
    settings.invincible = FoodParams{1, 20, 3000, 1.0};
    settings.poisoned = FoodParams{2, 3, 4000, 1.0};
    settings.speeding = DelayFoodParams{{1, 7, 5000, 1.0}, 5};
    settings.slow = DelayFoodParams{{1, 6, 6000, 1.0}, 5};
    settings.invisible = FoodParams{1, 9, 7000, 1.0};
}

// Each test runs in its own scratch folder holding a copy of the shipped
// RESOURCES (data files and sounds), with a fresh headless clock, an open
// headless window with the game's origin, and the settings record loaded
// from the copy.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        dir_ = testsystem::scratchFolder("snake3-test");
        ASSERT_FALSE(dir_.empty());
        // The copy, never a data folder named from outside.
        testsystem::setVariable("SNAKE3_DATA_DIR", nullptr);
        fs::copy(shippedResources(), dir_ / "RESOURCES", fs::copy_options::recursive);
        fs::current_path(dir_);
        headless::reset();
        lastMouseMessage = MouseMessage{};
        settings = Settings{};
        ASSERT_TRUE(openWindow(WINDOW_WIDTH, WINDOW_HEIGHT, 0)) << windowError();
        setOrigin(10, 10);
        if (loadData_) {
            ASSERT_TRUE(loadSettings());
            ASSERT_TRUE(loadDifficulty());
        }
    }

    void TearDown() override {
        closeWindow();
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dataFile(const std::string& name) const { return dir_ / "RESOURCES" / "DATA" / name; }
    fs::path settingsFile() const { return dataFile("CUSTOM.QZ3"); }

    bool loadData_ = true;
    fs::path dir_;
    fs::path previous_;
};

// The data files and their saves, each test reading what it needs.
class SettingsFiles : public GameTest {
protected:
    SettingsFiles() { loadData_ = false; }
};

}  // namespace fixture
