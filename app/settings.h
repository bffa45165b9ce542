// The settings record, the data files it is loaded from, and their names.
#pragma once

#include <cstdint>
#include <string>

extern const std::wstring DATA_PATH;          // "RESOURCES\DATA\"
extern const std::wstring FILE_EXT;           // ".QZ3"
extern const std::wstring DIFFICULTY_PREFIX;  // "DIF_"
extern const std::wstring SETTINGS_NAME;      // "CUSTOM"
extern const std::wstring LEVEL_NAMES[4];     // EASY, NORMAL, DIFFICULT, INSANE
extern const std::wstring SWITCH_TEXT[2];     // OFF, ON
constexpr int LEVEL_COUNT = 4;

// Rules of one food kind.
struct FoodParams {
    std::int32_t count = 0;      // segments grown (poison: removed)
    std::int32_t score = 0;      // score change when eaten
    std::uint32_t duration = 0;  // ms of the effect it gives
    double chance = 0;           // 0 ... 1, per placement attempt
};

// The speeding and slow foods also move the snake's delay.
struct DelayFoodParams : FoodParams {
    std::int32_t delayStep = 0;  // ms off (speeding) or on (slow)
};

// What a save is for, and so which values it writes from the record: the
// options screen's level and switches, or the game's high score.
enum class SaveOf { Options, HighScore };

// The replay of the game whose score a high score save brings in.
struct RecordReplay {
    std::int32_t score = 0;
    const std::string* bytes = nullptr;
};

struct Settings {
    std::uint32_t snakeDelay = 0;
    std::int32_t snakeLength = 0;
    std::uint8_t isMaster = 0;
    std::uint8_t isWallHacker = 0;
    std::uint8_t showSpecial = 0;
    FoodParams normal;
    FoodParams invincible;
    FoodParams poisoned;
    DelayFoodParams speeding;
    DelayFoodParams slow;
    FoodParams invisible;
    std::int32_t difficulty = 0;
    std::int32_t highScore = 0;
    // Set by every save: true when it failed, so that the settings file
    // holds older values than the game shows. Screens then tell the player.
    mutable bool saveFailed = false;
    // The colours of the foods and the snake: false the classic ones, true
    // the contrast ones (each food also its own shape). Kept in display.conf,
    // not in the settings file.
    bool contrastColours = false;
    // The level and switches.
    struct Options {
        std::int32_t difficulty = 0;
        std::uint8_t isMaster = 0, isWallHacker = 0, showSpecial = 0;
        bool operator==(const Options& o) const {
            return difficulty == o.difficulty && isMaster == o.isMaster && isWallHacker == o.isWallHacker &&
                   showSpecial == o.showSpecial;
        }
    };
    // The options as this window last read them from the settings file or
    // wrote them to it: an options save writes those the player changed
    // since, and takes the others from the file.
    Options filed;
    Options options() const { return {difficulty, isMaster, isWallHacker, showSpecial}; }
    void setOptions(const Options& o);

    // Called by the options screen (SaveOf::Options) and at the end of a
    // game with a new high score (SaveOf::HighScore). Writes the settings
    // file, merged with what another window of the game may have saved in
    // it since. The high score is the larger of the two (a larger one in the
    // file is also taken into the record). A high score save keeps the
    // options in the file. An options save writes each option the player
    // changed in this window since it was filed, and takes the others from
    // the file, into the record too. Saves of two processes
    // never mix: each holds a lock on the file's folder while it reads,
    // merges and writes. The file is written to a new temporary file beside
    // it, flushed to disk and renamed over the old one (over the file a
    // symbolic link names, not the link); it keeps the old file's mode. A
    // file that is not a regular file, or that the player may not write, is
    // kept. False, after one line on stderr naming the file and the reason,
    // if it could not be written; the file is then as before.
    // With record, and when the settings file was written, the replay
    // becomes best.s3r beside it, under the same lock, if its score is above
    // the high score the file held: best.s3r is always the game of the
    // file's high score. A replay that cannot be written costs one line on
    // stderr and nothing else.
    bool save(SaveOf what, const RecordReplay* record = nullptr);
    // Called by save(): the options in the file, with those changed in
    // this window since they were filed.
    Options mergedOptions(const Options& onDisk) const;
    // The five lines save() writes.
    std::string fileText() const;
};

extern Settings settings;

// Bounds put on values read from a difficulty file, so that a hand-edited
// file cannot make the game exhaust memory or stall.
constexpr std::int32_t MAX_SNAKE_LENGTH = 9801;  // the whole field
constexpr std::int32_t MAX_FOOD_COUNT = 9801;
constexpr std::uint32_t MAX_SNAKE_DELAY = 10000;  // ms, also the largest delay step
constexpr std::uint32_t MAX_EFFECT_DURATION = 86400000;  // ms: one day
constexpr std::int32_t MAX_FOOD_SCORE = 1000000;

// "RESOURCES\DATA\CUSTOM.QZ3" and "RESOURCES\DATA\DIF_<LEVEL>.QZ3".
std::wstring settingsPath();
std::wstring difficultyPath(int level);

// The data files are read only when they are regular files, and only their
// first 64 KB; anything else (a folder, a FIFO, a device) counts as missing.
// Each value is the next number after a run of non-digits, bounded as above;
// a chance is brought into 0 ... 1.

// Reads the settings file into settings. False if it cannot be opened.
bool loadSettings();
// Called by loadSettings with the file's text (and by the fuzz tests):
// reads its values into settings.
void readSettingsText(std::string text);
// Checks that all four difficulty files exist, then reads the current
// level's rules. False if a file is missing or the level is not 0 ... 3.
bool loadDifficulty();
// Called by loadDifficulty with the current level's text (and by the fuzz
// tests): reads its rules into settings.
void readDifficultyText(std::string text);
// Why the last loader that yielded false did so: the file's host path and
// the reason ("missing", "not a regular file", or a difficulty out of range
// with the line of the settings file it was read from).
// Printed by the entry when the error screen shows.
const std::string& loadFailure();
