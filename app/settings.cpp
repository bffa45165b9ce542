// Loading and saving the settings file and loading the difficulty files.
#include "settings.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "../platform/files.h"

const std::wstring DATA_PATH = L"RESOURCES\\DATA\\";
const std::wstring FILE_EXT = L".QZ3";
const std::wstring DIFFICULTY_PREFIX = L"DIF_";
const std::wstring SETTINGS_NAME = L"CUSTOM";
const std::wstring LEVEL_NAMES[4] = {L"EASY", L"NORMAL", L"DIFFICULT", L"INSANE"};
const std::wstring SWITCH_TEXT[2] = {L"OFF", L"ON"};

Settings settings;

namespace {

// Each value is the next number after a run of non-digits; text between
// numbers is never looked at, and signs and leading points are skipped.
// A value that is not found keeps what it held.
void readInt(std::FILE* f, std::int32_t& value, long lo, long hi) {
    long v = 0;
    if (std::fscanf(f, "%*[^1234567890] %ld", &v) == 1) {
        value = static_cast<std::int32_t>(std::clamp(v, lo, hi));
    }
}

void readUnsigned(std::FILE* f, std::uint32_t& value, unsigned long hi) {
    unsigned long v = 0;
    if (std::fscanf(f, "%*[^1234567890] %lu", &v) == 1) value = static_cast<std::uint32_t>(std::min(v, hi));
}

void readDouble(std::FILE* f, double& value) {
    double v = 0;
    if (std::fscanf(f, "%*[^1234567890] %lf", &v) == 1) value = v;
}

void readFood(std::FILE* f, FoodParams& food) {
    readInt(f, food.count, 0, MAX_FOOD_COUNT);
    readInt(f, food.score, 0, MAX_FOOD_SCORE);
    readUnsigned(f, food.duration, MAX_EFFECT_DURATION);
}

void readDelayFood(std::FILE* f, DelayFoodParams& food) {
    readFood(f, food);
    readInt(f, food.delayStep, 0, MAX_SNAKE_DELAY);
    readDouble(f, food.chance);
}

bool fileExists(const std::wstring& path) {
    std::FILE* f = std::fopen(hostPath(path).c_str(), "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

std::wstring settingsPath() { return DATA_PATH + SETTINGS_NAME + FILE_EXT; }

std::wstring difficultyPath(int level) { return DATA_PATH + DIFFICULTY_PREFIX + LEVEL_NAMES[level] + FILE_EXT; }

bool loadSettings() {
    std::FILE* f = std::fopen(hostPath(settingsPath()).c_str(), "r");
    if (!f) return false;
    readInt(f, settings.highScore, 0, INT32_MAX);
    readInt(f, settings.difficulty, 0, INT32_MAX);
    std::int32_t switches[3] = {settings.isMaster, settings.isWallHacker, settings.showSpecial};
    for (std::int32_t& s : switches) {
        readInt(f, s, 0, INT32_MAX);
    }
    // Only off and on exist: any other value counts as on.
    settings.isMaster = switches[0] != 0;
    settings.isWallHacker = switches[1] != 0;
    settings.showSpecial = switches[2] != 0;
    std::fclose(f);
    return true;
}

bool loadDifficulty() {
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        if (!fileExists(difficultyPath(level))) return false;
    }
    if (settings.difficulty < 0 || settings.difficulty >= LEVEL_COUNT) return false;
    std::FILE* f = std::fopen(hostPath(difficultyPath(settings.difficulty)).c_str(), "r");
    if (!f) return false;
    readUnsigned(f, settings.snakeDelay, MAX_SNAKE_DELAY);
    readInt(f, settings.snakeLength, 0, MAX_SNAKE_LENGTH);
    readFood(f, settings.normal);
    readDouble(f, settings.normal.chance);
    readFood(f, settings.invincible);
    readDouble(f, settings.invincible.chance);
    readFood(f, settings.poisoned);
    readDouble(f, settings.poisoned.chance);
    readDelayFood(f, settings.speeding);
    readDelayFood(f, settings.slow);
    readFood(f, settings.invisible);
    readDouble(f, settings.invisible.chance);
    std::fclose(f);
    return true;
}

bool Settings::save() const {
    const std::string path = hostSavePath(settingsPath());
    const std::string temp = path + ".new";
    std::FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) return false;
    const int written = std::fprintf(f,
                                     "highScore = %d\n"
                                     "difficulty = %d\n"
                                     "isMaster = %d\n"
                                     "isWallHacker = %d\n"
                                     "showSpecial = %d\n",
                                     static_cast<int>(highScore), static_cast<int>(difficulty),
                                     static_cast<int>(isMaster), static_cast<int>(isWallHacker),
                                     static_cast<int>(showSpecial));
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (written < 0 || !flushed || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
