// The settings file's saves where only a POSIX system can test them: links, FIFOs, modes, another user, other processes.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "../fixture.h"

namespace {

namespace fs = fixture::fs;
using fixture::endsWith;
using fixture::readFile;
using fixture::SettingsFiles;
using fixture::writeFile;

// One line on stderr: the failed save, the file and the reason.
bool isSaveFailure(const std::string& said, const std::string& fileAndReason) {
    return said.rfind("snake3: settings not saved: ", 0) == 0 && endsWith(said, fileAndReason + "\n") &&
           said.find('\n') == said.size() - 1;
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
