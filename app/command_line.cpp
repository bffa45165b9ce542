// Reading the command line, SNAKE3_SCALE and display.conf, printing help and version, then running the game.
#include "command_line.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "../platform/display_conf.h"
#include "../platform/help_names.h"
#include "../platform/scale.h"
#include "../platform/translate.h"
#include "../game/replay.h"
#include "entry.h"
#include "replay_files.h"
#include "settings.h"

namespace {

// Turns the arguments, SNAKE3_SCALE and display.conf into one exit code, with or without a game in
// between. runCommandLine sets the language from a first scan of the arguments, then has
// parseCommandLine build a CommandLine, whose action decides whether to print text, verify a
// replay or go on to the window. Both scans read options through optionValue, which advances the
// caller's index past a separate value. Parsing itself prints nothing: errors and warnings travel
// in CommandLine::message, and runCommandLine writes them to stderr. The window settings are made
// before runProgram, which opens the window.
const std::string SCALE_OPTION = "--scale";
const std::string LANGUAGE_OPTION = "--language";
const std::string VERIFY_OPTION = "--verify";
const std::string REPLAY_OPTION = "--replay";

std::string scaleRange() {
    return fill(tr("a whole number from %s to %s"), {std::to_string(MIN_WINDOW_SCALE), std::to_string(MAX_WINDOW_SCALE)});
}

// The value of an option that takes one (--scale N or --scale=N) at
// args[*i], moving *i past it; false when arg is not that option. *missing
// when it is last with no value.
bool optionValue(const std::vector<std::string>& args, std::size_t* i, const std::string& option, std::string* value,
                 bool* missing) {
    const std::string& arg = args[*i];
    *missing = false;
    if (arg == option) {
        *missing = *i + 1 == args.size();
        // The index moves first, so the value is the next argument and *i is left on it; the
        // caller's own ++i then goes on after it. For {"--scale", "2", "--window"} with *i at 0,
        // *value is "2" and *i becomes 1.
        if (!*missing) *value = args[++*i];
        return true;
    }
    // The '=' is part of the comparison, so "--scales" is not taken for --scale. "--scale=" does
    // match, with an empty value and *missing false; scaleOf then turns the empty text down.
    if (arg.compare(0, option.size() + 1, option + "=") == 0) {
        *value = arg.substr(option.size() + 1);
        return true;
    }
    return false;
}

// The scale a text names, or 0 when it names none in range.
int scaleOf(const std::string& text) {
    // Exactly one character is accepted, so "02" and "+2" name no scale. This relies on both
    // limits being single digits.
    if (text.size() != 1 || text[0] < '0' + MIN_WINDOW_SCALE || text[0] > '0' + MAX_WINDOW_SCALE) {
        return 0;
    }
    return text[0] - '0';
}

// Adds the program's name and the hint to --help. The other fields keep their defaults, since
// runCommandLine reads just the message for Fail.
CommandLine failure(const std::string& message) {
    CommandLine result;
    result.action = CommandLine::Action::Fail;
    result.message = fill(tr("snake3: %s (see snake3 --help)"), {message});
    return result;
}

// The language the last good --language names, or empty for the system's.
std::string chosenLanguage(const std::vector<std::string>& args) {
    std::string chosen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        bool missing = false;
        // Mistakes are passed over here, because parseCommandLine reports them; a bad code leaves
        // an earlier good one in force. The scan does not stop at --help, so "--help --language
        // de" prints the help in German when de is shipped.
        if (optionValue(args, &i, LANGUAGE_OPTION, &value, &missing) && !missing && !shippedLanguageOf({value}).empty()) {
            chosen = value;
        }
    }
    return chosen;
}

}  // namespace

// Options gather in locals that are copied to the result after the loop, so an early return for
// help, version, --verify or an error carries none of them. A repeated option overwrites its
// earlier value, while a second replay is an error.
CommandLine parseCommandLine(const std::vector<std::string>& args, const char* scaleVariable) {
    int scale = 0;
    int fullscreen = -1;
    bool integerScale = false;
    std::string language;
    std::string replay;
    bool hasReplay = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            return CommandLine{CommandLine::Action::ShowHelp, 0, ""};
        }
        if (arg == "--version") {
            return CommandLine{CommandLine::Action::ShowVersion, 0, ""};
        }
        std::string value;
        bool missing = false;
        // Returns at once: "--verify a.s3r --scale 99" verifies a.s3r and does not judge the
        // scale.
        if (optionValue(args, &i, VERIFY_OPTION, &value, &missing)) {
            if (missing) return failure(fill(tr("%s needs a replay file"), {VERIFY_OPTION}));
            CommandLine result;
            result.action = CommandLine::Action::Verify;
            result.replay = value;
            return result;
        }
        if (optionValue(args, &i, SCALE_OPTION, &value, &missing)) {
            if (missing) return failure(fill(tr("%s needs %s"), {SCALE_OPTION, scaleRange()}));
            scale = scaleOf(value);
            // 0 also stands for "not given" in the SNAKE3_SCALE fallback below, so a bad value has
            // to fail here instead of being stored.
            if (scale == 0) {
                return failure(fill(tr("%s '%s': the scale must be %s"), {SCALE_OPTION, value, scaleRange()}));
            }
            continue;
        }
        if (optionValue(args, &i, LANGUAGE_OPTION, &value, &missing)) {
            if (missing || shippedLanguageOf({value}).empty()) {
                std::string codes;
                for (const std::string& code : shippedLanguages()) codes += (codes.empty() ? "" : ", ") + code;
                return failure(missing ? fill(tr("%s needs a language: %s"), {LANGUAGE_OPTION, codes})
                                             : fill(tr("%s '%s': the language must be one of %s"),
                                                    {LANGUAGE_OPTION, value, codes}));
            }
            language = value;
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
        // What is left by now is --replay, a bare file name or something unknown. arg still names
        // the option itself even when optionValue has moved i; the file is then in value.
        const bool replayOption = optionValue(args, &i, REPLAY_OPTION, &value, &missing);
        if (replayOption && missing) return failure(fill(tr("%s needs a replay file"), {REPLAY_OPTION}));
        // A leading dash is refused for a bare argument but not for an option's value: "--replay
        // -x.s3r" takes -x.s3r as the file, while "-x.s3r" alone fails. An empty argument counts
        // as a file name.
        if (!replayOption && !arg.empty() && arg[0] == '-') {
            return failure(fill(tr("unknown option '%s'"), {arg}));
        }
        // Both forms count together: "a.s3r --replay b.s3r" fails, naming b.s3r.
        if (hasReplay) return failure(fill(tr("unexpected argument '%s'"), {replayOption ? value : arg}));
        hasReplay = true;
        replay = replayOption ? value : arg;
    }

    CommandLine result;
    result.scale = scale;
    result.fullscreen = fullscreen;
    result.integerScale = integerScale;
    result.language = language;
    if (hasReplay) {
        result.action = CommandLine::Action::Watch;
        result.replay = replay;
    }
    // An empty SNAKE3_SCALE counts as unset, and a given --scale keeps the variable from being
    // looked at, so it causes no warning then. Unlike a bad --scale, a bad variable leaves the
    // action as it is.
    if (scale == 0 && scaleVariable != nullptr && *scaleVariable != 0) {
        result.scale = scaleOf(scaleVariable);
        if (result.scale == 0) {
            result.message =
                fill(tr("snake3: ignoring SNAKE3_SCALE='%s': the scale must be %s; using the largest that fits the screen"),
                     {scaleVariable, scaleRange()});
        }
    }
    return result;
}

namespace {

// The rows of a --help section: each left text padded to width, then its
// right text, whose further lines line up under its first.
std::string rows(std::initializer_list<std::pair<std::string, std::string>> entries, std::size_t width) {
    std::string out;
    for (const auto& [left, right] : entries) {
        std::string line = "  " + left;
        // Padded by characters, not bytes: a translation may hold any.
        std::size_t shown = 0;
        // In UTF-8, bytes of the form 10xxxxxx continue a character, so leaving them out counts
        // characters: "é" is two bytes and counts as 1.
        for (char c : left) shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // The test keeps the unsigned difference from wrapping when left is longer than width.
        // "--fullscreen" has 12 characters, so at width 20 it gets 8 spaces, and its right text
        // starts at column 2 + 20 + 2 = 24.
        line.append(shown < width ? width - shown : 0, ' ');
        line += "  ";
        for (char c : right) {
            line += c;
            // width + 4 counts the two spaces before the left text and the two after it.
            if (c == '\n') line.append(width + 4, ' ');
        }
        out += line + "\n";
    }
    return out;
}

// The languages --language takes, each in its own words.
std::string languageRows() {
    // A separate table from shippedLanguages(), which decides what --language accepts: a language
    // added there needs a row here to appear in the help.
    static const std::pair<const char*, const char*> NAMES[] = {
        {"en", "English"}, {"de", "Deutsch"}, {"fr", "Français"}, {"es", "Español"}, {"it", "Italiano"},
        {"pt_BR", "Português (Brasil)"}, {"nl", "Nederlands"}, {"pl", "Polski"}, {"cs", "Čeština"},
        {"tr", "Türkçe"}, {"ru", "Русский"}, {"uk", "Українська"}, {"el", "Ελληνικά"},
        {"zh_CN", "简体中文"}, {"ja", "日本語"}, {"ko", "한국어"}};
    std::string out;
    for (const auto& [code, name] : NAMES) {
        std::string code_ = code;
        // Codes take a column of 7: "en" is followed by 5 spaces, "pt_BR" by 2. A code longer than
        // 7 would wrap the unsigned count and make the string constructor throw.
        out += "  " + code_ + std::string(7 - code_.size(), ' ') + name + "\n";
    }
    return out;
}

}  // namespace

// Has to run after setLanguage, as the texts are translated while the string is built. Texts
// outside tr, such as the option names, are the same in each language.
std::string helpText() {
    const std::string range = fill(tr("N from %s to %s"), {std::to_string(MIN_WINDOW_SCALE), std::to_string(MAX_WINDOW_SCALE)});
    // TRANSLATORS: the word before the two ways to start the game, at the top of --help.
    const std::string usage = tr("Usage:");
    std::size_t shown = 0;  // characters, not bytes
    for (char c : usage) shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // The further usage lines are indented by the translated word and its space, so that the three
    // "snake3" share a column: "Usage:" has 6 characters, which gives 7 spaces.
    return usage + " snake3 [--fullscreen | --window] [--scale N] [--integer-scale] [--language CODE]\n" +
           std::string(shown + 1, ' ') + "snake3 [OPTION...] [--replay] FILE\n" +
           std::string(shown + 1, ' ') + "snake3 --verify FILE\n" +
           fill(tr("ORLO'S SNAKE 3, a snake game. See %s for the keys and the files."), {HELP_MANUAL}) + "\n\n" +
           rows({{"--scale N, --scale=N",
                  fill(tr("show the window N times as large, %s;\nby default, the largest that fits the screen"), {range})},
                 {"--fullscreen", tr("start in full screen")},
                 {"--window", tr("start in a window")},
                 {"--integer-scale", tr("in full screen, enlarge by whole factors only")},
                 {"--language CODE", tr("show the game in this language (see below);\nby default, the system's")},
                 {"--replay FILE", tr("play the replay FILE (or a page's share link) in\nthe window, then quit")},
                 {"--verify FILE", tr("play the replay FILE again without a window and\nprint its outcome; exit 0 when it is the one the\nfile records, 1 when not, 2 when FILE is unreadable")},
                 {"--help", tr("show this help and exit")},
                 {"--version", tr("show the version and exit")}},
                20) +
           "\n" + tr("Keys (by their place on the keyboard, whatever the layout):") + "\n" +
           rows({{tr("W A S D, X, arrows, keypad 8 4 2 6"), tr("steer up, left, down, right")},
                 {tr("Q E Z C, keypad 7 9 1 3"), tr("steer diagonally (MASTER SNAKE on)")},
                 {"P", tr("pause and resume")},
                 {"F", tr("a replay at four times its speed, or back")},
                 {"F11, Alt+Enter", tr("switch between window and full screen")},
                 {tr("Tab, Shift+Tab, Up, Down"), tr("move the highlight over the buttons")},
                 {tr("Left, Right"), tr("move it within a row (the options' < and >)")},
                 {tr("Enter, keypad Enter, Space"), tr("press the highlighted button")},
                 {tr("Esc"), tr("BACK (BACK TO MENU after a game); leave the menu")}},
                35) +
           "\n" + tr("Gamepad:") + "\n" +
           rows({{tr("d-pad, left stick"), tr("steer; move the highlight")},
                 {"A", tr("press the highlighted button")},
                 {"B", tr("as Esc")},
                 {"Start", tr("pause and resume; press the highlighted button")},
                 {tr("right shoulder"), tr("as F")}},
                19) +
           "\n" + tr("Files:") + "\n" +
           rows({{HELP_DISPLAY_CONF,
                  tr("full screen or not (kept from the last\nswitch), scale, integer-scale (the options win);\ncolours, classic or contrast (kept from OPTIONS)")},
                 {"last.s3r, best.s3r",
                  fill(tr("the last game and the high score's game, as\nreplays (in %s)"), {HELP_PLAYER_FOLDER})}},
                20) +
           "\n" + tr("Environment:") + "\n" +
           rows({{"SNAKE3_SCALE=N", tr("the window scale when --scale is not given")},
                 {"SDL_GAMECONTROLLERCONFIG",
                  fill(tr("extra gamepad mappings (also read from\ngamecontrollerdb.txt in %s)"), {HELP_PLAYER_FOLDER})}},
                20) +
           "\n" + tr("Languages:") + "\n" + languageRows();
}

std::string versionText() { return std::string("snake3 ") + SNAKE3_VERSION + "\n"; }

int runCommandLine(int argc, char** argv) {
    // argc may be 0, with no program name to skip; both ends are then argv and the list is empty.
    // With argc 3 it holds the two arguments after the name.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    // The language first, so that the help and the errors are in it.
    setLanguage(chosenLanguage(args));
    const CommandLine line = parseCommandLine(args, std::getenv("SNAKE3_SCALE"));
    // Play and Watch leave the switch; the other actions return here, before display.conf is read.
    // Text that was asked for goes to stdout with code 0, a bad command line to stderr with code
    // 2.
    switch (line.action) {
    case CommandLine::Action::ShowHelp: std::fputs(helpText().c_str(), stdout); return 0;
    case CommandLine::Action::ShowVersion: std::fputs(versionText().c_str(), stdout); return 0;
    case CommandLine::Action::Verify: return verifyReplayFile(line.replay);
    case CommandLine::Action::Fail: std::fprintf(stderr, "%s\n", line.message.c_str()); return 2;
    case CommandLine::Action::Play:
    case CommandLine::Action::Watch: break;
    }
    // A replay that cannot be read is said before any window opens.
    Replay replay;
    if (line.action == CommandLine::Action::Watch) {
        std::string why;
        if (!readReplay(line.replay, replay, why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 2;
        }
    }
    // Fail has returned above, so a message here is the warning about SNAKE3_SCALE, and the run
    // goes on.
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
    // --window gives 0, so 0 >= 0 picks the command line over display.conf and 0 == 1 makes it a
    // window; -1 leaves the choice to the file. Whole factors are an OR: the option can turn them
    // on for this run, but nothing here turns off what the file asks for.
    setFullscreen(line.fullscreen >= 0 ? line.fullscreen == 1 : conf.fullscreen, line.integerScale || conf.integerScale);
    // replay is a local passed by pointer; it outlives the call, which returns when the run is
    // over.
    return runProgram(line.action == CommandLine::Action::Watch ? &replay : nullptr);
}
