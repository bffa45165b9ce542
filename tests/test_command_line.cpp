// The command line and display.conf: --scale, the display options, --help, --version, SNAKE3_SCALE, and the errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/display_conf.h"
#include "platform/translate.h"
#include "system.h"

namespace {

namespace fs = std::filesystem;
using Action = CommandLine::Action;

TEST(CommandLine, OptionsAndTheScaleVariable) {
    // Arguments count from left to right, and the first that settles the outcome ends the reading:
    // -h before --bogus shows the help, --bogus before --help fails. A later --scale replaces an
    // earlier one, and the variable matters only without --scale. The scale is kept for Play and
    // Watch; for the other actions 0 is expected, even after --scale 2.
    struct Case {
        std::vector<std::string> args;
        const char* variable;  // SNAKE3_SCALE, nullptr when unset
        Action action;
        int scale;
        std::string message;  // a part of it; empty: no message
    } cases[] = {
        {{}, nullptr, Action::Play, 0, ""},
        {{"--scale", "2"}, nullptr, Action::Play, 2, ""},
        {{"--scale=3"}, nullptr, Action::Play, 3, ""},
        {{"--scale=1", "--scale", "4"}, nullptr, Action::Play, 4, ""},
        {{}, "2", Action::Play, 2, ""},
        {{}, "", Action::Play, 0, ""},
        {{"--scale", "1"}, "3", Action::Play, 1, ""},
        {{"--scale", "1"}, "junk", Action::Play, 1, ""},  // not used, so no warning
        {{}, "5", Action::Play, 0, "ignoring SNAKE3_SCALE='5'"},
        {{}, "two", Action::Play, 0, "ignoring SNAKE3_SCALE='two'"},
        {{"--help"}, nullptr, Action::ShowHelp, 0, ""},
        {{"-h", "--bogus"}, nullptr, Action::ShowHelp, 0, ""},
        {{"--scale", "2", "--version"}, nullptr, Action::ShowVersion, 0, ""},
        {{"--bogus"}, nullptr, Action::Fail, 0, "unknown option '--bogus'"},
        {{"--bogus", "--help"}, nullptr, Action::Fail, 0, "unknown option '--bogus'"},
        {{"--scales=2"}, nullptr, Action::Fail, 0, "unknown option '--scales=2'"},
        {{"a.s3r"}, nullptr, Action::Watch, 0, ""},
        {{"--scale", "2", "--replay", "a.s3r"}, nullptr, Action::Watch, 2, ""},
        {{"--replay=a.s3r", "--fullscreen"}, nullptr, Action::Watch, 0, ""},
        {{"--replay"}, nullptr, Action::Fail, 0, "--replay needs a replay file"},
        {{"a.s3r", "b.s3r"}, nullptr, Action::Fail, 0, "unexpected argument 'b.s3r'"},
        {{"--replay", "a.s3r", "--replay", "b.s3r"}, nullptr, Action::Fail, 0, "unexpected argument 'b.s3r'"},
        {{"--scale"}, nullptr, Action::Fail, 0, "--scale needs a whole number from 1 to 4"},
        {{"--scale", "0"}, nullptr, Action::Fail, 0, "--scale '0'"},
        {{"--scale=5"}, nullptr, Action::Fail, 0, "--scale '5'"},
        {{"--scale", "-1"}, nullptr, Action::Fail, 0, "--scale '-1'"},
        {{"--scale="}, nullptr, Action::Fail, 0, "--scale ''"},
        {{"--scale", "2x"}, nullptr, Action::Fail, 0, "--scale '2x'"},
        {{"--verify"}, nullptr, Action::Fail, 0, "--verify needs a replay file"},
        {{"--verify", "a.s3r", "--bogus"}, nullptr, Action::Verify, 0, ""},
        {{"--scale", "2", "--verify=--help"}, nullptr, Action::Verify, 0, ""},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.args) name += a + " ";
        SCOPED_TRACE(name + "SNAKE3_SCALE=" + (c.variable ? c.variable : "(unset)"));
        const CommandLine line = parseCommandLine(c.args, c.variable);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::Watch) {
            EXPECT_EQ(line.replay, "a.s3r");
        }
        if (c.action == Action::Verify) {
            // The word after --verify is taken as a file name whatever it looks like, so
            // --verify=--help names a file called --help. What follows the file is not examined,
            // which is why --bogus after it raises no error.
            EXPECT_EQ(line.replay, c.args.back() == "--bogus" ? "a.s3r" : "--help");
        }
        EXPECT_EQ(line.scale, c.scale);
        if (c.message.empty()) {
            EXPECT_EQ(line.message, "");
        } else {
            EXPECT_NE(line.message.find(c.message), std::string::npos) << line.message;
            EXPECT_EQ(line.message.find('\n'), std::string::npos) << "one line";
        }
    }
}

// The full-screen choice has three states, so that a command line without either option (-1) can
// be told from an explicit --window (0). Each option stands on its own: --integer-scale leaves the
// choice at -1.
TEST(CommandLine, FullScreenWindowAndWholeFactors) {
    struct Case {
        std::vector<std::string> args;
        int fullscreen;  // -1: neither option
        bool integerScale;
    } cases[] = {
        {{}, -1, false},
        {{"--fullscreen"}, 1, false},
        {{"--window"}, 0, false},
        {{"--fullscreen", "--window"}, 0, false},  // the last one wins
        {{"--window", "--fullscreen", "--integer-scale"}, 1, true},
        {{"--integer-scale", "--scale", "2"}, -1, true},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.args) name += a + " ";
        SCOPED_TRACE(name);
        const CommandLine line = parseCommandLine(c.args, nullptr);
        EXPECT_EQ(line.action, Action::Play);
        EXPECT_EQ(line.fullscreen, c.fullscreen);
        EXPECT_EQ(line.integerScale, c.integerScale);
    }
}

// Gives each test a scratch folder and a path to snake3/display.conf inside it. Neither the file
// nor the snake3 folder exists until a test calls write or the code under test makes them, so the
// case of a first start can be tested too.
class DisplayConfTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsystem::scratchFolder("snake3-conf");
        ASSERT_FALSE(dir_.empty());
        path_ = (dir_ / "snake3" / "display.conf").string();
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a failed clean-up does not hide the
        // result of the test.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    void write(const std::string& text) {
        std::filesystem::create_directories(dir_ / "snake3");
        // Binary mode keeps line ends as given, which the \r\n case needs. The temporary stream
        // closes at the end of the statement, so the text is on disk before anything reads it.
        std::ofstream(path_, std::ios::binary) << text;
    }
    std::string text() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(DisplayConfTest, ReadsWhatItCanAndWarnsOnceAboutTheRest) {
    // Good lines count even beside bad ones: with "fullscreen = maybe", "zoom = 2" and "scale = 2"
    // the scale is still 2, and a single warning covers the two bad lines. The "\x7f" literal is
    // split from "ELF" because E is a hex digit and would be read as part of the escape.
    struct Case {
        const char* text;
        int scale;
        bool fullscreen, integerScale;
        const char* warning;  // a part of it; empty: none
    } cases[] = {
        {"", 0, false, false, ""},
        {"fullscreen = yes\n", 0, true, false, ""},
        {"# mine\n\n  scale=3  \r\nfullscreen = no\ninteger-scale = yes\n", 3, false, true, ""},
        {"scale = auto\nfullscreen = on", 0, true, false, ""},
        {"scale = 2   # my old screen\n", 2, false, false, ""},
        {"scale = 9\nfullscreen = yes\n", 0, true, false, "ignoring line 1 "},
        {"fullscreen = maybe\nzoom = 2\nscale = 2\n", 2, false, false, "ignoring 2 lines from line 1 "},
        {"\x7f" "ELF\x01\x01\x00\xff\xfe garbage", 0, false, false, "ignoring line 1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        // Starts with old text, so the quiet cases also show that the reader clears the warning.
        std::string warning = "stale";
        const DisplayConf conf = readDisplayConf(path_, &warning);
        EXPECT_EQ(conf.scale, c.scale);
        EXPECT_EQ(conf.fullscreen, c.fullscreen);
        EXPECT_EQ(conf.integerScale, c.integerScale);
        if (*c.warning == 0) {
            EXPECT_EQ(warning, "");
        } else {
            EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
            EXPECT_NE(warning.find(path_), std::string::npos) << warning;
            EXPECT_EQ(warning.find('\n'), std::string::npos) << "one line";
        }
    }
    // No file: the defaults, quietly. A folder in its place: the defaults, told.
    std::filesystem::remove(path_);
    std::string warning;
    EXPECT_EQ(readDisplayConf(path_, &warning).scale, 0);
    EXPECT_EQ(warning, "");
    // Makes a folder that is itself named display.conf, which exists but cannot be read as a file.
    std::filesystem::create_directories(path_);
    EXPECT_FALSE(readDisplayConf(path_, &warning).fullscreen);
    EXPECT_NE(warning, "");
}

TEST_F(DisplayConfTest, ASwitchIsRememberedAndTheRestKept) {
    std::string error;
    // No file, no folder yet.
    ASSERT_TRUE(rememberFullscreen(path_, true, &error)) << error;
    EXPECT_EQ(text(), "fullscreen = yes\n");
    // Two fullscreen lines and one unknown key: the first fullscreen line is rewritten in its
    // place, the second is dropped, and the comment and the unknown line stay untouched.
    write("# my screen\nscale = 2\nfullscreen = yes\nintegrate = ?\nfullscreen = yes\n");
    ASSERT_TRUE(rememberFullscreen(path_, false, &error)) << error;
    EXPECT_EQ(text(), "# my screen\nscale = 2\nfullscreen = no\nintegrate = ?\n");
    std::string warning;
    const DisplayConf conf = readDisplayConf(path_, &warning);
    EXPECT_EQ(conf.scale, 2);
    EXPECT_FALSE(conf.fullscreen);
    // No half-written helper file may be left beside the real one.
    EXPECT_FALSE(std::filesystem::exists(path_ + ".new"));
}

// The colours the options screen keeps: read back as chosen, written in
// place of the old line; a value the game does not know is skipped and told.
TEST_F(DisplayConfTest, TheColoursAreReadAndRemembered) {
    // Values and keys must match exactly: CONTRAST in capitals and the key "colors" are both
    // refused, leave the classic colours and bring a warning that spells out the accepted form.
    const struct {
        const char* text;
        bool contrast;
        bool warned;
    } cases[] = {
        {"colours = contrast\n", true, false},
        {"colours = classic\n", false, false},
        {"colours=contrast # easier on my eyes\nscale = 2\n", true, false},
        {"colours = vivid\n", false, true},
        {"colours = CONTRAST\n", false, true},
        {"colors = contrast\n", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        std::string warning;
        EXPECT_EQ(readDisplayConf(path_, &warning).contrastColours, c.contrast);
        EXPECT_EQ(warning.empty(), !c.warned) << warning;
        if (c.warned) {
            EXPECT_NE(warning.find("colours = classic or contrast"), std::string::npos) << warning;
        }
    }

    std::string error;
    write("# mine\ncolours = classic\nfullscreen = yes\n");
    ASSERT_TRUE(rememberColours(path_, true, &error)) << error;
    EXPECT_EQ(text(), "# mine\ncolours = contrast\nfullscreen = yes\n");
    // The two switches share one file, so writing one must leave the other's line alone. Both
    // lines change here and keep their order.
    ASSERT_TRUE(rememberFullscreen(path_, false, &error)) << error;
    ASSERT_TRUE(rememberColours(path_, false, &error)) << error;
    EXPECT_EQ(text(), "# mine\ncolours = classic\nfullscreen = no\n");
    fs::remove(path_);
    ASSERT_TRUE(rememberColours(path_, true, &error)) << error;
    EXPECT_EQ(text(), "colours = contrast\n");
}

// Names planted beside display.conf, where the switch was once written
// first, are never opened: a FIFO would hang the game, and a link would
// have the switch written over the file it names. (Windows has no FIFO,
// and its links need a privilege.)
TEST_F(DisplayConfTest, ASwitchOpensNoNamePlantedBesideTheFile) {
    // The victim lies outside the snake3 folder, so it does not disturb the count of entries
    // there, and its text shows whether anything wrote through the link.
    const fs::path victim = dir_ / "victim";
    const fs::path planted = path_ + ".new";
    struct Case {
        const char* name;
        std::function<bool()> plant;  // false: not on this system
    };
    const Case cases[] = {
        {"a FIFO", [&] { return testsystem::makeFifo(planted); }},
        {"a link to another file", [&] { return testsystem::linkTo(victim, planted); }},
        {"a folder", [&] { return fs::create_directory(planted); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(victim) << "keep me\n";
        // Also makes the snake3 folder, which has to exist before a name can be planted in it.
        write("scale = 2\n");
        if (!c.plant()) continue;
        // Asks about the name itself; fs::status would follow the link and report the victim's
        // type instead.
        const fs::file_type kind = fs::symlink_status(planted).type();
        std::string error;
        ASSERT_TRUE(rememberFullscreen(path_, true, &error)) << error;
        EXPECT_EQ(text(), "scale = 2\nfullscreen = yes\n");
        EXPECT_EQ(fs::symlink_status(planted).type(), kind) << "the planted name stays as it was";
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "snake3"), fs::directory_iterator()), 2)
            << "display.conf and the planted name, nothing else";
        // Frees the name for the next case. For a link this removes the link and not the file it
        // points to.
        fs::remove_all(planted);
    }
}

// A display.conf the player made private stays private when it is rewritten.
TEST_F(DisplayConfTest, ARewrittenFileKeepsItsMode) {
    if (!testsystem::FILE_MODES) GTEST_SKIP() << "Windows files have no modes";
    // A single mode could happen to be the one a new file gets anyway; with two different ones,
    // the mode must really be carried over.
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640)}) {
        write("scale = 2\n");
        fs::permissions(path_, mode);
        std::string error;
        ASSERT_TRUE(rememberFullscreen(path_, false, &error)) << error;
        EXPECT_EQ(fs::status(path_).permissions(), mode);
    }
}

TEST_F(DisplayConfTest, AFolderThatCannotBeWrittenLosesOnlyTheSwitch) {
    write("scale = 2\n");
    if (!testsystem::permissionsBind()) {
        GTEST_SKIP() << "a read-only folder does not keep out root, nor anyone on Windows";
    }
    const auto folder = dir_ / "snake3";
    // Without write permission the folder can still be entered and its files read, but no new name
    // can be made in it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(rememberFullscreen(path_, true, &error));
    EXPECT_NE(error.find(path_), std::string::npos) << error;
    // Write permission has to come back before TearDown, which could not empty the folder
    // otherwise. The checks above are EXPECTs, so this line is reached even when they fail.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(text(), "scale = 2\n");
}

TEST(DisplayConfPath, FollowsXdgConfigHome) {
    if (!testsystem::XDG_FOLDERS) GTEST_SKIP() << "display.conf is in %APPDATA%\\snake3 on Windows";
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the pointer from getenv may no longer hold the old value after the
    // variable is changed.
    const std::string restore = saved != nullptr ? saved : "";
    const char* home = std::getenv("HOME");
    const std::string restoreHome = home != nullptr ? home : "";
    testsystem::setVariable("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(displayConfPath(), "/tmp/cfg/snake3/display.conf");
    // A relative XDG_CONFIG_HOME is passed over, and the path falls back to .config under HOME.
    testsystem::setVariable("XDG_CONFIG_HOME", "relative");
    testsystem::setVariable("HOME", "/home/player");
    EXPECT_EQ(displayConfPath(), "/home/player/.config/snake3/display.conf");
    if (home != nullptr) testsystem::setVariable("HOME", restoreHome.c_str());
    // An empty variable is not the same as an unset one, so nullptr unsets it where it was unset
    // before.
    testsystem::setVariable("XDG_CONFIG_HOME", saved != nullptr ? restore.c_str() : nullptr);
}

// Runs the command line as main does; returns the exit code, with what it printed.
int run(std::vector<std::string> args, std::string& out, std::string& err) {
    // The program name goes in as argv[0]. It must be added before the pointers are taken, since
    // inserting moves the strings. The closing null pointer follows the convention for argv and is
    // not part of the count passed on.
    args.insert(args.begin(), "snake3");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = runCommandLine(static_cast<int>(args.size()), argv.data());
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return code;
}

TEST(CommandLine, HelpVersionAndErrorsEndTheProgramBeforeAnyWindow) {
    std::string out, err;
    EXPECT_EQ(run({"--help"}, out, err), 0);
    for (const char* option : {"--scale N", "--help", "--version", "SNAKE3_SCALE", "Tab", "Enter", "Esc", "Gamepad",
                               "Start", "SDL_GAMECONTROLLERCONFIG", "--fullscreen", "--window", "--integer-scale",
                               "F11", "display.conf"}) {
        EXPECT_NE(out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(err, "");

    // The version the version page shows.
    EXPECT_EQ(run({"--version"}, out, err), 0);
    EXPECT_EQ(out, "snake3 3.2\n");
    EXPECT_EQ(err, "");

    // A usage error gives exit code 2 and one line on stderr, with stdout left empty so that a
    // script reading it gets nothing unexpected.
    EXPECT_EQ(run({"--fulscreen"}, out, err), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "snake3: unknown option '--fulscreen' (see snake3 --help)\n");

    EXPECT_EQ(run({"--scale", "9"}, out, err), 2);
    EXPECT_EQ(err, "snake3: --scale '9': the scale must be a whole number from 1 to 4 (see snake3 --help)\n");
}

TEST(CommandLine, LanguageChoosesTheLanguageOfTheHelpAndTheErrors) {
    std::string out, err;
    // --language stands first because --help ends the reading of the arguments.
    EXPECT_EQ(run({"--language", "de", "--help"}, out, err), 0);
    EXPECT_NE(out.find("Tasten (nach ihrem Platz auf der Tastatur"), std::string::npos) << out;
    // The options and the languages keep their own names.
    for (const char* kept : {"--language CODE", "--scale N", "pt_BR  Português (Brasil)", "ja     日本語"}) {
        EXPECT_NE(out.find(kept), std::string::npos) << kept;
    }

    // The language applies to errors in later arguments of the same command line, here with the
    // French space before the colon.
    EXPECT_EQ(run({"--language=fr", "--bogus"}, out, err), 2);
    EXPECT_EQ(err, "snake3 : option inconnue '--bogus' (voir snake3 --help)\n");

    // This error is expected in English although the run before it chose French: a language does
    // not carry over from one run to the next.
    EXPECT_EQ(run({"--language", "xx"}, out, err), 2);
    EXPECT_EQ(err, "snake3: --language 'xx': the language must be one of en, de, fr, es, it, pt_BR, nl, pl, cs, tr, ru, "
                   "uk, el, zh_CN, ja, ko (see snake3 --help)\n");
    EXPECT_EQ(run({"--language"}, out, err), 2);
    EXPECT_NE(err.find("--language needs a language"), std::string::npos) << err;
    setLanguage("en");
}

}  // namespace
