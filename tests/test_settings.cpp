// The settings and difficulty files: reading by position, bounds, missing files, saving.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "fixture.h"

namespace {

namespace fs = fixture::fs;
using fixture::GameTest;
using fixture::readFile;
using fixture::writeFile;

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One line on stderr: the failed save, the file and the reason.
bool isSaveFailure(const std::string& said, const std::string& fileAndReason) {
    return said.rfind("snake3: settings not saved: ", 0) == 0 && endsWith(said, fileAndReason + "\n") &&
           said.find('\n') == said.size() - 1;
}

class SettingsFiles : public GameTest {
protected:
    SettingsFiles() { loadData_ = false; }
};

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
    for (const SettingsCase& c : SETTINGS_CASES) {
        SCOPED_TRACE(c.name);
        settings = Settings{};
        settings.highScore = 7;
        settings.difficulty = 3;
        settings.isWallHacker = 1;
        writeFile(settingsFile(), c.text);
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
    EXPECT_EQ(settings.speeding.delayStep, 5);
    EXPECT_DOUBLE_EQ(settings.speeding.chance, 0.2);
    EXPECT_EQ(settings.slow.delayStep, 6);
    EXPECT_DOUBLE_EQ(settings.slow.chance, 0.25);
    EXPECT_EQ(settings.invisible.count, 3);
    EXPECT_EQ(settings.invisible.score, 30);
    EXPECT_EQ(settings.invisible.duration, 6000u);
    EXPECT_DOUBLE_EQ(settings.invisible.chance, 0.05);
}

TEST_F(SettingsFiles, DifficultyValueQuirksAndBounds) {
    settings.difficulty = 0;
    writeFile(dataFile("DIF_EASY.QZ3"), difficultyText("0.5", ".7"));
    ASSERT_TRUE(loadDifficulty());
    EXPECT_EQ(settings.snakeLength, 7) << "a leading point is skipped";

    writeFile(dataFile("DIF_EASY.QZ3"), difficultyText("0.5", "1000000000"));
    ASSERT_TRUE(loadDifficulty());
    EXPECT_EQ(settings.snakeLength, MAX_SNAKE_LENGTH) << "a starting length past the field is bounded";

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
    const Case cases[] = {
        {"0.25", 0.25}, {"2.5e-1", 0.25}, {"1", 1.0},  {"0", 0.0},           {"2.5", 1.0},
        {"0x1p10", 1.0}, {"1e999", 1.0},  {".25", 1.0}, {"1e-999", 0.0},     {"0x1p-2", 0.25},
    };
    settings.difficulty = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        settings.invincible.chance = 0.75;
        writeFile(dataFile("DIF_EASY.QZ3"), difficultyText(c.written));
        ASSERT_TRUE(loadDifficulty());
        EXPECT_DOUBLE_EQ(settings.invincible.chance, c.chance);
        EXPECT_DOUBLE_EQ(settings.poisoned.chance, 0.1) << "the values after it still line up";
    }
}

TEST_F(SettingsFiles, EveryDifficultyFileMustExist) {
    settings.difficulty = 0;
    ASSERT_TRUE(loadDifficulty());
    const Settings before = settings;
    for (const char* name : {"DIF_EASY.QZ3", "DIF_NORMAL.QZ3", "DIF_DIFFICULT.QZ3", "DIF_INSANE.QZ3"}) {
        SCOPED_TRACE(name);
        const std::string kept = readFile(dataFile(name));
        fixture::fs::remove(dataFile(name));
        writeFile(dataFile("DIF_EASY.QZ3"), difficultyText("0.5", "9"));
        if (std::string(name) != "DIF_EASY.QZ3") {
            EXPECT_FALSE(loadDifficulty());
            EXPECT_EQ(settings.snakeLength, before.snakeLength) << "nothing is read";
        } else {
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
// on for ever (a device with no end).
TEST_F(SettingsFiles, OnlyRegularFilesAreRead) {
    struct Kind {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Kind kinds[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    settings.difficulty = 0;
    for (const char* name : {"CUSTOM.QZ3", "DIF_EASY.QZ3", "DIF_INSANE.QZ3"}) {
        const std::string kept = readFile(dataFile(name));
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(name) + " is " + kind.name);
            fs::remove(dataFile(name));
            kind.make(dataFile(name));
            settings.highScore = 5;
            const bool loaded = std::string(name) == "CUSTOM.QZ3" ? loadSettings() : loadDifficulty();
            EXPECT_FALSE(loaded);
            EXPECT_EQ(settings.highScore, 5);
            EXPECT_TRUE(endsWith(loadFailure(), std::string(name) + ": not a regular file")) << loadFailure();
            fs::remove(dataFile(name));
            writeFile(dataFile(name), kept);
        }
    }
    fs::remove(settingsFile());
    EXPECT_FALSE(loadSettings());
    EXPECT_TRUE(endsWith(loadFailure(), "CUSTOM.QZ3: missing")) << loadFailure();
    settings.difficulty = 4;
    EXPECT_FALSE(loadDifficulty());
    EXPECT_TRUE(endsWith(loadFailure(), "CUSTOM.QZ3: difficulty 4 out of range 0 to 3")) << loadFailure();
}

TEST_F(SettingsFiles, ALinkedSettingsFileIsReadAndWrittenThroughTheLink) {
    // The link's target may be named from the data folder or from the root.
    const fs::path real = dir_ / "elsewhere" / "mine.QZ3";
    for (const fs::path& link : {fs::path("../../elsewhere/mine.QZ3"), real}) {
        SCOPED_TRACE(link.string());
        writeFile(real, "highScore = 31\ndifficulty = 2\n");
        fs::remove(settingsFile());
        fs::create_symlink(link, settingsFile());
        settings = Settings{};
        ASSERT_TRUE(loadSettings());
        EXPECT_EQ(settings.highScore, 31);
        settings.highScore = 77;
        ASSERT_TRUE(settings.save(SaveOf::Options));
        EXPECT_TRUE(fs::is_symlink(settingsFile())) << "the link stays";
        EXPECT_EQ(readFile(real), "highScore = 77\ndifficulty = 2\nisMaster = 0\nisWallHacker = 0\nshowSpecial = 0\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()), fs::directory_iterator()), 1)
            << "no temporary file is left";
    }
}

// Runs a save as the player the game runs as: this user, or, when the tests
// run as root (who writes through permissions), a child process that has
// become "nobody" and owns the settings file. The save's result and what it
// wrote to stderr; nothing when no such user can be had.
std::optional<std::pair<bool, std::string>> saveAsPlayer(const fs::path& dir, const fs::path& file) {
    std::optional<std::pair<bool, std::string>> out;
    if (geteuid() != 0) {
        testing::internal::CaptureStderr();
        const bool saved = settings.save(SaveOf::Options);
        out.emplace(saved, testing::internal::GetCapturedStderr());
        return out;
    }
    chmod(dir.c_str(), 0755);
    if (lchown(file.c_str(), 65534, 65534) != 0) return out;
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        _exit(!dropped ? 2 : settings.save(SaveOf::Options) ? 1 : 0);
    }
    close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        said.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) != 2) out.emplace(WEXITSTATUS(status) == 1, said);
    return out;
}

// Everything in a folder, with what each entry is.
std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string() + (entry.is_symlink() ? " link" : "") +
                        (entry.is_fifo() ? " fifo" : "") + (entry.is_directory() ? " folder" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A settings file that can't be replaced, or a folder where no file can be
// made, keeps the old file: the save fails, says why in one line, and
// leaves no temporary file.
TEST_F(SettingsFiles, AFailedSaveSaysWhyAndKeepsTheOldFile) {
    ASSERT_TRUE(loadSettings());
    const std::string before = readFile(settingsFile());
    const fs::path folder = dataFile("");
    struct Case {
        const char* name;
        bool asPlayer;  // modes only hold for a player who is not root
        std::function<void()> make;
        std::string said;  // the end of the stderr line
    };
    const Case cases[] = {
        {"a folder in place of the file", false,
         [&] {
             fs::remove(settingsFile());
             fs::create_directory(settingsFile());
         },
         "cannot replace RESOURCES/DATA/CUSTOM.QZ3: Is a directory"},
        {"a FIFO in place of the file", false,
         [&] {
             fs::remove(settingsFile());
             ASSERT_EQ(mkfifo(settingsFile().c_str(), 0644), 0);
         },
         "CUSTOM.QZ3: not a regular file"},
        {"a read-only file", true, [&] { chmod(settingsFile().c_str(), 0444); },
         "cannot replace RESOURCES/DATA/CUSTOM.QZ3: Permission denied"},
        {"a read-only folder", true, [&] { chmod(folder.c_str(), 0555); },
         "cannot create a file in RESOURCES/DATA: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const std::vector<std::string> files = listing(folder);
        settings.highScore = 999;
        std::optional<std::pair<bool, std::string>> result;
        if (c.asPlayer) {
            result = saveAsPlayer(dir_, settingsFile());
        } else {
            testing::internal::CaptureStderr();
            const bool saved = settings.save(SaveOf::Options);
            result.emplace(saved, testing::internal::GetCapturedStderr());
            EXPECT_TRUE(settings.saveFailed);
        }
        chmod(folder.c_str(), 0755);
        if (result) {
            const auto& [saved, said] = *result;
            EXPECT_FALSE(saved);
            EXPECT_TRUE(isSaveFailure(said, c.said)) << said;
            EXPECT_EQ(listing(folder), files) << "nothing made, nothing replaced";
            if (fs::is_regular_file(settingsFile())) {
                EXPECT_EQ(readFile(settingsFile()), before);
            }
        }
        fs::remove(settingsFile());
        writeFile(settingsFile(), before);
    }

    ASSERT_TRUE(settings.save(SaveOf::Options)) << "a later save that works";
    EXPECT_FALSE(settings.saveFailed);
    EXPECT_EQ(readFile(settingsFile()).substr(0, 16), "highScore = 999\n");
}

// Names planted beside the settings file, where a save once wrote its
// temporary file, are never opened: a FIFO would block the game for ever,
// and a link would make the save write over the file it names.
TEST_F(SettingsFiles, ASaveOpensNoNamePlantedBesideTheFile) {
    const fs::path victim = dir_ / "victim";
    writeFile(victim, "keep me\n");
    const fs::path planted = settingsFile().string() + ".new";
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(planted.c_str(), 0644), 0); }},
        {"a link to another file", [&] { fs::create_symlink(victim, planted); }},
        {"a folder", [&] { fs::create_directory(planted); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        const std::vector<std::string> files = listing(dataFile(""));
        settings.highScore = 321;
        ASSERT_TRUE(settings.save(SaveOf::Options));
        EXPECT_EQ(readFile(settingsFile()).substr(0, 16), "highScore = 321\n");
        EXPECT_EQ(readFile(victim), "keep me\n");
        EXPECT_EQ(listing(dataFile("")), files) << "the planted name stays as it was, nothing is left beside it";
        fs::remove(planted);
    }
}

// The file keeps its mode; a new one gets 0644 (as the umask allows), not
// the 0600 of a private temporary file.
TEST_F(SettingsFiles, ASavedFileKeepsItsMode) {
    const mode_t mask = umask(022);
    for (const mode_t mode : {0600, 0640, 0664}) {
        chmod(settingsFile().c_str(), mode);
        ASSERT_TRUE(settings.save(SaveOf::Options));
        struct stat st {};
        ASSERT_EQ(stat(settingsFile().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    fs::remove(settingsFile());
    ASSERT_TRUE(settings.save(SaveOf::Options));
    struct stat st {};
    ASSERT_EQ(stat(settingsFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    umask(mask);
}

// What the settings file holds now.
Settings onDisk() {
    const Settings kept = settings;
    settings = Settings{};
    EXPECT_TRUE(loadSettings());
    const Settings read = settings;
    settings = kept;
    return read;
}

// Runs a save in a child process, as a second window of the game would,
// from the record as that window holds it.
void saveInAnotherProcess(const Settings& record, SaveOf what) {
    const pid_t child = fork();
    if (child == 0) {
        settings = record;
        _exit(settings.save(what) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Windows read the same file at start-up, then each saves what it changed:
// none undoes another's record, nor an option it did not change itself.
TEST_F(SettingsFiles, TwoWindowsKeepEachOthersSaves) {
    writeFile(settingsFile(), "highScore = 0\ndifficulty = 0\nisMaster = 0\nisWallHacker = 0\nshowSpecial = 0\n");
    ASSERT_TRUE(loadSettings());
    const Settings atStart = settings;  // both windows

    Settings a = atStart;  // window A scores 50
    a.highScore = 50;
    saveInAnotherProcess(a, SaveOf::HighScore);
    EXPECT_EQ(onDisk().highScore, 50);

    settings = atStart;  // window B leaves OPTIONS with a new level
    settings.difficulty = 2;
    settings.isMaster = 1;
    ASSERT_TRUE(settings.save(SaveOf::Options));
    EXPECT_EQ(readFile(settingsFile()),
              "highScore = 50\ndifficulty = 2\nisMaster = 1\nisWallHacker = 0\nshowSpecial = 0\n");
    EXPECT_EQ(settings.highScore, 50) << "B shows A's record from its next panel on";

    Settings c = atStart;  // a third window scores 5, a record as it knows
    c.highScore = 5;
    saveInAnotherProcess(c, SaveOf::HighScore);
    EXPECT_EQ(readFile(settingsFile()),
              "highScore = 50\ndifficulty = 2\nisMaster = 1\nisWallHacker = 0\nshowSpecial = 0\n")
        << "a lower score and older options write nothing back";

    Settings d = atStart;  // and a fourth scores 70 with its own options in memory
    d.highScore = 70;
    d.showSpecial = 1;
    saveInAnotherProcess(d, SaveOf::HighScore);
    EXPECT_EQ(readFile(settingsFile()),
              "highScore = 70\ndifficulty = 2\nisMaster = 1\nisWallHacker = 0\nshowSpecial = 0\n");

    Settings e = atStart;  // a fifth changes WALL HACKER only, and keeps B's level and MASTER SNAKE
    e.isWallHacker = 1;
    saveInAnotherProcess(e, SaveOf::Options);
    EXPECT_EQ(readFile(settingsFile()),
              "highScore = 70\ndifficulty = 2\nisMaster = 1\nisWallHacker = 1\nshowSpecial = 0\n");

    // B opens OPTIONS again and changes SPECIAL FOOD only: E's switch stays,
    // and B now holds it too.
    settings.showSpecial = 1;
    ASSERT_TRUE(settings.save(SaveOf::Options));
    EXPECT_EQ(readFile(settingsFile()),
              "highScore = 70\ndifficulty = 2\nisMaster = 1\nisWallHacker = 1\nshowSpecial = 1\n");
    EXPECT_EQ(settings.isWallHacker, 1);
    EXPECT_EQ(settings.highScore, 70);

    // A level out of range, written by hand meanwhile, is not taken.
    writeFile(settingsFile(), "highScore = 70\ndifficulty = 7\nisMaster = 1\nisWallHacker = 1\nshowSpecial = 1\n");
    ASSERT_TRUE(settings.save(SaveOf::Options));
    EXPECT_EQ(settings.difficulty, 2);
}

// Two processes saving at once, one its rising scores, the other its
// options: the high score on disk never goes down, and ends at the best.
TEST_F(SettingsFiles, SavesOfTwoProcessesNeverMix) {
    constexpr int SAVES = 150;
    writeFile(settingsFile(), "highScore = 0\ndifficulty = 0\nisMaster = 0\nisWallHacker = 0\nshowSpecial = 0\n");
    ASSERT_TRUE(loadSettings());
    const Settings atStart = settings;
    const pid_t scorer = fork();
    if (scorer == 0) {
        for (int score = 1; score <= SAVES; ++score) {
            settings.highScore = score;
            if (!settings.save(SaveOf::HighScore)) _exit(1);
            usleep(500);  // no window saves back to back: the other one gets its turn
        }
        _exit(0);
    }
    const pid_t chooser = fork();
    if (chooser == 0) {
        for (int i = 0; i < SAVES; ++i) {
            settings.difficulty = i % 4;
            if (!settings.save(SaveOf::Options)) _exit(1);
            usleep(500);
        }
        _exit(0);
    }
    int lowest = 0, seen = 0, reads = 0;
    bool lowered = false;
    for (;;) {
        int status = 0;
        if (waitpid(scorer, &status, WNOHANG) == scorer) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            break;
        }
        settings = atStart;
        settings.highScore = -1;
        if (loadSettings() && settings.highScore >= 0) {
            ++reads;
            lowered = lowered || settings.highScore < seen;
            seen = std::max(seen, settings.highScore);
            lowest = std::min(lowest, settings.highScore);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(chooser, &status, 0), chooser);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(lowered) << "the high score on disk went down, after " << reads << " reads";
    EXPECT_EQ(onDisk().highScore, SAVES);
}

}  // namespace
