// The settings and difficulty files: reading by position, bounds, missing files, saving.
#include <functional>
#include <vector>

#include "fixture.h"
#include "system.h"

namespace {

namespace fs = fixture::fs;
using fixture::endsWith;
using fixture::readFile;
using fixture::SettingsFiles;
using fixture::writeFile;

// Writes settings and difficulty texts to the data files, loads them with loadSettings and
// loadDifficulty, and compares the shared settings record field by field. Values are matched by
// their place in the file, not by the words before them, so the tables vary digits, signs and line
// ends to show what shifts and what stays. A value that is not found keeps what the record held,
// so a test puts known values there before it judges a load. The later tests cover refused loads,
// the message from loadFailure, and a save that is read back.
struct SettingsCase {
    const char* name;
    const char* text;
    int highScore, difficulty, isMaster, isWallHacker, showSpecial;
};

// Values not found keep what was there: the record starts as 7, 3, 0, 1, 0.
const SettingsCase SETTINGS_CASES[] = {
    {"full file", "highScore = 120\ndifficulty = 2\nisMaster = 1\nisWallHacker = 0\nshowSpecial = 1\n", 120, 2, 1, 0, 1},
    {"only the high score", "highScore = 50\n", 50, 3, 0, 1, 0},
    {"empty file", "", 7, 3, 0, 1, 0},
    {"minus sign is skipped", "highScore = 9\ndifficulty = -1\n", 9, 1, 0, 1, 0},
    {"digit in a key shifts values", "highScore = 4\nlevel2 = 3\nisMaster = 1\n", 4, 2, 1, 1, 0},
    {"first character a digit reads nothing", "5 highScore = 6\ndifficulty = 1\n", 7, 3, 0, 1, 0},
    {"a switch other than 0 or 1 is on", "highScore = 1\ndifficulty = 0\nisMaster = 7\nisWallHacker = 0\nshowSpecial = 2\n", 1, 0, 1, 0, 1},
    {"CR LF line ends", "highScore = 11\r\ndifficulty = 1\r\nisMaster = 0\r\nisWallHacker = 1\r\nshowSpecial = 1\r\n", 11, 1, 0, 1, 1},
};

TEST_F(SettingsFiles, SettingsAreReadByPosition) {
    // In the case with level2 the numbers found are 4, 2, 3 and 1: difficulty takes the 2 from the
    // key, isMaster takes the 3 and reads as 1, and isWallHacker takes the last 1.
    for (const SettingsCase& c : SETTINGS_CASES) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case, so a value loaded by the case before cannot pass for one
        // that was kept.
        settings = Settings{};
        settings.highScore = 7;
        settings.difficulty = 3;
        settings.isWallHacker = 1;
        writeFile(settingsFile(), c.text);
        // True means that the file could be read, not that values were found: the empty file
        // succeeds too.
        ASSERT_TRUE(loadSettings());
        EXPECT_EQ(settings.highScore, c.highScore);
        EXPECT_EQ(settings.difficulty, c.difficulty);
        EXPECT_EQ(settings.isMaster, c.isMaster);
        EXPECT_EQ(settings.isWallHacker, c.isWallHacker);
        EXPECT_EQ(settings.showSpecial, c.showSpecial);
    }
}

TEST_F(SettingsFiles, MissingSettingsFileChangesNothing) {
    fixture::fs::remove(settingsFile());
    settings.highScore = 42;
    EXPECT_FALSE(loadSettings());
    EXPECT_EQ(settings.highScore, 42);
}

// 28 numbers in the file's order; the wording between them has no digit.
std::string difficultyText(const std::string& chanceOfInvincible = "0.5", const std::string& length = "4") {
    // Counted from 0, length is value 1 and chanceOfInvincible is value 9. Both are strings, so
    // that spellings such as .7 or 1e999 reach the loader unchanged.
    return "delay = 30\nlength = " + length +
           "\nnormal: count 1 score 10 duration 0 chance 1\n"
           "invincible: count 2 score 20 duration 5000 chance " + chanceOfInvincible +
           "\npoisoned: count 1 score 5 duration 300 chance 0.1\n"
           "speeding: count 1 score 15 duration 4000 step 5 chance 0.2\n"
           "slow: count 1 score 12 duration 4000 step 6 chance 0.25\n"
           "invisible: count 3 score 30 duration 6000 chance 0.05\n";
}

TEST_F(SettingsFiles, DifficultyFileFillsEveryRule) {
    writeFile(dataFile("DIF_DIFFICULT.QZ3"), difficultyText());
    // Level 2 selects DIF_DIFFICULT.QZ3, so the level has to match the file just written.
    settings.difficulty = 2;
    ASSERT_TRUE(loadDifficulty());
    EXPECT_EQ(settings.snakeDelay, 30u);
    EXPECT_EQ(settings.snakeLength, 4);
    EXPECT_EQ(settings.normal.count, 1);
    EXPECT_EQ(settings.normal.score, 10);
    EXPECT_DOUBLE_EQ(settings.normal.chance, 1.0);
    EXPECT_EQ(settings.invincible.count, 2);
    EXPECT_EQ(settings.invincible.duration, 5000u);
    EXPECT_DOUBLE_EQ(settings.invincible.chance, 0.5);
    EXPECT_EQ(settings.poisoned.duration, 300u);
    EXPECT_EQ(settings.speeding.score, 15);
    // Speeding and slow have five numbers, the other foods four: the step has to be taken before
    // the chance, or all later values shift.
    EXPECT_EQ(settings.speeding.delayStep, 5);
    EXPECT_DOUBLE_EQ(settings.speeding.chance, 0.2);
    EXPECT_EQ(settings.slow.delayStep, 6);
    EXPECT_DOUBLE_EQ(settings.slow.chance, 0.25);
    EXPECT_EQ(settings.invisible.count, 3);
    EXPECT_EQ(settings.invisible.score, 30);
    EXPECT_EQ(settings.invisible.duration, 6000u);
    EXPECT_DOUBLE_EQ(settings.invisible.chance, 0.05);
}

// The record is not reset between the three loads; the last check relies on the length left by the
// second.
TEST_F(SettingsFiles, DifficultyValueQuirksAndBounds) {
    settings.difficulty = 0;
    // The point is no digit, so it is skipped with the words before it and the integer read is 7.
    writeFile(dataFile("DIF_EASY.QZ3"), difficultyText("0.5", ".7"));
    ASSERT_TRUE(loadDifficulty());
    EXPECT_EQ(settings.snakeLength, 7) << "a leading point is skipped";

    writeFile(dataFile("DIF_EASY.QZ3"), difficultyText("0.5", "1000000000"));
    ASSERT_TRUE(loadDifficulty());
    EXPECT_EQ(settings.snakeLength, MAX_SNAKE_LENGTH) << "a starting length past the field is bounded";

    // Twenty digits are more than a 64-bit integer holds, yet the delay must end at its bound. The
    // file stops after this number, so the length is not found.
    writeFile(dataFile("DIF_EASY.QZ3"), "delay = 99999999999999999999\n");
    ASSERT_TRUE(loadDifficulty());
    EXPECT_EQ(settings.snakeDelay, MAX_SNAKE_DELAY);
    EXPECT_EQ(settings.snakeLength, MAX_SNAKE_LENGTH) << "values past the end keep the previous level's";
}

TEST_F(SettingsFiles, ChanceIsBroughtIntoZeroToOne) {
    struct Case {
        const char* written;
        double chance;
    };
    // Exponents and hexadecimal forms are read whole: 0x1p10 is 1024 and comes down to 1, 0x1p-2
    // is 0.25. 1e999 is too large for a double and gives 1, 1e-999 too small and gives 0. In .25
    // the point is skipped, so 25 is read and becomes 1.
    const Case cases[] = {
        {"0.25", 0.25}, {"2.5e-1", 0.25}, {"1", 1.0},  {"0", 0.0},           {"2.5", 1.0},
        {"0x1p10", 1.0}, {"1e999", 1.0},  {".25", 1.0}, {"1e-999", 0.0},     {"0x1p-2", 0.25},
    };
    settings.difficulty = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // None of the cases expects 0.75, so a chance that was not written would show.
        settings.invincible.chance = 0.75;
        writeFile(dataFile("DIF_EASY.QZ3"), difficultyText(c.written));
        ASSERT_TRUE(loadDifficulty());
        EXPECT_DOUBLE_EQ(settings.invincible.chance, c.chance);
        // If only 2.5 were taken from 2.5e-1, the 1 left over would count as the next value, and
        // this chance would be read from the 300 of the duration.
        EXPECT_DOUBLE_EQ(settings.poisoned.chance, 0.1) << "the values after it still line up";
    }
}

TEST_F(SettingsFiles, EveryDifficultyFileMustExist) {
    settings.difficulty = 0;
    ASSERT_TRUE(loadDifficulty());
    // The record after a good load of level 0; each round puts it back at its end.
    const Settings before = settings;
    for (const char* name : {"DIF_EASY.QZ3", "DIF_NORMAL.QZ3", "DIF_DIFFICULT.QZ3", "DIF_INSANE.QZ3"}) {
        SCOPED_TRACE(name);
        const std::string kept = readFile(dataFile(name));
        fixture::fs::remove(dataFile(name));
        // For the other three names the chosen level's own file is present, so only the missing
        // one can cause the refusal, and a length of 9 would betray a partial read.
        writeFile(dataFile("DIF_EASY.QZ3"), difficultyText("0.5", "9"));
        if (std::string(name) != "DIF_EASY.QZ3") {
            EXPECT_FALSE(loadDifficulty());
            EXPECT_EQ(settings.snakeLength, before.snakeLength) << "nothing is read";
        } else {
            // For this name the write above has put the file back, so the load succeeds until it
            // is removed again.
            EXPECT_TRUE(loadDifficulty());
            fixture::fs::remove(dataFile(name));
            EXPECT_FALSE(loadDifficulty());
        }
        writeFile(dataFile(name), kept);
        settings = before;
    }
}

TEST_F(SettingsFiles, LevelOutsideTheFourIsRefused) {
    for (int level : {4, 17, -2}) {
        // Set directly in the record, because the loader skips a minus sign and -2 could not come
        // from the file.
        settings.difficulty = level;
        EXPECT_FALSE(loadDifficulty()) << level;
    }
}

TEST_F(SettingsFiles, SaveWritesTheFiveLinesAndReadsBack) {
    settings.highScore = 2345;
    settings.difficulty = 3;
    settings.isMaster = 1;
    settings.isWallHacker = 0;
    settings.showSpecial = 1;
    ASSERT_TRUE(settings.save(SaveOf::Options));
    EXPECT_EQ(readFile(settingsFile()),
              "highScore = 2345\ndifficulty = 3\nisMaster = 1\nisWallHacker = 0\nshowSpecial = 1\n");
    const Settings saved = settings;
    // Emptied before the load, so the nonzero values compared below must come from the file.
    settings = Settings{};
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(settings.highScore, saved.highScore);
    EXPECT_EQ(settings.difficulty, saved.difficulty);
    EXPECT_EQ(settings.isMaster, saved.isMaster);
    EXPECT_EQ(settings.isWallHacker, saved.isWallHacker);
    EXPECT_EQ(settings.showSpecial, saved.showSpecial);
    EXPECT_FALSE(fixture::fs::exists(settingsFile().string() + ".new")) << "no temporary file is left";
}

// Anything but a regular file in place of a data file counts as missing:
// opening and reading it must neither block (a FIFO with no writer) nor run
// on for ever (a device with no end). (Windows has neither of the two.)
TEST_F(SettingsFiles, OnlyRegularFilesAreRead) {
    struct Kind {
        const char* name;
        std::function<bool(const fs::path&)> make;  // false: not on this system
    };
    const Kind kinds[] = {
        {"a folder", [](const fs::path& p) { return fs::create_directory(p); }},
        {"a FIFO", testsystem::makeFifo},
        {"a link to /dev/zero", testsystem::linkEndlessDevice},
    };
    settings.difficulty = 0;
    for (const char* name : {"CUSTOM.QZ3", "DIF_EASY.QZ3", "DIF_INSANE.QZ3"}) {
        const std::string kept = readFile(dataFile(name));
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(name) + " is " + kind.name);
            fs::remove(dataFile(name));
            // Where the system cannot make this kind, the file is restored first; otherwise the
            // next name would be tested with this one missing.
            if (!kind.make(dataFile(name))) {
                writeFile(dataFile(name), kept);
                continue;
            }
            settings.highScore = 5;
            // With difficulty 0 the values come from DIF_EASY.QZ3, so the DIF_INSANE.QZ3 round
            // shows that the files of other levels are checked as well.
            const bool loaded = std::string(name) == "CUSTOM.QZ3" ? loadSettings() : loadDifficulty();
            EXPECT_FALSE(loaded);
            EXPECT_EQ(settings.highScore, 5);
            EXPECT_TRUE(endsWith(loadFailure(), std::string(name) + ": not a regular file")) << loadFailure();
            // The folder, FIFO or link has to go first, since a write to that name would not make
            // a regular file.
            fs::remove(dataFile(name));
            writeFile(dataFile(name), kept);
        }
    }
    fs::remove(settingsFile());
    EXPECT_FALSE(loadSettings());
    EXPECT_TRUE(endsWith(loadFailure(), "CUSTOM.QZ3: missing")) << loadFailure();
    // The level is judged from the record, so the message names CUSTOM.QZ3 although that file has
    // just been removed.
    settings.difficulty = 4;
    EXPECT_FALSE(loadDifficulty());
    EXPECT_TRUE(endsWith(loadFailure(), "CUSTOM.QZ3: difficulty 4 out of range 0 to 3")) << loadFailure();
}

}  // namespace
