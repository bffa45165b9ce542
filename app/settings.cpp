// Loading and saving the settings file and loading the difficulty files.
#include "settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "../platform/files.h"

const std::wstring DATA_PATH = L"RESOURCES\\DATA\\";
const std::wstring FILE_EXT = L".QZ3";
const std::wstring DIFFICULTY_PREFIX = L"DIF_";
const std::wstring SETTINGS_NAME = L"CUSTOM";
const std::wstring LEVEL_NAMES[4] = {L"EASY", L"NORMAL", L"DIFFICULT", L"INSANE"};
const std::wstring SWITCH_TEXT[2] = {L"OFF", L"ON"};

Settings settings;

namespace {

// The shipped files are under 1 KB; anything past this is never looked at.
constexpr std::size_t MAX_DATA_FILE = 64 * 1024;

// Why the last loader failed.
std::string failure;

// Opens a data file for reading. Opening never blocks (a FIFO has no writer
// to wait for), and anything but a regular file counts as missing. -1, with
// the reason in failure, when it cannot be used.
int openDataFile(const std::wstring& dataPath) {
    const std::string path = hostPath(dataPath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure = path + ": " + (errno == ENOENT ? "missing" : std::strerror(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure = path + ": not a regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

// The first MAX_DATA_FILE bytes of a data file, or nothing.
std::optional<std::string> readDataFile(const std::wstring& dataPath) {
    const int fd = openDataFile(dataPath);
    if (fd < 0) return std::nullopt;
    std::string text(MAX_DATA_FILE, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t n = ::read(fd, &text[size], text.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failure = hostPath(dataPath) + ": " + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(size);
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

    void readInt(std::int32_t& value, long lo, long hi) {
        const char* start = nextNumber();
        if (start == nullptr) return;
        char* end = nullptr;
        const long v = std::strtol(start, &end, 10);  // LONG_MAX when out of range
        pos_ = static_cast<std::size_t>(end - text_.c_str());
        value = static_cast<std::int32_t>(std::clamp(v, lo, hi));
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
        return text_.c_str() + pos_;
    }

    std::string text_;  // ends in '\0', which stops every conversion
    std::size_t pos_ = 0;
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

// Where a write to the settings file must go: a symbolic link is followed
// to the file it names, so that the link itself stays.
std::string writeTarget(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path target = path;
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(target, error); ++hops) {
        const fs::path next = fs::read_symlink(target, error);
        if (error) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target.string();
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // nothing written, and no reason given
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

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
    NumberReader in(std::move(text));
    in.readInt(settings.highScore, 0, INT32_MAX);
    in.readInt(settings.difficulty, 0, INT32_MAX);
    std::int32_t switches[3] = {settings.isMaster, settings.isWallHacker, settings.showSpecial};
    for (std::int32_t& s : switches) {
        in.readInt(s, 0, INT32_MAX);
    }
    // Only off and on exist: any other value counts as on.
    settings.isMaster = switches[0] != 0;
    settings.isWallHacker = switches[1] != 0;
    settings.showSpecial = switches[2] != 0;
}

bool loadDifficulty() {
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        const int fd = openDataFile(difficultyPath(level));
        if (fd < 0) return false;
        ::close(fd);
    }
    if (settings.difficulty < 0 || settings.difficulty >= LEVEL_COUNT) {
        failure = hostPath(settingsPath()) + ": level number " + std::to_string(settings.difficulty) +
                  " out of range 0 to " + std::to_string(LEVEL_COUNT - 1);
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

bool Settings::save() const {
    const std::string path = writeTarget(hostSavePath(settingsPath()));
    const std::string temp = path + ".new";
    const std::string text = fileText();
    const char* step = "cannot create ";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    std::string where = temp;
    if (ok) {
        step = "cannot write ";
        ok = writeAll(fd, text.data(), text.size());
        // On disk before it replaces the old file: a power cut then leaves
        // the old file or the new one, never an empty one.
        ok = ok && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
            ok = false;
            step = "cannot replace ";
            where = path;
        }
    }
    if (!ok) {
        const int reason = errno;
        if (fd >= 0) ::unlink(temp.c_str());
        std::fprintf(stderr, "snake3: settings not saved: %s%s: %s\n", step, where.c_str(), std::strerror(reason));
    }
    saveFailed = !ok;
    return ok;
}
