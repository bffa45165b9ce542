// Replay files: one game's rules, seed, timed events and outcome, written and read as docs/replay-format.md describes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "../app/settings.h"

constexpr std::uint16_t REPLAY_FORMAT = 1;
// The bounds a replay must keep: anything larger is refused before room is
// made for it, and re-simulating what fits takes seconds at most.
constexpr std::size_t MAX_REPLAY_BYTES = 1024 * 1024;
constexpr std::uint32_t MAX_REPLAY_STEPS = 2000000;
constexpr std::int64_t MAX_REPLAY_DURATION = 0xFFFFFFFF;  // ms, about 49 days
constexpr std::size_t MAX_GAME_VERSION = 32;               // characters

// How a game ended.
enum class GameEnd : std::uint8_t { Death = 1, BackToMenu = 2, BackToMenuFromPause = 3 };

// The rules a game was played by: the level's 28 numbers, the three
// switches, and which level they came from.
struct ReplayRules {
    std::uint32_t snakeDelay = 0;
    std::int32_t snakeLength = 0;
    FoodParams normal, invincible, poisoned;
    DelayFoodParams speeding, slow;
    FoodParams invisible;
    std::uint8_t isMaster = 0, isWallHacker = 0, showSpecial = 0;
    std::uint8_t level = 0;

    static ReplayRules of(const Settings& s);
    // Puts the rules and switches into s, which keeps its high score.
    void applyTo(Settings& s) const;
    bool operator==(const ReplayRules& o) const;
};

struct ReplayOutcome {
    std::int32_t score = 0;
    std::uint32_t length = 0;
    std::uint32_t steps = 0;
    std::uint32_t duration = 0;  // ms from the start to the end
    std::uint64_t board = 0;     // boardDigest() at the end
    GameEnd end = GameEnd::Death;
    // Equal in everything verifying compares: all but how the game ended.
    bool sameResult(const ReplayOutcome& o) const {
        return score == o.score && length == o.length && steps == o.steps && duration == o.duration &&
               board == o.board;
    }
};

struct Replay {
    std::string gameVersion;
    ReplayRules rules;
    std::uint32_t seed = 0;           // gameRandomState() when the game began
    std::uint32_t sinceLastStep = 0;  // ms from the snake's last step to the start (capped)
    ReplayOutcome outcome;
    std::uint32_t eventCount = 0;     // the tokens of events
    std::string events;               // the timed events, encoded
};

// The file's bytes.
std::string encodeReplay(const Replay& replay);
// Reads a file's bytes into replay; false, with why (one short phrase),
// when they are not a whole, undamaged replay within the bounds above.
// Every event is checked here, so that playing it back needs no checks but
// the rules'.
bool decodeReplay(const std::string& bytes, Replay& replay, std::string& why);

// The standard CRC-32 (of zip and PNG).
std::uint32_t crc32(const void* data, std::size_t size);
// A digest of the board grid's cells (FNV-1a, 64 bits).
std::uint64_t boardDigest();

// The timed events: each a little-endian base-128 number whose two low
// bits say what it is.
struct ReplayEvent {
    enum class Kind { Steps, LateStep, Turn, EffectEnd, Pause, Resume, End };
    Kind kind = Kind::Steps;
    // Steps: how many steps, each when due. LateStep and EffectEnd: ms
    // after it was due. Turn: the steps when due that follow the turn.
    // Pause, Resume, End: ms since the event before.
    std::uint64_t value = 0;
    int direction = 0;  // Turn: 1 ... 8
};

// Appends events to a byte string.
class EventWriter {
public:
    explicit EventWriter(std::string& out) : out_(&out) {}
    void write(const ReplayEvent& event);
    std::uint32_t count() const { return count_; }

private:
    void number(std::uint64_t value);
    std::string* out_;
    std::uint32_t count_ = 0;
};

// Reads the events that decodeReplay has checked, in order.
class EventReader {
public:
    explicit EventReader(const std::string& events) : data_(events) {}
    // False at the end, or (with why, "event 3 has no steps" in the
    // player's language) at an event that is malformed.
    bool next(ReplayEvent& event, std::string* why = nullptr);
    bool atEnd() const { return pos_ >= data_.size(); }

private:
    const std::string& data_;
    std::size_t pos_ = 0;
    std::uint32_t read_ = 0;  // events read so far
};
