// Where the game's files are found: the working folder, the installed data, the player's own settings file.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "app/entry.h"
#include "app/sounds.h"
#include "../fixture.h"
#include "platform/files.h"

namespace {

namespace fs = fixture::fs;
using fixture::readFile;
using fixture::writeFile;

// Checks which folder supplies the data files and which holds the player's settings, by
// rearranging folders and environment variables before calling the path, loading and saving
// functions. DataFolders builds an installed layout inside the scratch folder of GameTest, and
// each test then changes the part it is about. The environment belongs to the whole process, so
// the values of these variables are saved before a test and restored after it.
const char* const VARIABLES[] = {"SNAKE3_DATA_DIR", "XDG_DATA_HOME", "HOME"};

// TEMPLATE and PLAYERS differ in every value, so a loaded high score of 55 or 321 tells which file
// was read.
const std::string TEMPLATE = "highScore = 55\ndifficulty = 2\nisMaster = 1\nisWallHacker = 0\nshowSpecial = 1\n";
const std::string PLAYERS = "highScore = 321\ndifficulty = 0\nisMaster = 0\nisWallHacker = 1\nshowSpecial = 0\n";

void setVariable(const char* name, const char* value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

// The game as installed: the shipped data in data/ (named by
// SNAKE3_DATA_DIR), a working folder without RESOURCES/, and XDG_DATA_HOME
// in xdg/. The environment is put back afterwards.
class DataFolders : public fixture::GameTest {
protected:
    // The base SetUp must not load anything: it runs before the data is moved and the variables
    // are set.
    DataFolders() { loadData_ = false; }

    void SetUp() override {
        // Saved before the base SetUp, which already unsets SNAKE3_DATA_DIR. An empty optional
        // records a variable that was not set, as distinct from one set to an empty string.
        for (const char* name : VARIABLES) {
            const char* value = std::getenv(name);
            saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        GameTest::SetUp();
        fs::create_directories(data());
        // Moved rather than copied, so that the data is left in one place only and a wrong lookup
        // cannot succeed by finding the first copy.
        fs::rename(dir_ / "RESOURCES", data() / "RESOURCES");
        writeFile(shipped(), TEMPLATE);
        fs::create_directories(dir_ / "work");
        fs::current_path(dir_ / "work");
        setenv("SNAKE3_DATA_DIR", data().c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
    }

    void TearDown() override {
        // saved_ follows the order of VARIABLES, so one index serves both.
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            setVariable(VARIABLES[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        }
        std::error_code ignored;
        // A test may have made these folders read-only, which would keep the base TearDown from
        // emptying them. The error is ignored because many tests never create them.
        fs::permissions(dir_ / "xdg", fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::permissions(dir_ / "xdg" / "snake3", fs::perms::owner_all, fs::perm_options::add, ignored);
        GameTest::TearDown();
    }

    fs::path data() const { return dir_ / "data"; }
    fs::path shipped() const { return data() / "RESOURCES" / "DATA" / "CUSTOM.QZ3"; }
    fs::path playerFile() const { return dir_ / "xdg" / "snake3" / "CUSTOM.QZ3"; }

    // Runs the program to the menu and out with Esc; the sounds it played.
    static std::vector<std::string> runToMenuAndOut() {
        // The reset comes before the key is scripted, so that its tick counts from a fresh clock.
        headless::reset();
        lastMouseMessage = MouseMessage{};
        headless::keyAt(1000 + 1160, Key::Escape, true);
        EXPECT_EQ(runProgram(), 0);
        std::vector<std::string> played;
        for (const auto& s : headless::sounds()) played.push_back(s.path);
        return played;
    }

    std::vector<std::optional<std::string>> saved_;
};

TEST_F(DataFolders, WorkingFolderThenVariableThenInstalledData) {
    const std::string installed = data().string() + "/RESOURCES/";
    struct Case {
        const char* name;
        bool resourcesHere;
        bool variable;
        std::string level, sound, settingsFile;
    };
    // The settings file follows the data: with the variable set it is the player's own file, while
    // a checkout reads and writes the one in its working folder, by a relative path.
    const Case cases[] = {
        {"installed", false, true, installed + "DATA/DIF_EASY.QZ3", installed + "SOUNDS/CLICK.WAV",
         playerFile().string()},
        {"a checkout", true, false, "RESOURCES/DATA/DIF_EASY.QZ3", "RESOURCES/SOUNDS/CLICK.WAV",
         "RESOURCES/DATA/CUSTOM.QZ3"},
        {"the variable wins over the working folder", true, true, installed + "DATA/DIF_EASY.QZ3",
         installed + "SOUNDS/CLICK.WAV", playerFile().string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.resourcesHere) {
            // The folder is left empty: its presence alone must select it, without the files being
            // there.
            fs::create_directories("RESOURCES");
        } else {
            fs::remove_all("RESOURCES");
        }
        setVariable("SNAKE3_DATA_DIR", c.variable ? data().c_str() : nullptr);
        EXPECT_EQ(hostPath(difficultyPath(0)), c.level);
        EXPECT_EQ(hostPath(SOUND_CLICK), c.sound);
        EXPECT_EQ(hostPath(settingsPath()), c.settingsFile);
        EXPECT_EQ(hostSavePath(settingsPath()), c.settingsFile);
    }
}

TEST_F(DataFolders, PlayerFolderFollowsXdgThenHomeThenPasswd) {
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // Copied into a string at once, because a later getpwuid call may overwrite the record.
    const std::string passwdHome = std::string(entry->pw_dir) + "/.local/share/snake3";
    struct Case {
        const char* xdg;
        const char* home;
        std::string folder;
    };
    // Only an absolute XDG_DATA_HOME counts: a relative or empty one falls through to HOME, as an
    // unset one does. An empty HOME likewise falls through to the passwd entry.
    const Case cases[] = {
        {"/x/data", "/h", "/x/data/snake3"},
        {"relative/data", "/h", "/h/.local/share/snake3"},
        {"", "/h", "/h/.local/share/snake3"},
        {nullptr, "/h", "/h/.local/share/snake3"},
        {nullptr, nullptr, passwdHome},
        {nullptr, "", passwdHome},
        {"/x/data", nullptr, "/x/data/snake3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") + " HOME=" + (c.home ? c.home : "(unset)"));
        setVariable("XDG_DATA_HOME", c.xdg);
        setVariable("HOME", c.home);
        EXPECT_EQ(playerFolder(), c.folder);
    }
}

TEST_F(DataFolders, FirstStartCopiesTheShippedSettingsAndNothingOverwritesThePlayers) {
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(settings.highScore, 55);
    EXPECT_EQ(settings.difficulty, 2);
    // Loading alone creates the player's file, byte for byte the shipped one.
    EXPECT_EQ(readFile(playerFile()), TEMPLATE);

    // The player's file is theirs: a new template does not replace it.
    writeFile(playerFile(), PLAYERS);
    writeFile(shipped(), "highScore = 77\n");
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(settings.highScore, 321);
    EXPECT_EQ(readFile(playerFile()), PLAYERS);

    // 500 is above the 321 in the player's file, since a save never lowers the high score there.
    // The 16 characters compared below are exactly the first line with its line break.
    settings.highScore = 500;
    EXPECT_TRUE(settings.save(SaveOf::Options));
    EXPECT_EQ(readFile(playerFile()).substr(0, 16), "highScore = 500\n");
    EXPECT_EQ(readFile(shipped()), "highScore = 77\n");
    EXPECT_FALSE(fs::exists(shipped().string() + ".new"));
}

TEST_F(DataFolders, FirstStartKeepsTheScoreFromTheOldPlayFolder) {
    // The old play folder had a whole RESOURCES tree inside the player folder. Its 321 must win
    // over the shipped 55 and be copied to the new place.
    writeFile(dir_ / "xdg" / "snake3" / "RESOURCES" / "DATA" / "CUSTOM.QZ3", PLAYERS);
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(settings.highScore, 321);
    EXPECT_EQ(readFile(playerFile()), PLAYERS);
}

TEST_F(DataFolders, InstalledGameRunsFromAnyFolder) {
    const std::string sounds = data().string() + "/RESOURCES/SOUNDS/";
    // The working folder has no RESOURCES, so both sounds must come with the full path of the
    // installed data.
    EXPECT_EQ(runToMenuAndOut(), (std::vector<std::string>{sounds + "LOAD.WAV", sounds + "QUIT.WAV"}));
    EXPECT_EQ(readFile(playerFile()), TEMPLATE);
}

// The game runs on what it can read; saves fail and touch nothing shipped.
TEST_F(DataFolders, UnusablePlayerFolderRunsButSavesNothing) {
    const fs::path xdg = dir_ / "xdg";
    struct Case {
        const char* name;
        bool needsPermissions;  // root writes anyway
        std::function<void()> make;
        int highScore;
        std::string said;  // the end of the failed save's line: the first folder or file that failed, and why
    };
    // The expected score is 55 where no player's file can be reached and the shipped one is read
    // instead, and 321 where the player's file is readable though its folder refuses new files.
    const Case cases[] = {
        {"a file where the folder should be", false, [&] { writeFile(xdg / "snake3", "x"); }, 55,
         "cannot make " + (xdg / "snake3").string() + ": Not a directory"},
        {"an XDG_DATA_HOME below a file", false,
         [&] {
             writeFile(xdg / "none", "x");
             setenv("XDG_DATA_HOME", (xdg / "none" / "home").c_str(), 1);
         },
         55,
         "cannot make " + (xdg / "none").string() + ": Not a directory"},
        {"a read-only XDG_DATA_HOME", true,
         [&] {
             fs::create_directories(xdg);
             // Read and execute let the folder be listed and entered, but nothing can be created
             // in it.
             fs::permissions(xdg, fs::perms::owner_read | fs::perms::owner_exec);
         },
         55, "cannot make " + (xdg / "snake3").string() + ": Permission denied"},
        {"a read-only player folder with the player's file", true,
         [&] {
             writeFile(playerFile(), PLAYERS);
             fs::permissions(xdg / "snake3", fs::perms::owner_read | fs::perms::owner_exec);
         },
         321, "cannot create a file in " + (xdg / "snake3").string() + ": Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsPermissions && geteuid() == 0) continue;
        std::error_code ignored;
        // Undoes the previous case: write permission must return before remove_all can empty the
        // folders, and the variable is set again because one case points it elsewhere.
        fs::permissions(xdg, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::permissions(xdg / "snake3", fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(xdg);
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        c.make();

        settings = Settings{};
        ASSERT_TRUE(loadSettings());
        EXPECT_EQ(settings.highScore, c.highScore);
        // Higher than both 55 and 321, so the save has a new score to write and cannot succeed by
        // having nothing to do.
        settings.highScore = 999;
        // Capturing starts after loadSettings, so the comparison below covers the output of the
        // save alone and requires exactly one line.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(settings.save(SaveOf::Options));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "snake3: settings not saved: " + c.said + "\n");
        EXPECT_EQ(readFile(shipped()), TEMPLATE);
        EXPECT_FALSE(fs::exists(shipped().string() + ".new"));

        const std::string sounds = data().string() + "/RESOURCES/SOUNDS/";
        // The whole program must still start and quit normally with the player folder unusable,
        // playing the same two sounds as in a working installation.
        EXPECT_EQ(runToMenuAndOut(), (std::vector<std::string>{sounds + "LOAD.WAV", sounds + "QUIT.WAV"}));
    }
}

TEST_F(DataFolders, NoDataFolderMeansMissingFiles) {
    fs::create_directories(dir_ / "empty");
    // The variable names a folder that exists but holds no data. Both loads must fail rather than
    // fall back to another folder, and no player's file may be created from nothing.
    setenv("SNAKE3_DATA_DIR", (dir_ / "empty").c_str(), 1);
    EXPECT_FALSE(loadSettings());
    EXPECT_FALSE(loadDifficulty());
    EXPECT_FALSE(fs::exists(playerFile()));
}

}  // namespace
