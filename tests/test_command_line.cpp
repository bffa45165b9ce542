// The command line: --scale, --help, --version, SNAKE3_SCALE, and the errors with their exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

using Action = CommandLine::Action;

TEST(CommandLine, OptionsAndTheScaleVariable) {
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
        {{"play"}, nullptr, Action::Fail, 0, "unexpected argument 'play'"},
        {{"--scale"}, nullptr, Action::Fail, 0, "--scale needs a whole number from 1 to 4"},
        {{"--scale", "0"}, nullptr, Action::Fail, 0, "--scale '0'"},
        {{"--scale=5"}, nullptr, Action::Fail, 0, "--scale '5'"},
        {{"--scale", "-1"}, nullptr, Action::Fail, 0, "--scale '-1'"},
        {{"--scale="}, nullptr, Action::Fail, 0, "--scale ''"},
        {{"--scale", "2x"}, nullptr, Action::Fail, 0, "--scale '2x'"},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.args) name += a + " ";
        SCOPED_TRACE(name + "SNAKE3_SCALE=" + (c.variable ? c.variable : "(unset)"));
        const CommandLine line = parseCommandLine(c.args, c.variable);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.scale, c.scale);
        if (c.message.empty()) {
            EXPECT_EQ(line.message, "");
        } else {
            EXPECT_NE(line.message.find(c.message), std::string::npos) << line.message;
            EXPECT_EQ(line.message.find('\n'), std::string::npos) << "one line";
        }
    }
}

// Runs the command line as main does; returns the exit code, with what it printed.
int run(std::vector<std::string> args, std::string& out, std::string& err) {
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
                               "Start", "SDL_GAMECONTROLLERCONFIG"}) {
        EXPECT_NE(out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(err, "");

    // The version the version page shows.
    EXPECT_EQ(run({"--version"}, out, err), 0);
    EXPECT_EQ(out, "snake3 3.2\n");
    EXPECT_EQ(err, "");

    EXPECT_EQ(run({"--fullscreen"}, out, err), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "snake3: unknown option '--fullscreen' (see snake3 --help)\n");

    EXPECT_EQ(run({"--scale", "9"}, out, err), 2);
    EXPECT_EQ(err, "snake3: --scale '9': the scale must be a whole number from 1 to 4 (see snake3 --help)\n");
}

}  // namespace
