// Loading and saving the settings file and loading the difficulty files.
#include "settings.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "../platform/files.h"
#include "../platform/host_files.h"
#include "../platform/translate.h"
#include "replay_files.h"

const std::wstring DATA_PATH = L"RESOURCES\\DATA\\";
const std::wstring FILE_EXT = L".QZ3";
const std::wstring DIFFICULTY_PREFIX = L"DIF_";
const std::wstring SETTINGS_NAME = L"CUSTOM";
// TRANSLATORS: the options' values are 90 pixels wide: some 9 capitals.
const std::wstring LEVEL_NAMES[4] = {N_(L"EASY"), N_(L"NORMAL"), N_(L"DIFFICULT"), N_(L"INSANE")};
const std::wstring SWITCH_TEXT[2] = {N_(L"OFF"), N_(L"ON")};

Settings settings;

namespace {

// The shipped files are under 1 KB; anything past this is never looked at.
constexpr std::size_t MAX_DATA_FILE = 64 * 1024;

// Why the last loader failed.
std::string failure;

// True when a data file can be read: opening it never blocks (a FIFO has
// no writer to wait for), and anything but a regular file counts as
// missing. False, with the reason in failure, when it cannot be used.
bool canReadDataFile(const std::wstring& dataPath) {
    const std::string path = hostPath(dataPath);
    std::string nothing, why;
    if (!readRegularFile(path, 0, true, nothing, why)) {
        failure = path + ": " + why;
        return false;
    }
    return true;
}

// The first MAX_DATA_FILE bytes of a data file, or nothing.
std::optional<std::string> readDataFile(const std::wstring& dataPath) {
    const std::string path = hostPath(dataPath);
    std::string text, why;
    if (!readRegularFile(path, MAX_DATA_FILE, true, text, why)) {
        failure = path + ": " + why;
        return std::nullopt;
    }
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a data file's numbers in order. Each value is the next number after
// a run of one or more non-digits; text between numbers is never looked at,
// and signs and leading points are skipped. Once a value is not found (the
// text ends, or a number follows another with nothing between them) no
// later value is found either, and each keeps what it held.
class NumberReader {
public:
    explicit NumberReader(std::string text) : text_(std::move(text)) {}

    // False, with the value kept, when no number was found.
    bool readInt(std::int32_t& value, long lo, long hi) {
        const char* start = nextNumber();
        if (start == nullptr) return false;
        char* end = nullptr;
        const long v = std::strtol(start, &end, 10);  // LONG_MAX when out of range
        pos_ = static_cast<std::size_t>(end - text_.c_str());
        value = static_cast<std::int32_t>(std::clamp(v, lo, hi));
        return true;
    }

    void readUnsigned(std::uint32_t& value, unsigned long hi) {
        const char* start = nextNumber();
        if (start == nullptr) return;
        char* end = nullptr;
        const unsigned long v = std::strtoul(start, &end, 10);  // ULONG_MAX when out of range
        pos_ = static_cast<std::size_t>(end - text_.c_str());
        value = static_cast<std::uint32_t>(std::min(v, hi));
    }

    // A chance: brought into 0 ... 1 (1e999 reads as 1); a value that is not
    // a number keeps the old one.
    void readChance(double& value) {
        const char* start = nextNumber();
        if (start == nullptr) return;
        char* end = nullptr;
        const double v = std::strtod(start, &end);
        pos_ = static_cast<std::size_t>(end - text_.c_str());
        if (!std::isnan(v)) value = std::clamp(v, 0.0, 1.0);
    }

    // Where in the text the last number found starts.
    std::size_t lastStart() const { return start_; }
    const std::string& text() const { return text_; }

private:
    // The start of the next number, past at least one non-digit, or null.
    const char* nextNumber() {
        if (failed_) return nullptr;
        const std::size_t from = pos_;
        while (pos_ < text_.size() && !isDigit(text_[pos_])) ++pos_;
        if (pos_ == from || pos_ == text_.size()) {
            failed_ = true;
            return nullptr;
        }
        start_ = pos_;
        return text_.c_str() + pos_;
    }

    std::string text_;  // ends in '\0', which stops every conversion
    std::size_t pos_ = 0;
    std::size_t start_ = 0;
    bool failed_ = false;
};

void readFood(NumberReader& in, FoodParams& food) {
    in.readInt(food.count, 0, MAX_FOOD_COUNT);
    in.readInt(food.score, 0, MAX_FOOD_SCORE);
    in.readUnsigned(food.duration, MAX_EFFECT_DURATION);
}

void readDelayFood(NumberReader& in, DelayFoodParams& food) {
    readFood(in, food);
    in.readInt(food.delayStep, 0, MAX_SNAKE_DELAY);
    in.readChance(food.chance);
}

// Where the settings file's difficulty was read from, for the message when
// it is out of range: the value and its line. Set by readSettingsText.
struct Found {
    bool read = false;
    std::int32_t value = 0;
    std::string where;
};
Found difficultyFound;

// True for text saved as UTF-16: a byte-order mark or zero bytes.
bool isUtf16(const std::string& text) {
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
        return true;
    }
    return text.find('\0') != std::string::npos;
}

// "line 2 ("highScore = 7")": the line of the text holding offset, quoted
// with anything unprintable shown as '?', and cut short when long.
std::string lineAt(const std::string& text, std::size_t offset) {
    const std::size_t newline = text.rfind('\n', offset);
    const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
    std::size_t end = text.find('\n', offset);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, std::min<std::size_t>(end - begin, 40));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    }
    const auto number = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(begin), '\n') + 1;
    return fill(tr("line %s (\"%s\")"), {std::to_string(number), line + (end - begin > 40 ? "..." : "")});
}

// Reads the five values of a settings file's text into the record; values
// not found keep what it held. Where the difficulty came from goes to found.
void parseSettings(std::string text, Settings& into, Found* found) {
    const bool utf16 = isUtf16(text);
    NumberReader in(std::move(text));
    in.readInt(into.highScore, 0, INT32_MAX);
    const bool difficultyRead = in.readInt(into.difficulty, 0, INT32_MAX);
    if (found != nullptr) {
        *found = Found{};
        if (difficultyRead) {
            found->read = true;
            found->value = into.difficulty;
            found->where = utf16 ? tr("; the file is UTF-16 text, and the game reads plain ASCII text")
                                 : fill(tr(", read from %s"), {lineAt(in.text(), in.lastStart())});
        }
    }
    std::int32_t switches[3] = {into.isMaster, into.isWallHacker, into.showSpecial};
    for (std::int32_t& s : switches) {
        in.readInt(s, 0, INT32_MAX);
    }
    // Only off and on exist: any other value counts as on.
    into.isMaster = switches[0] != 0;
    into.isWallHacker = switches[1] != 0;
    into.showSpecial = switches[2] != 0;
}

// How long a save waits for another window's save to finish: far longer
// than a save takes, even on a busy disk.
constexpr auto LOCK_PATIENCE = std::chrono::seconds(5);

}  // namespace

std::wstring settingsPath() { return DATA_PATH + SETTINGS_NAME + FILE_EXT; }

std::wstring difficultyPath(int level) { return DATA_PATH + DIFFICULTY_PREFIX + LEVEL_NAMES[level] + FILE_EXT; }

const std::string& loadFailure() { return failure; }

bool loadSettings() {
    std::optional<std::string> text = readDataFile(settingsPath());
    if (!text) return false;
    readSettingsText(std::move(*text));
    return true;
}

void readSettingsText(std::string text) {
    parseSettings(std::move(text), settings, &difficultyFound);
    settings.filed = settings.options();
}

void Settings::setOptions(const Options& o) {
    difficulty = o.difficulty;
    isMaster = o.isMaster;
    isWallHacker = o.isWallHacker;
    showSpecial = o.showSpecial;
}

bool loadDifficulty() {
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        if (!canReadDataFile(difficultyPath(level))) return false;
    }
    if (settings.difficulty < 0 || settings.difficulty >= LEVEL_COUNT) {
        failure = hostPath(settingsPath()) + ": " +
                  fill(tr("difficulty %s out of range 0 to %s"),
                       {std::to_string(settings.difficulty), std::to_string(LEVEL_COUNT - 1)});
        if (difficultyFound.read && difficultyFound.value == settings.difficulty) failure += difficultyFound.where;
        return false;
    }
    std::optional<std::string> text = readDataFile(difficultyPath(settings.difficulty));
    if (!text) return false;
    readDifficultyText(std::move(*text));
    return true;
}

void readDifficultyText(std::string text) {
    NumberReader in(std::move(text));
    in.readUnsigned(settings.snakeDelay, MAX_SNAKE_DELAY);
    in.readInt(settings.snakeLength, 0, MAX_SNAKE_LENGTH);
    readFood(in, settings.normal);
    in.readChance(settings.normal.chance);
    readFood(in, settings.invincible);
    in.readChance(settings.invincible.chance);
    readFood(in, settings.poisoned);
    in.readChance(settings.poisoned.chance);
    readDelayFood(in, settings.speeding);
    readDelayFood(in, settings.slow);
    readFood(in, settings.invisible);
    in.readChance(settings.invisible.chance);
}

std::string Settings::fileText() const {
    char text[160];
    const int length = std::snprintf(text, sizeof text,
                                     "highScore = %d\n"
                                     "difficulty = %d\n"
                                     "isMaster = %d\n"
                                     "isWallHacker = %d\n"
                                     "showSpecial = %d\n",
                                     static_cast<int>(highScore), static_cast<int>(difficulty),
                                     static_cast<int>(isMaster), static_cast<int>(isWallHacker),
                                     static_cast<int>(showSpecial));
    return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

Settings::Options Settings::mergedOptions(const Options& onDisk) const {
    Options out = onDisk;
    // A level the game has no rules for (a hand-edited file) is not taken.
    if (difficulty != filed.difficulty || onDisk.difficulty < 0 || onDisk.difficulty >= LEVEL_COUNT) {
        out.difficulty = difficulty;
    }
    if (isMaster != filed.isMaster) out.isMaster = isMaster;
    if (isWallHacker != filed.isWallHacker) out.isWallHacker = isWallHacker;
    if (showSpecial != filed.showSpecial) out.showSpecial = showSpecial;
    return out;
}

bool Settings::save(SaveOf what, const RecordReplay* record) {
    const std::string path = hostWriteTarget(hostSavePath(settingsPath()));
    const std::string folder = hostFolderOf(path);
    FileFailure failed;
    bool ok = false;
    {
        const HostFolderLock lock(folder, LOCK_PATIENCE);
        bool had = false;
        if (lock.state() != HostFolderLock::State::Held) {
            failed = {N_("cannot lock %s"), folder, lock.why()};
            if (lock.state() == HostFolderLock::State::Busy) {
                failed.why = tr("another window of the game is saving and does not finish");
            }
            // A folder that could not be made says which and why.
            if (!folderFailure().empty()) failed = {N_("cannot make %s"), folderFailure(), ""};
        } else if (hostCanReplace(path, &had, &failed)) {
            // What another window saved since: its high score if higher, and
            // the options this window did not change.
            Settings onDisk = *this;
            onDisk.highScore = -1;  // none until the file gives one
            std::string text, unread;
            if (had && readRegularFile(path, MAX_DATA_FILE, true, text, unread)) {
                parseSettings(std::move(text), onDisk, nullptr);
            }
            highScore = std::max(highScore, onDisk.highScore);
            Settings out = *this;
            out.setOptions(what == SaveOf::HighScore ? onDisk.options() : mergedOptions(onDisk.options()));
            ok = hostReplaceFile(path, out.fileText(), &failed);
            if (ok && record != nullptr && record->bytes != nullptr && record->score > onDisk.highScore) {
                writeReplayFile(folder + PATH_SEPARATOR + BEST_REPLAY, *record->bytes);
            }
            if (ok && what == SaveOf::Options) {
                setOptions(out.options());
                filed = out.options();
            }
        }
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", fill(tr("snake3: settings not saved: %s"), {failureLine(failed)}).c_str());
    }
    saveFailed = !ok;
    return ok;
}
