// Reading the command line, SNAKE3_SCALE and display.conf, printing help and version, then running the game.
#include "command_line.h"

#include <cstdio>
#include <cstdlib>

#include "../platform/display_conf.h"
#include "../platform/help_names.h"
#include "../platform/scale.h"
#include "entry.h"
#include "settings.h"

namespace {

const std::string SCALE_OPTION = "--scale";
const std::string SCALE_RANGE =
    "a whole number from " + std::to_string(MIN_WINDOW_SCALE) + " to " + std::to_string(MAX_WINDOW_SCALE);

// The scale a text names, or 0 when it names none in range.
int scaleOf(const std::string& text) {
    if (text.size() != 1 || text[0] < '0' + MIN_WINDOW_SCALE || text[0] > '0' + MAX_WINDOW_SCALE) {
        return 0;
    }
    return text[0] - '0';
}

CommandLine failure(const std::string& message) {
    CommandLine result;
    result.action = CommandLine::Action::Fail;
    result.message = "snake3: " + message + " (see snake3 --help)";
    return result;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args, const char* scaleVariable) {
    int scale = 0;
    int fullscreen = -1;
    bool integerScale = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            return CommandLine{CommandLine::Action::ShowHelp, 0, ""};
        }
        if (arg == "--version") {
            return CommandLine{CommandLine::Action::ShowVersion, 0, ""};
        }
        if (arg == SCALE_OPTION || arg.compare(0, SCALE_OPTION.size() + 1, SCALE_OPTION + "=") == 0) {
            std::string value;
            if (arg == SCALE_OPTION) {
                if (i + 1 == args.size()) {
                    return failure(SCALE_OPTION + " needs " + SCALE_RANGE);
                }
                value = args[++i];
            } else {
                value = arg.substr(SCALE_OPTION.size() + 1);
            }
            scale = scaleOf(value);
            if (scale == 0) {
                return failure(SCALE_OPTION + " '" + value + "': the scale must be " + SCALE_RANGE);
            }
            continue;
        }
        if (arg == "--fullscreen" || arg == "--window") {
            fullscreen = arg == "--fullscreen" ? 1 : 0;
            continue;
        }
        if (arg == "--integer-scale") {
            integerScale = true;
            continue;
        }
        if (!arg.empty() && arg[0] == '-') {
            return failure("unknown option '" + arg + "'");
        }
        return failure("unexpected argument '" + arg + "'");
    }

    CommandLine result;
    result.scale = scale;
    result.fullscreen = fullscreen;
    result.integerScale = integerScale;
    if (scale == 0 && scaleVariable != nullptr && *scaleVariable != 0) {
        result.scale = scaleOf(scaleVariable);
        if (result.scale == 0) {
            result.message = std::string("snake3: ignoring SNAKE3_SCALE='") + scaleVariable + "': the scale must be " +
                             SCALE_RANGE + "; using the largest that fits the screen";
        }
    }
    return result;
}

std::string helpText() {
    return "Usage: snake3 [--fullscreen | --window] [--scale N] [--integer-scale]\n"
           "ORLO'S SNAKE 3, a snake game. See " + std::string(HELP_MANUAL) + " for the keys and the files.\n"
           "\n"
           "  --scale N, --scale=N  show the window N times as large, N from " + std::to_string(MIN_WINDOW_SCALE) +
           " to " + std::to_string(MAX_WINDOW_SCALE) + ";\n"
           "                        by default, the largest that fits the screen\n"
           "  --fullscreen          start in full screen\n"
           "  --window              start in a window\n"
           "  --integer-scale       in full screen, enlarge by whole factors only\n"
           "  --help                show this help and exit\n"
           "  --version             show the version and exit\n"
           "\n"
           "Keys (by their place on the keyboard, whatever the layout):\n"
           "  W A S D, X, arrows, keypad 8 4 2 6   steer up, left, down, right\n"
           "  Q E Z C, keypad 7 9 1 3              steer diagonally (MASTER SNAKE on)\n"
           "  P                                    pause and resume\n"
           "  F11, Alt+Enter                       switch between window and full screen\n"
           "  Tab, Shift+Tab, Up, Down             move the highlight over the buttons\n"
           "  Left, Right                          move it within a row (the options' < and >)\n"
           "  Enter, keypad Enter, Space           press the highlighted button\n"
           "  Esc                                  BACK (BACK TO MENU after a game); leave the menu\n"
           "\n"
           "Gamepad:\n"
           "  d-pad, left stick    steer; move the highlight\n"
           "  A                    press the highlighted button\n"
           "  B                    as Esc\n"
           "  Start                pause and resume; press the highlighted button\n"
           "\n"
           "Files:\n"
           "  " + std::string(HELP_DISPLAY_CONF) + "  full screen or not (kept from the last\n"
           "                        switch), scale, integer-scale (the options win);\n"
           "                        colours, classic or contrast (kept from OPTIONS)\n"
           "\n"
           "Environment:\n"
           "  SNAKE3_SCALE=N        the window scale when --scale is not given\n"
           "  SDL_GAMECONTROLLERCONFIG  extra gamepad mappings (also read from\n"
           "                        gamecontrollerdb.txt in " + std::string(HELP_PLAYER_FOLDER) + ")\n";
}

std::string versionText() { return std::string("snake3 ") + SNAKE3_VERSION + "\n"; }

int runCommandLine(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const CommandLine line = parseCommandLine(args, std::getenv("SNAKE3_SCALE"));
    switch (line.action) {
    case CommandLine::Action::ShowHelp: std::fputs(helpText().c_str(), stdout); return 0;
    case CommandLine::Action::ShowVersion: std::fputs(versionText().c_str(), stdout); return 0;
    case CommandLine::Action::Fail: std::fprintf(stderr, "%s\n", line.message.c_str()); return 2;
    case CommandLine::Action::Play: break;
    }
    if (!line.message.empty()) {
        std::fprintf(stderr, "%s\n", line.message.c_str());
    }
    std::string warning;
    const DisplayConf conf = readDisplayConf(displayConfPath(), &warning);
    if (!warning.empty()) {
        std::fprintf(stderr, "%s\n", warning.c_str());
    }
    settings.contrastColours = conf.contrastColours;
    setWindowScale(line.scale != 0 ? line.scale : conf.scale);
    setFullscreen(line.fullscreen >= 0 ? line.fullscreen == 1 : conf.fullscreen, line.integerScale || conf.integerScale);
    return runProgram();
}
