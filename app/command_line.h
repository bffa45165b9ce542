// The program's command line: --scale, --fullscreen, --window, --integer-scale, --language, --verify, --help, --version, and SNAKE3_SCALE.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Play, Watch, ShowHelp, ShowVersion, Verify, Fail };
    Action action = Action::Play;
    // The window scale to play at; FITTING_WINDOW_SCALE (0) when neither the
    // options nor SNAKE3_SCALE choose one.
    int scale = 0;
    // Fail: the one-line error. Play: a warning about an unusable
    // SNAKE3_SCALE, or empty.
    std::string message;
    // --fullscreen (1) or --window (0), the last one given; -1 when neither
    // is, and display.conf decides.
    int fullscreen = -1;
    // --integer-scale: full screen at whole factors only.
    bool integerScale = false;
    // --language CODE, the last one given (a shipped language); empty when
    // none is, and the system's languages decide.
    std::string language{};
    // Verify: the replay file to check. Watch: the replay file (or the
    // text of a share link) to play in the window.
    std::string replay{};
};

// Reads the arguments after the program name, left to right: the first
// --help, --version or --verify FILE decides, an unknown option or a bad
// --scale fails. --replay FILE, or a FILE alone, watches that replay (one
// at most) with the other options.
// --fullscreen and --window: the last one given wins, and so does
// --language (which runCommandLine has applied before parsing, so that the
// help and the errors are in its language).
// scaleVariable is the value of SNAKE3_SCALE (nullptr when unset); --scale
// wins over it, and a bad value is ignored with a warning.
CommandLine parseCommandLine(const std::vector<std::string>& args, const char* scaleVariable);

// What --help and --version print, each ending with a newline.
std::string helpText();
std::string versionText();

// Called by main: acts on the command line, the environment and
// display.conf (the first two win, for this run only), runs the game when
// asked to play, and returns the exit code (2 for a bad command line).
int runCommandLine(int argc, char** argv);
