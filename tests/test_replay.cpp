// Replays: the random generator, the file format and its hostile inputs, playing games again, and last.s3r and best.s3r.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/replay_files.h"
#include "app/sounds.h"
#include "fixture.h"
#include "game/board.h"
#include "game/game_interface.h"
#include "game/random.h"
#include "game/replay.h"
#include "game/replay_play.h"
#include "game/snake.h"
#include "platform/files.h"
#include "platform/opened_files.h"
#include "screens/main_interface.h"
#include "recorded_game.h"

namespace {

namespace fs = std::filesystem;

// Each draw moves the 32-bit state on by state * 214013 + 2531011 and returns bits 16 to 30. From
// seed 1 the state becomes 2745024, and 2745024 / 65536 gives the first expected number, 41.
// Recorded games depend on this exact sequence, since a replay keeps the seed and not the numbers
// drawn.
TEST(GameRandom, GivesTheKnownSequence) {
    // The first numbers of the generator seeded with 1, as every build of
    // the game must draw them.
    seedGameRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(gameRandom(), value);
    // The state wraps at 32 bits: (2^32 - 1) * 214013 + 2531011 leaves
    // 2531011 - 214013 = 2316998, whose bits 16 to 30 are 35.
    seedGameRandom(0xFFFFFFFFu);
    EXPECT_EQ(gameRandom(), 35);
    // The state is compared as well as the number, because the number shows just 15 of its 32
    // bits.
    EXPECT_EQ(gameRandomState(), 2316998u);
    // Bit 31 is never drawn: the values fill 0 ... 32767 and no more.
    int lowest = GAME_RANDOM_MAX, highest = 0;
    // A million draws over 32768 possible values is about 30 for each, enough to meet both ends of
    // the range. The state starts from the fixed seed above, so the outcome is the same on each
    // run.
    for (int i = 0; i < 1000000; ++i) {
        const int value = gameRandom();
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, GAME_RANDOM_MAX);
}

TEST(DiagonalWait, EqualsTheFloatingPointProductForEveryDelay) {
    // Every delay up to where delay * 1.414 leaves 32 bits: the game's
    // delays (0 ... 10000) and far beyond.
    const std::int64_t last = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max() / 1.414);
    // Differences are counted and checked once after the loop. The loop makes about 1.5 billion
    // passes, too many for a test macro in each.
    std::int64_t differing = 0;
    for (std::int64_t delay = 0; delay <= last; ++delay) {
        // The comparison adds 1 for a mismatch and 0 otherwise. The cast cuts the fraction off: 20
        // * 1.414 = 28.28 becomes 28. It is defined just while the product fits 32 bits, which is
        // why the loop stops at last.
        differing += diagonalWait(delay) != static_cast<std::int32_t>(static_cast<double>(delay) * 1.414);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(diagonalWait(20), 28);
    EXPECT_EQ(diagonalWait(500), 707);
}

// A replay with every field set and every kind of event.
Replay sampleReplay() {
    // Fields that could be mixed up get different values, so a swap of two of them in the encoder
    // or decoder shows up in the round trip. The malformed cases also start from this replay, so
    // it has to stay one that decodeReplay() accepts.
    Replay r;
    r.gameVersion = "3.2";
    r.rules.snakeDelay = 40;
    r.rules.snakeLength = 8;
    r.rules.normal = FoodParams{2, 2, 0, 1.0};
    r.rules.invincible = FoodParams{1, 3, 6000, 0.12};
    r.rules.poisoned = FoodParams{1, 0, 160, 0.1};
    r.rules.speeding = DelayFoodParams{{1, 4, 3000, 0.1}, 3};
    r.rules.slow = DelayFoodParams{{1, 2, 3000, 0.1}, 4};
    r.rules.invisible = FoodParams{1, 4, 3000, 0.08};
    r.rules.isMaster = 1;
    r.rules.showSpecial = 1;
    r.rules.level = 1;
    r.seed = 0xDEADBEEF;
    r.sinceLastStep = 123456;
    r.outcome = ReplayOutcome{42, 17, 3120, 131072, 0x0123456789ABCDEFu, GameEnd::BackToMenu};
    // The writer appends encoded events to r.events and counts them as it goes.
    EventWriter w(r.events);
    w.write({ReplayEvent::Kind::Steps, 3, 0});
    w.write({ReplayEvent::Kind::Turn, 0, 8});
    w.write({ReplayEvent::Kind::LateStep, 2, 0});
    w.write({ReplayEvent::Kind::Turn, 600, 1});
    w.write({ReplayEvent::Kind::EffectEnd, 0, 0});
    w.write({ReplayEvent::Kind::Pause, 5, 0});
    // The longest duration a replay may hold, right on the limit: it must still be accepted.
    w.write({ReplayEvent::Kind::Resume, static_cast<std::uint64_t>(MAX_REPLAY_DURATION), 0});
    w.write({ReplayEvent::Kind::End, 7, 0});
    // Taken after the last write. The count is stored apart from the event bytes, and a replay in
    // which the two disagree is refused.
    r.eventCount = w.count();
    return r;
}

std::vector<ReplayEvent> eventsOf(const Replay& r) {
    std::vector<ReplayEvent> events;
    // Events are stored as packed bytes, so they have to be read in order from the start. next()
    // fills e and returns false when there is nothing more to give.
    EventReader reader(r.events);
    ReplayEvent e;
    while (reader.next(e)) events.push_back(e);
    return events;
}

TEST(ReplayFormat, RoundTripsEveryFieldAndEvent) {
    const Replay in = sampleReplay();
    const std::string bytes = encodeReplay(in);
    // Little-endian throughout: the format version follows the magic.
    EXPECT_EQ(bytes.substr(0, 6), std::string("S3RP\x01\x00", 6));
    Replay out;
    std::string why;
    ASSERT_TRUE(decodeReplay(bytes, out, why)) << why;
    EXPECT_EQ(out.gameVersion, "3.2");
    EXPECT_TRUE(out.rules == in.rules);
    EXPECT_EQ(out.seed, in.seed);
    EXPECT_EQ(out.sinceLastStep, in.sinceLastStep);
    EXPECT_TRUE(out.outcome.sameResult(in.outcome));
    EXPECT_EQ(out.outcome.end, GameEnd::BackToMenu);
    const std::vector<ReplayEvent> events = eventsOf(out);
    // The expected events go through the same reader as the decoded ones, so a reader that stopped
    // early would shorten both lists alike. The fixed 8 below, one for each write in
    // sampleReplay(), catches that.
    const std::vector<ReplayEvent> expected = eventsOf(in);
    ASSERT_EQ(events.size(), 8u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].value, expected[i].value) << i;
        EXPECT_EQ(events[i].direction, expected[i].direction) << i;
    }
    // The file's last four bytes are the CRC-32 of all before them.
    EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u);
}

// The replay's bytes with its events replaced by raw ones.
std::string withEvents(Replay r, const std::string& events, std::uint32_t count) {
    // The replay is encoded anew, so its CRC matches the altered events and decodeReplay() gets as
    // far as checking them. The count is passed separately because some cases need it to be wrong.
    r.events = events;
    r.eventCount = count;
    return encodeReplay(r);
}

TEST(ReplayFormat, RefusesMalformedInputWithOneClearReason) {
    const Replay good = sampleReplay();
    const std::string bytes = encodeReplay(good);
    std::string flipped = bytes;
    // One bit in the middle of the file changes and the stored CRC does not, so the two no longer
    // agree.
    flipped[bytes.size() / 2] ^= 0x10;
    std::string laterFormat = bytes;
    // Byte 4 is the low byte of the format version, which goes from 1 to 2. The CRC is left stale,
    // yet the reason expected is the version: a file from a later format must be named as such and
    // not as damaged.
    laterFormat[4] = 2;
    // The extra byte goes in before the four CRC bytes, so the file still ends with them and its
    // surplus lies between the events and the checksum.
    std::string extra = bytes.substr(0, bytes.size() - 4) + "x";
    extra += bytes.substr(bytes.size() - 4);
    Replay badChance = good, longVersion = good, badEnd = good, slowSnake = good;
    // A NaN compares false with everything, so a check written as "below the least or above the
    // greatest" would let it through. The bounds have to be tested so that NaN fails them.
    badChance.rules.poisoned.chance = std::nan("");
    // One past the limit, the smallest delay that must be refused.
    slowSnake.rules.snakeDelay = MAX_SNAKE_DELAY + 1;
    longVersion.gameVersion = "3.2 with a name far too long for it";
    badEnd.outcome.end = static_cast<GameEnd>(9);
    const std::string end = std::string(1, '\x0F');  // End after 0 ms
    std::string manySteps;
    // The writer does not enforce the limit on steps, so it can produce an event that the decoder
    // has to refuse. Its own count is dropped; the case below passes 2, for this event and the End
    // after it.
    EventWriter(manySteps).write({ReplayEvent::Kind::Steps, MAX_REPLAY_STEPS + 1, 0});

    struct Case {
        std::string name;
        std::string bytes;
        std::string reason;  // part of the one line given
    };
    // In the raw events a set high bit means that another byte follows. "\x81" alone is therefore
    // cut short, and "\x8F\x00" has a second byte that adds nothing. "\x8F\x04" is a single event
    // in two bytes: a count of 2 is not more than its bytes, so the reader has to reach the end to
    // find one event. Texts with a zero byte are given an explicit length, as a C string would
    // stop there.
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"bad magic", "PK\x03\x04" + bytes.substr(4), "not a replay"},
        {"cut short in the header", bytes.substr(0, 40), "cut short"},
        {"cut short in the events", bytes.substr(0, bytes.size() - 6), "cut short"},
        {"bytes past its end", extra, "past its end"},
        {"one bit changed", flipped, "CRC-32"},
        {"a later format", laterFormat, "later version"},
        {"oversized", std::string(MAX_REPLAY_BYTES + 1, 'S'), "too large"},
        {"rules out of bounds", encodeReplay(badChance), "rules"},
        {"a delay the loader never gives", encodeReplay(slowSnake), "rules"},
        {"an unknown end", encodeReplay(badEnd), "end of the game"},
        {"more events than its count", withEvents(good, end + end, 1), "follows the end"},
        {"fewer events than its count", withEvents(good, "\x8F\x04", 2), "holds 1 events"},
        {"a count beyond its bytes", withEvents(good, end, 0xFFFFFFFFu), "says it holds"},
        {"a number that never ends", withEvents(good, std::string(9, '\xFF') + end, 2), "longer than 8 bytes"},
        {"a number cut short", withEvents(good, "\x81", 1), "cut short"},
        {"a number with needless bytes", withEvents(good, std::string("\x8F\x00", 2), 1), "needless"},
        {"no steps", withEvents(good, std::string(1, '\0') + end, 2), "no steps"},
        {"too many steps", withEvents(good, manySteps + end, 2), "more than"},
        {"a time too long", withEvents(good, "\xFD\xFF\xFF\xFF\xFF\x01" + end, 2), "time beyond"},
        {"no end", withEvents(good, "\x04", 1), "no end"},
        {"a resume without a pause", withEvents(good, "\x0B" + end, 2), "resumes"},
        {"a step during a pause", withEvents(good, "\x07\x04" + end, 3), "during a pause"},
    };
    // A refusal must name its own cause: a case that failed an earlier check would return false
    // too, but with another reason. The reason has no line break because callers print it as one
    // line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replay out;
        std::string why;
        EXPECT_FALSE(decodeReplay(c.bytes, out, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos);
    }
    // A game version longer than a replay keeps is cut, not refused.
    Replay out;
    std::string why;
    // The decoded text has exactly the greatest length allowed, so the cut takes no more than it
    // must.
    ASSERT_TRUE(decodeReplay(encodeReplay(longVersion), out, why)) << why;
    EXPECT_EQ(out.gameVersion.size(), MAX_GAME_VERSION);
}

TEST(ReplayFormat, EveryShorterFileAndEveryChangedByteIsRefused) {
    const std::string bytes = encodeReplay(sampleReplay());
    // n stops one short of the full size, so bytes.substr(0, n) is a true prefix each time, from
    // the empty file to the one that lacks its last byte.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        Replay out;
        std::string why;
        EXPECT_FALSE(decodeReplay(bytes.substr(0, n), out, why)) << n;
        EXPECT_FALSE(why.empty());
        std::string changed = bytes;
        // XOR with a value other than 0 makes the byte different whatever it was. CRC-32 detects
        // any error confined to 32 neighbouring bits, so a single changed byte cannot slip past
        // it, and a change within the stored CRC makes it disagree with the data.
        changed[n] = static_cast<char>(changed[n] ^ 0x5A);
        EXPECT_FALSE(decodeReplay(changed, out, why)) << n;
    }
}

// Games played by the bot on the headless clock, with the rules of the
// shipped levels.
class ReplayGame : public fixture::GameTest {
protected:
    // Plays a game on the level with the switches, and decodes its replay.
    Replay play(int level, bool master, bool wallHacker, unsigned seed, std::int64_t ms = 60000) {
        // loadDifficulty() takes no argument: the level reaches it through settings, so it has to
        // be set first.
        settings.difficulty = level;
        // EXPECT and not ASSERT here and below: a failing ASSERT returns without a value, which a
        // function that returns a Replay cannot do.
        EXPECT_TRUE(loadDifficulty());
        settings.isMaster = master;
        settings.isWallHacker = wallHacker;
        settings.showSpecial = 1;
        // The game's generator and the bot get the same fixed seed, so a level, its switches and a
        // seed give the same game on each run.
        seedGameRandom(seed);
        recorded::BotOptions options;
        options.seed = seed;
        options.playMs = ms;
        Snake snake;
        bytes_ = recorded::playBotGame(options, snake);
        // Taken from the live snake and board, apart from the recording, and before anything else
        // draws on the board. The duration of 0 and the end are fillers: the tests read the score,
        // the steps and the board from here.
        atEnd_ = ReplayOutcome{snake.score, static_cast<std::uint32_t>(snake.length), snake.steps, 0,
                               boardDigest(), GameEnd::Death};
        Replay replay;
        std::string why;
        EXPECT_TRUE(decodeReplay(bytes_, replay, why)) << why;
        return replay;
    }

    // The encoded replay of the latest play(), for tests that write it to a file. The next call
    // replaces it.
    std::string bytes_;
    ReplayOutcome atEnd_;
};

TEST_F(ReplayGame, RecordedGamesPlayAgainToTheSameEnd) {
    struct Case {
        int level;
        bool master, wallHacker;
        unsigned seed;
    };
    // The four games cover the four levels and the four combinations of the two switches.
    const Case cases[] = {{0, false, false, 11}, {1, true, false, 12}, {2, false, true, 13}, {3, true, true, 14}};
    // Summed over the four games, since a single game need not contain each kind of event.
    int effectEnds = 0, pauses = 0, lateSteps = 0, turns = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " seed " + std::to_string(c.seed));
        const Replay replay = play(c.level, c.master, c.wallHacker, c.seed);
        EXPECT_EQ(replay.outcome.score, atEnd_.score);
        EXPECT_EQ(replay.outcome.steps, atEnd_.steps);
        EXPECT_EQ(replay.outcome.board, atEnd_.board);
        // A game that ended at once would match its replay without proving much.
        EXPECT_GT(replay.outcome.steps, 100u);
        for (const ReplayEvent& e : eventsOf(replay)) {
            effectEnds += e.kind == ReplayEvent::Kind::EffectEnd;
            pauses += e.kind == ReplayEvent::Kind::Pause;
            lateSteps += e.kind == ReplayEvent::Kind::LateStep;
            turns += e.kind == ReplayEvent::Kind::Turn;
        }

        // Played again from other settings and another generator state.
        settings = Settings{};
        // 99 is none of the seeds used above. playReplay() must take its seed from the replay, and
        // the same 99 shows afterwards that it restored the state it found.
        seedGameRandom(99);
        // The recorded game left its last board behind. Without this reset the digest below would
        // match even if the replay drew nothing.
        resetBoard();
        const ReplayResult result = playReplay(replay);
        EXPECT_EQ(result.mismatch, "");
        EXPECT_TRUE(result.matches(replay)) << outcomeLine(result.outcome) << " / " << outcomeLine(replay.outcome);
        EXPECT_EQ(boardDigest(), atEnd_.board);
        EXPECT_EQ(gameRandomState(), 99u) << "the generator is put back";
        EXPECT_EQ(settings.snakeDelay, 0u) << "the settings are put back";
    }
    // The games went through every kind of event.
    EXPECT_GT(effectEnds, 0);
    EXPECT_GT(pauses, 0);
    EXPECT_GT(lateSteps, 0);
    EXPECT_GT(turns, 0);
}

TEST_F(ReplayGame, ChangedOutcomesAndEventsDoNotVerify) {
    const Replay replay = play(1, false, false, 21);
    // The untouched replay has to verify first; otherwise the mismatches below would say nothing
    // about the changes.
    ASSERT_TRUE(playReplay(replay).matches(replay));
    // The first turn of the game, and an event index to tamper with.
    const std::vector<ReplayEvent> events = eventsOf(replay);
    std::size_t turn = 0;
    while (turn < events.size() && events[turn].kind != ReplayEvent::Kind::Turn) ++turn;
    // If the game had no turn, the loop above ran to the end of the list and the cases below would
    // index past it.
    ASSERT_LT(turn, events.size());

    // Gives the change a copy of the replay and its events as a list, then packs the list into
    // bytes and counts it again. A change to the events must be made in the list, because r.events
    // is cleared afterwards.
    auto rewritten = [&](auto change) {
        Replay r = replay;
        std::vector<ReplayEvent> list = events;
        change(r, list);
        r.events.clear();
        EventWriter w(r.events);
        for (const ReplayEvent& e : list) w.write(e);
        r.eventCount = w.count();
        return r;
    };
    struct Case {
        std::string name;
        Replay forged;
    };
    // The first four cases alter what the file claims, while the game still plays to its true
    // outcome. The others alter what is played, while the claim stays true. Either way the two
    // differ.
    const std::vector<Case> cases = {
        {"a higher score", rewritten([](Replay& r, auto&) { r.outcome.score += 1; })},
        {"a longer snake", rewritten([](Replay& r, auto&) { r.outcome.length += 2; })},
        {"another board", rewritten([](Replay& r, auto&) { r.outcome.board ^= 1; })},
        {"a longer game", rewritten([](Replay& r, auto&) { r.outcome.duration += 1; })},
        {"another seed", rewritten([](Replay& r, auto&) { r.seed += 1; })},
        {"other rules", rewritten([](Replay& r, auto&) { r.rules.normal.score += 1; })},
        {"a turn into a diagonal", rewritten([&](Replay&, auto& l) { l[turn].direction = 2; })},
        {"a turn into its reverse", rewritten([&](Replay&, auto& l) {
             // Directions run from 1 to 8, and the opposite is four places on: (d + 3) % 8 + 1
             // turns 1 into 5 and 8 into 4. The new turn goes right behind the first one, so the
             // snake is told to go back the way it came.
             l.insert(l.begin() + static_cast<std::ptrdiff_t>(turn) + 1,
                      ReplayEvent{ReplayEvent::Kind::Turn, 1, (l[turn].direction + 3) % 8 + 1});
         })},
        {"an effect end that did not happen", rewritten([&](Replay&, auto& l) {
             l.insert(l.begin() + static_cast<std::ptrdiff_t>(turn) + 1, ReplayEvent{ReplayEvent::Kind::EffectEnd, 0, 0});
         })},
    };
    // Each replay is compared with its own record and not with the original one, as a check of the
    // file would do.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplayResult result = playReplay(c.forged);
        EXPECT_FALSE(result.matches(c.forged)) << outcomeLine(result.outcome);
    }
}

TEST_F(ReplayGame, VerifyExitsZeroOneOrTwoWithOneLine) {
    // Called for bytes_ as well as for the decoded replay: game.s3r gets the bytes exactly as they
    // were recorded.
    const Replay replay = play(0, true, true, 31);
    Replay forged = replay;
    forged.outcome.score += 10;
    fixture::writeFile(dir_ / "game.s3r", bytes_);
    fixture::writeFile(dir_ / "forged.s3r", encodeReplay(forged));
    fixture::writeFile(dir_ / "cut.s3r", bytes_.substr(0, bytes_.size() / 2));
    // A folder with a replay's name exists but cannot be read as a file, so it needs a reason
    // other than "missing".
    fs::create_directories(dir_ / "folder.s3r");
    // Every file under the working folder, with its bytes.
    auto everything = [this] {
        // Folders are entered with empty text, so a new empty folder would show up in the
        // comparison too.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            files[entry.path().string()] = entry.is_regular_file() ? fixture::readFile(entry.path()) : "";
        }
        return files;
    };
    // Taken once the test's own files are in place, so that any difference later comes from the
    // checks.
    const auto before = everything();
    struct Case {
        std::string file;
        int code;
        std::string out;  // the first line printed, or empty for none
        std::string err;
    };
    // The altered file prints this same line: the game in it still plays to the true outcome, and
    // the score it claims goes to stderr.
    const std::string line = outcomeLine(replay.outcome);
    const std::vector<Case> cases = {
        {"game.s3r", 0, line, ""},
        {"forged.s3r", 1, line, "the file records score " + std::to_string(forged.outcome.score)},
        {"cut.s3r", 2, "", "cut.s3r: cut short"},
        {"folder.s3r", 2, "", "folder.s3r: not a regular file"},
        {"missing.s3r", 2, "", "missing.s3r: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Both streams are captured anew for each case and must be collected before the next one,
        // as GoogleTest allows one capture of a stream at a time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = verifyReplayFile(c.file);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code);
        // The whole output is compared, so a second line on stdout would fail the test.
        EXPECT_EQ(out, c.out.empty() ? "" : c.out + "\n");
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
        EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1);
    }
    // The cases above compare with outcomeLine() itself, so they would follow any change to it.
    // This check holds part of its text fixed.
    EXPECT_NE(line.find("score " + std::to_string(replay.outcome.score) + " length "), std::string::npos);
    EXPECT_TRUE(everything() == before) << "checking writes no file";
}

}  // namespace

namespace {

const Button PLAY_AGAIN = columnButton(SLOT_1, L"PLAY AGAIN");
// Used for whichever button stands in the bottom slot, such as BACK on the pause screen: the
// clicks need its place, not its label.
const Button BOTTOM = columnButton(SLOT_BOTTOM, L"BACK TO MENU");

// Games played through the game screen with keys: the replays it leaves.
class ReplayFiles : public fixture::GameTest {
protected:
    void SetUp() override {
        // The base class prepares the test first. The time limit is a point on the headless clock,
        // hence now() plus a minute.
        fixture::GameTest::SetUp();
        headless::setTimeLimit(headless::now() + 60000);
    }

    // The settings file with the high score, loaded, and the test rules.
    void startWith(int highScore) {
        // The order counts. The settings are read from the file first, then the test rules are put
        // over them. The seed comes last, because the game must make the first draws after it.
        fixture::writeFile(settingsFile(), settingsText(highScore));
        // A failing ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(loadSettings());
        fixture::setTestRules(3);
        seedFoodAhead();
    }

    static std::string settingsText(int highScore) {
        // The complete settings file, used both to start a game and to play the part of another
        // window that saves during it.
        return "highScore = " + std::to_string(highScore) +
               "\ndifficulty = 0\nisMaster = 0\nisWallHacker = 0\nshowSpecial = 0\n";
    }

    // Seeds the generator so that the game's first food lies right of the
    // snake's start: holding D, the snake eats it (10 points) and then dies
    // at the right wall within two seconds.
    static void seedFoodAhead() {
        // Tries the seeds 1, 2, 3 and so on. The food shares the snake's row about once in 99
        // seeds and lies to its right in about half of those, so some 200 tries are typical.
        for (std::uint32_t seed = 1;; ++seed) {
            seedGameRandom(seed);
            // These draws repeat the order and ranges in which the game places the snake and its
            // first food: 1 to 99 for the snake, 1 to 98 for the food. If the game draws
            // differently, the seed found here no longer puts the food ahead.
            const int sx = gameRandom() % 99 + 1, sy = gameRandom() % 99 + 1;
            // The result is not needed, but the draw is: without it the food's column would be
            // read one number too early.
            gameRandom();  // the food's chance
            const int fx = gameRandom() % 98 + 1, fy = gameRandom() % 98 + 1;
            if (fy == sy && fx > sx) {
                // The trial used up five numbers. Seeding again lets the game draw the same five.
                seedGameRandom(seed);
                return;
            }
        }
    }

    int play() {
        // D goes down before the game starts and stays down. Clicks and other keys have to be
        // scheduled before play() is called, since run() returns only when the screen is left.
        headless::setKey(Key::D, true);
        GameInterface game;
        return game.run();
    }

    Replay replayIn(const std::string& name) {
        Replay replay;
        std::string why;
        // On failure the test is marked as failed but goes on with whatever the replay holds by
        // then.
        EXPECT_TRUE(decodeReplay(fixture::readFile(dataFile(name)), replay, why)) << name << ": " << why;
        return replay;
    }

    // The replay in the file verifies, and its score.
    int verifiedScore(const std::string& name) {
        // Captured to keep the outcome line out of the test's log; the text itself is dropped, and
        // the score is read from the file instead.
        testing::internal::CaptureStdout();
        const int code = verifyReplayFile(fixture::slashed(dataFile(name).string()));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 0) << name;
        return replayIn(name).outcome.score;
    }
};

TEST_F(ReplayFiles, ANewRecordLeavesLastAndBestAndALowerScoreOnlyLast) {
    startWith(0);
    // A pause on the way: P, then the pause screen's BACK.
    headless::keyAt(headless::now() + 300, Key::P, true);
    headless::keyAt(headless::now() + 350, Key::P, false);
    fixture::clickButton(headless::now() + 800, BOTTOM);
    // Five seconds leave ample room for a game of at most two seconds and the pause of half a
    // second.
    fixture::clickButton(headless::now() + 5000, PLAY_AGAIN);
    // The second game is left at once: its score 0 is no record.
    fixture::clickButton(headless::now() + 5100, BOTTOM);
    EXPECT_EQ(play(), 0);

    // The second game ended with 0, so best.s3r must still hold the first one while last.s3r has
    // been replaced.
    EXPECT_EQ(verifiedScore("best.s3r"), 10);
    const Replay best = replayIn("best.s3r");
    EXPECT_EQ(best.outcome.end, GameEnd::Death);
    const std::vector<ReplayEvent> events = eventsOf(best);
    std::size_t pause = 0;
    while (pause + 1 < events.size() && events[pause].kind != ReplayEvent::Kind::Pause) ++pause;
    // The loop above stops one event before the end, so the event after the pause can be read once
    // this holds.
    ASSERT_LT(pause + 1, events.size());
    EXPECT_EQ(events[pause + 1].kind, ReplayEvent::Kind::Resume);
    // From the pass after P went down (at most a step's wait late) to the click.
    EXPECT_GE(events[pause + 1].value, 470u);
    // P goes down at 300 and BACK is clicked at 800, so 500 ms is the longest the pause can be.
    // The lower bound allows 30 ms for the pass that notices P late.
    EXPECT_LE(events[pause + 1].value, 500u);
    EXPECT_EQ(verifiedScore("last.s3r"), 0);
    EXPECT_EQ(replayIn("last.s3r").outcome.end, GameEnd::BackToMenu);
    EXPECT_NE(fixture::readFile(settingsFile()).find("highScore = 10"), std::string::npos);
}

TEST_F(ReplayFiles, BestStaysWithTheHighScoreOfTheFile) {
    struct Case {
        std::string name;
        int highScore;      // in the file as this window read it
        int savedMeanwhile;  // by another window during the game; -1 for none
        bool bestWritten;
    };
    // Each of these games scores 10. What counts is the file's high score at the end of the game:
    // 10 does not beat a 20 saved meanwhile but does beat a 7, and an equal score is no record.
    const Case cases[] = {
        {"a record", 9, -1, true},
        {"equal to the record", 10, -1, false},
        {"above this window's record, below another window's", 0, 20, false},
        {"above another window's record too", 5, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not a replay at all, so finding this text afterwards proves that best.s3r was left
        // alone.
        fixture::writeFile(dataFile("best.s3r"), "the earlier record");
        std::error_code ignored;
        // Removed so that the last.s3r read below comes from this case. The error_code overload
        // reports a failure there instead of throwing.
        fs::remove(dataFile("last.s3r"), ignored);
        startWith(c.highScore);
        if (c.savedMeanwhile >= 0) {
            // Saved 10 ms into the game: after startWith() has loaded the old high score and
            // before the game ends.
            headless::at(headless::now() + 10,
                         [&] { fixture::writeFile(settingsFile(), settingsText(c.savedMeanwhile)); });
        }
        fixture::clickButton(headless::now() + 5000, BOTTOM);
        EXPECT_EQ(play(), 0);

        EXPECT_EQ(verifiedScore("last.s3r"), 10);
        const std::string best = fixture::readFile(dataFile("best.s3r"));
        EXPECT_EQ(best == fixture::readFile(dataFile("last.s3r")), c.bestWritten);
        // Together with the line above this leaves two states for best.s3r: the new game's bytes
        // or the earlier text, never a partial file.
        EXPECT_EQ(best == "the earlier record", !c.bestWritten);
    }
}

TEST_F(ReplayFiles, AReplayThatCannotBeSavedCostsOneLineAndNothingElse) {
    startWith(0);
    // Folders in the place of both files make replacing them fail, while the settings file can
    // still be written.
    fs::create_directories(dataFile("last.s3r"));
    fs::create_directories(dataFile("best.s3r"));
    fixture::clickButton(headless::now() + 5000, BOTTOM);
    testing::internal::CaptureStderr();
    EXPECT_EQ(play(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(fixture::readFile(settingsFile()).find("highScore = 10"), std::string::npos);
    EXPECT_EQ(settings.highScore, 10);
    // Two files could not be replaced, which makes one line for each. The high score is kept in
    // spite of them.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("snake3: replay not saved: cannot replace "), std::string::npos) << err;
    EXPECT_NE(err.find("best.s3r"), std::string::npos) << err;
    EXPECT_NE(err.find("last.s3r"), std::string::npos) << err;
}

}  // namespace

namespace {

const Rect BOARD{4, 4, 596, 596};
// The replay's FAST FORWARD and NORMAL SPEED take the same slot, so a click there does something
// else once the replay runs.
const Button WATCH_REPLAY = columnButton(SLOT_2, L"WATCH REPLAY");

// The ticks at which a sound played.
std::vector<std::uint32_t> soundTicks(const std::wstring& sound) {
    std::vector<std::uint32_t> ticks;
    const auto& all = headless::sounds();
    for (const auto& played : all) {
        // Compared through hostPath(), the form in which the played sounds keep their paths. The
        // ticks keep the order of that list, which the tests rely on: index 0 is the game, index 1
        // its replay.
        if (played.path == hostPath(sound)) ticks.push_back(played.tick);
    }
    return ticks;
}

// Adds nothing to ReplayFiles; it gives these tests a suite name of their own.
class WatchReplay : public ReplayFiles {};

// WATCH REPLAY plays the game just ended as it was played (a pause and F
// change how long that takes, Esc ends it at once), ends on the board the
// snake died on, and brings back the game-over screen; nothing is saved.
TEST_F(WatchReplay, PlaysTheGameAgainAndEndsOnItsLastBoard) {
    struct Case {
        std::string name;
        // Called before the game starts, with the tick of the click to come, so it may schedule
        // input but not act at once.
        std::function<void(std::uint32_t)> script;  // from the click on WATCH REPLAY
        // How much longer the replay takes than the game (ms), or -1: it is
        // ended at once, with no sound of its death.
        double factor;
        // Milliseconds added to played * factor. A negative value selects the looser range check
        // instead, and its size is then not compared.
        int extra;
        const wchar_t* panelLine;  // over the panel 300 ms after the click
    };
    // For F at 50 ms, a game of 1000 ms takes 50 + 950 / 4 = 287.5 ms; the estimate 1000 * 0.25 +
    // 50 = 300 lies within the 40 ms allowed.
    const Case cases[] = {
        {"as played", [](std::uint32_t) {}, 1.0, 0, L"REPLAY"},
        {"F: four times as fast", [](std::uint32_t t) { headless::navAt(t + 50, NavPress::Speed); }, 0.25, 50, L"REPLAY 4×"},
        {"FAST FORWARD, then NORMAL SPEED",
         [](std::uint32_t t) {
             fixture::clickButton(t + 50, columnButton(SLOT_2, L"FAST FORWARD"));
             // Between 50 and 205 ms the replay covers about 4 * 155 = 620 ms of the game, which
             // makes it some 465 ms shorter than the game.
             fixture::clickButton(t + 205, columnButton(SLOT_2, L"NORMAL SPEED"));
         },
         1.0, -600, L"REPLAY"},
        {"paused for a second by P",
         [](std::uint32_t t) {
             headless::navAt(t + 100, NavPress::Pause);
             headless::navAt(t + 1100, NavPress::Accept);
         },
         1.0, 1000, L"REPLAY"},
        {"ended by Esc", [](std::uint32_t t) { headless::navAt(t + 100, NavPress::Back); }, -1, 0, L"GAME OVER !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sounds of the case before must not count, since starts and deaths are indexed from 0
        // below. The clock itself goes on from where it was.
        headless::reset(headless::now());
        startWith(0);
        const std::uint32_t start = headless::now();
        std::vector<Color> deathBoard, replayBoard;
        std::string lastBefore, settingsBefore;
        const std::uint32_t click = start + 5000;
        // Just before the click the game is over and nothing has been replayed yet, so this is the
        // true board of death and the files as the game left them.
        headless::at(click - 10, [&] {
            deathBoard = fixture::grab(BOARD);
            lastBefore = fixture::readFile(dataFile("last.s3r"));
            settingsBefore = fixture::readFile(settingsFile());
        });
        fixture::clickButton(click, WATCH_REPLAY);
        c.script(click);
        bool panelLine = false;
        headless::at(click + 300, [&] { panelLine = fixture::shows(c.panelLine, Rect{650, 90, 750, 120}); });
        bool overAgain = false;
        // By now even the paused replay is over: at most two seconds of game and one of pause.
        headless::at(click + 5000, [&] {
            replayBoard = fixture::grab(BOARD);
            overAgain = fixture::shows(L"GAME OVER !", Rect{650, 90, 750, 120}) &&
                        fixture::shows(L"WATCH REPLAY", Rect{WATCH_REPLAY.left, WATCH_REPLAY.top,
                                                             WATCH_REPLAY.left + BUTTON_WIDTH,
                                                             WATCH_REPLAY.top + BUTTON_HEIGHT});
        });
        // Leaves the game-over screen so that run() returns. The scheduled lambdas refer to locals
        // of this pass, which are still alive because play() runs within it.
        fixture::clickButton(click + 5010, BOTTOM);
        EXPECT_EQ(play(), 0);

        const std::vector<std::uint32_t> starts = soundTicks(SOUND_START);
        const std::vector<std::uint32_t> deaths = soundTicks(SOUND_DEAD);
        // The replay plays the start sound as well, so the second one marks its beginning.
        ASSERT_GE(starts.size(), 2u);
        ASSERT_GE(deaths.size(), 1u);
        const int played = static_cast<int>(deaths[0] - starts[0]);
        // A shorter game could be over before the scripted keys and clicks reach its replay.
        ASSERT_GT(played, 200);
        if (c.factor < 0) {
            EXPECT_EQ(deaths.size(), 1u);
        } else {
            ASSERT_EQ(deaths.size(), 2u);
            const int replayed = static_cast<int>(deaths[1] - starts[1]);
            const int expected = static_cast<int>(played * c.factor) + c.extra;
            if (c.extra < 0) {
                // At four times the speed throughout, the replay would take about a quarter of the
                // game plus less than 50 ms. More than a quarter plus 100 shows that the normal
                // speed came back; less than the whole shows that it was ever faster.
                EXPECT_GT(replayed, played * 0.25 + 100);  // faster for a while, then not
                EXPECT_LT(replayed, played);
            } else {
                EXPECT_NEAR(replayed, expected, 40) << "game " << played << " ms";
            }
        }
        // This holds for Esc too: leaving after 100 ms must still show the board of death and not
        // the one where the replay stopped.
        EXPECT_TRUE(replayBoard == deathBoard) << "the replay's last board is the board of death";
        EXPECT_TRUE(panelLine) << "the panel's line";
        EXPECT_TRUE(overAgain) << "the game-over screen is back";
        EXPECT_EQ(fixture::readFile(dataFile("last.s3r")), lastBefore);
        EXPECT_EQ(fixture::readFile(settingsFile()), settingsBefore);
    }
}

// BEST GAME shows on the menu once a record's game is kept, plays it to
// its end and waits for BACK; a replay dropped on the window plays the same
// way, and one that cannot be read costs one line on stderr and nothing else.
TEST_F(WatchReplay, TheMenuPlaysTheBestGameAndDroppedFiles) {
    const Button bestGame = columnButton(SLOT_5, L"BEST GAME");
    // A Button gives its top left corner; shows() needs the whole area, so the common button size
    // is added.
    const Rect bestRect{bestGame.left, bestGame.top, bestGame.left + BUTTON_WIDTH, bestGame.top + BUTTON_HEIGHT};
    auto runMenu = [](std::uint32_t escAt) {
        // Escape is scheduled as a press without a release, so the key is let go after run().
        // Otherwise the next menu would start with it held down.
        headless::keyAt(escAt, Key::Escape, true);
        MainInterface menu;
        EXPECT_EQ(menu.run(), 0);
        headless::setKey(Key::Escape, false);
    };

    // No record's game yet: no BEST GAME, and a click there does nothing.
    bool shownBefore = true;
    // shownBefore starts as true, so the test also fails if this probe never runs.
    headless::at(headless::now() + 100, [&] { shownBefore = fixture::shows(L"BEST GAME", bestRect); });
    fixture::clickButton(headless::now() + 150, bestGame);
    std::size_t starts = headless::sounds().size();
    runMenu(headless::now() + 400);
    EXPECT_FALSE(shownBefore);
    // A replay begins with the start sound, so its absence shows that the click started nothing.
    EXPECT_TRUE(soundTicks(SOUND_START).empty());

    // A record: the game is kept as best.s3r.
    startWith(0);
    fixture::clickButton(headless::now() + 5000, BOTTOM);
    EXPECT_EQ(play(), 0);
    ASSERT_TRUE(fs::exists(dataFile("best.s3r")));
    const std::vector<Color> deathBoard = [&] {
        // The record's last board, as --verify leaves it.
        Replay best = replayIn("best.s3r");
        playReplay(best);
        return fixture::grab(BOARD);
    }();
    // playReplay() has just drawn the expected board. It is wiped so that the comparison below
    // sees what the menu's replay draws.
    clearRect(4, 4, 596, 596);

    std::uint32_t t = headless::now();
    bool shown = false, replayMark = false, backStays = false, menuBack = false;
    std::vector<Color> lastBoard;
    headless::at(t + 100, [&] { shown = fixture::shows(L"BEST GAME", bestRect); });
    fixture::clickButton(t + 150, bestGame);
    headless::at(t + 400, [&] { replayMark = fixture::shows(L"REPLAY", Rect{650, 90, 750, 120}); });
    // The replay is long over by now, so this shows that it stays on its last board until BACK.
    headless::at(t + 4000, [&] {
        lastBoard = fixture::grab(BOARD);
        backStays = fixture::shows(L"BACK", Rect{COLUMN_LEFT, SLOT_BOTTOM, COLUMN_LEFT + BUTTON_WIDTH,
                                                 SLOT_BOTTOM + BUTTON_HEIGHT});
    });
    headless::navAt(t + 4100, NavPress::Back);
    headless::at(t + 4300, [&] { menuBack = fixture::shows(L"BEST GAME", bestRect); });
    // Counted just before the menu runs, because the record already holds the start sound of the
    // game played above. One more means exactly one replay.
    starts = soundTicks(SOUND_START).size();
    runMenu(t + 4500);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(replayMark);
    EXPECT_TRUE(backStays);
    EXPECT_TRUE(lastBoard == deathBoard) << "the record's last board stays";
    EXPECT_TRUE(menuBack);
    EXPECT_EQ(soundTicks(SOUND_START).size(), starts + 1);

    // Files handed over while the menu runs: a good one plays (and waits
    // for any key), a bad one is refused in one line.
    fixture::writeFile(dir_ / "garbled.s3r", "S3R? not really");
    t = headless::now();
    // The bad file comes first, so the good one also shows that the menu goes on after a refusal.
    headless::at(t + 100, [&] { pushOpenedFile(fixture::slashed((dir_ / "garbled.s3r").string())); });
    headless::at(t + 300, [&] { pushOpenedFile(fixture::slashed(dataFile("best.s3r").string())); });
    bool played = false;
    headless::at(t + 4000, [&] { played = fixture::grab(BOARD) == deathBoard; });
    // An ordinary key without a meaning of its own ends the wait. The Escape at 4500 is then left
    // to close the menu.
    headless::keyAt(t + 4100, Key::A, true);
    headless::keyAt(t + 4150, Key::A, false);
    starts = soundTicks(SOUND_START).size();
    testing::internal::CaptureStderr();
    runMenu(t + 4500);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(played);
    // One start for two files: the refused one never began to play.
    EXPECT_EQ(soundTicks(SOUND_START).size(), starts + 1);
    EXPECT_NE(err.find("garbled.s3r"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// A share link's text holds the file in base64url; anything else in it is
// refused in one line.
TEST_F(WatchReplay, ShareLinksReadAsTheirFiles) {
    startWith(0);
    fixture::clickButton(headless::now() + 5000, BOTTOM);
    EXPECT_EQ(play(), 0);
    const std::string bytes = fixture::readFile(dataFile("last.s3r"));
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    // Three bytes make 24 bits, written as four digits of 6 bits, highest first. The file's first
    // bytes "S3R" are 0x533352, which splits into 20, 51, 13 and 18: "UzNS".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Through unsigned char, as a byte from 0x80 up could be negative as a char and would set
        // the higher bits of n.
        std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        // A last group of one byte needs two digits and one of two bytes needs three: 1 * 4 / 3 +
        // 1 = 2 and 2 * 4 / 3 + 1 = 3. With three or more bytes left the formula gives at least 5,
        // and the minimum makes that 4.
        const std::size_t digits = std::min<std::size_t>(4, (bytes.size() - i) * 4 / 3 + 1);
        for (std::size_t d = 0; d < digits; ++d) text += DIGITS[(n >> (18 - 6 * d)) & 63];
    }
    const std::string link = "https://example.org/snake3/index.html#replay=" + text;
    struct Case {
        std::string name, pathOrLink;
        bool ok;
        std::string why;
    };
    // Padding fills the text up to a multiple of four; the outer % 4 turns a padding of 4 into
    // none. The "+" belongs to ordinary base64, not to base64url. Cutting 8 digits takes off 6
    // whole bytes, so the digits still decode and it is the replay in them that is cut short. A
    // plain path is named in its reason, while a link is just called a replay link.
    const Case cases[] = {
        {"the link", link, true, ""},
        {"the link padded", link + std::string((4 - text.size() % 4) % 4, '='), true, ""},
        {"the file itself", fixture::slashed(dataFile("last.s3r").string()), true, ""},
        {"a character outside base64url", link.substr(0, link.size() - 1) + "+", false, "replay link"},
        {"a link cut short", link.substr(0, link.size() - 8), false, "replay link"},
        {"an empty link", "index.html#replay=", false, "replay link"},
        {"a link too long", "#replay=" + std::string(MAX_REPLAY_LINK + 1, 'A'), false, "replay link"},
        {"no such file", "nowhere.s3r", false, "nowhere.s3r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replay replay;
        std::string why;
        EXPECT_EQ(readReplay(c.pathOrLink, replay, why), c.ok) << why;
        if (c.ok) {
            // Encoding the result again must give the file byte for byte, so nothing was lost on
            // the way through the link.
            EXPECT_EQ(encodeReplay(replay), bytes);
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_EQ(why.find('\n'), std::string::npos);
        }
    }
}

}  // namespace
