// Whole games on the headless clock: steering, eating, pausing, dying, high scores, leaving.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/sounds.h"
#include "app/trace.h"
#include "fixture.h"
#include "game/board.h"
#include "game/food.h"
#include "game/game_interface.h"
#include "game/random.h"
#include "platform/files.h"

namespace {

using fixture::win;

constexpr Rect SCORE_SLOT{720, 10, 760, 40};
constexpr Rect HIGH_SCORE_SLOT{720, 45, 760, 75};
constexpr Rect TIME_LEFT_SLOT{650, 200, 750, 225};
constexpr Rect GAME_OVER_LINE{650, 90, 750, 120};

const Button PAUSE = columnButton(SLOT_1, L"PAUSE");
const Button PLAY_AGAIN = columnButton(SLOT_1, L"PLAY AGAIN");
const Button BOTTOM = columnButton(SLOT_BOTTOM, L"BACK TO MENU");  // also the pause's BACK

// The settings file as the player left it; a rewrite would change its line ends.
std::string settingsText(int highScore) {
    return "highScore = " + std::to_string(highScore) +
           "\r\ndifficulty = 0\r\nisMaster = 0\r\nisWallHacker = 0\r\nshowSpecial = 0\r\n";
}


// The rectangle's pixels with nothing but the text drawn into it.
std::vector<Color> rendered(const Rect& r, const std::wstring& text, int format = TEXT_CENTER) {
    clearRect(r.left, r.top, r.right, r.bottom);
    drawTextInRect(text, r, format);
    return fixture::grab(r);
}

bool allBlack(const Rect& r) {
    const auto pixels = fixture::grab(r);
    return std::all_of(pixels.begin(), pixels.end(), [](Color c) { return c == COLOR_BLACK; });
}

Color cellColour(Cell c) {
    return headless::canvasPixel(win(6 * c.x), win(6 * c.y));
}

Color pixelAt(int x, int y) {
    return headless::canvasPixel(win(x), win(y));
}

std::vector<Cell> cellsHolding(std::uint32_t code) {
    std::vector<Cell> cells;
    for (int x = 1; x <= 99; ++x) {
        for (int y = 1; y <= 99; ++y) {
            if (board[x][y] == code) {
                cells.push_back({x, y});
            }
        }
    }
    return cells;
}

void removeFoods() {
    for (int x = 1; x <= 99; ++x) {
        for (int y = 1; y <= 99; ++y) {
            if (isFoodCode(board[x][y])) {
                board[x][y] = CELL_EMPTY;
                fillCell(x, y, COLOR_BLACK);
            }
        }
    }
}

int soundCount(const std::wstring& sound) {
    const std::string path = hostPath(sound);
    return static_cast<int>(std::count_if(headless::sounds().begin(), headless::sounds().end(),
                                          [&](const headless::SoundEvent& e) { return e.path == path; }));
}

class GameFlowTest : public fixture::GameTest {
protected:
    GameFlowTest() { loadData_ = false; }

    void SetUp() override {
        fixture::GameTest::SetUp();
        headless::setTimeLimit(headless::now() + 20000);
        fixture::setTestRules(3);
        fixture::writeFile(settingsFile(), settingsText(0));
        seedStart();
    }

    // Seeds the generator so that the next game's snake starts 19 to 39
    // cells left of the right wall, and at least 10 cells from the top and
    // bottom walls: running right, it reaches the wall within a second.
    // Also starts the board afresh.
    void seedStart() {
        static unsigned seed = 0;
        for (;;) {
            seedGameRandom(++seed);
            start.x = gameRandom() % 99 + 1;
            start.y = gameRandom() % 99 + 1;
            if (start.x >= 60 && start.x <= 80 && start.y >= 10 && start.y <= 90) {
                seedGameRandom(seed);
                resetBoard();
                return;
            }
        }
    }

    // Before the first step: only our food, right of the head, and D held.
    void foodAheadAndRunRight(std::uint32_t tick, std::uint32_t kind = CELL_NORMAL_FOOD) {
        headless::at(tick, [this, kind] {
            removeFoods();
            board[start.x + 1][start.y] = kind;
            headless::setKey(Key::D, true);
        });
    }

    // For the next case of a test: no script, sounds or mouse message left,
    // a black window; the clock runs on. Returns the clock.
    std::uint32_t freshRun() {
        headless::reset(headless::now());
        headless::setTimeLimit(headless::now() + 20000);
        lastMouseMessage = MouseMessage{};
        EXPECT_TRUE(openWindow(WINDOW_WIDTH, WINDOW_HEIGHT, 0));
        setOrigin(10, 10);
        return headless::now();
    }

    int play() {
        GameInterface game;
        return game.run();
    }

    Cell start{};
};

TEST_F(GameFlowTest, StartSteerEatAndThePanelFollows) {
    struct Case {
        std::string name;
        std::uint32_t eaten;
        bool showSpecial;
        std::wstring score;
        std::wstring timeLeft;
        std::size_t normalFoods;   // on the board afterwards
        std::size_t specialFoods;  // of each special kind
        std::wstring sound;
    };
    // Every chance is 1: each food that is tried is placed.
    const std::vector<Case> cases = {
        {"normal food, special foods off", CELL_NORMAL_FOOD, false, L"10", L"NONE", 1, 0, SOUND_NORMAL_FOOD},
        {"normal food, special foods on", CELL_NORMAL_FOOD, true, L"10", L"NONE", 1, 1, SOUND_NORMAL_FOOD},
        {"speeding food brings no new food", CELL_SPEEDING_FOOD, true, L"7", L"5000 ms", 0, 0, SOUND_SPECIAL_FOOD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.showSpecial = c.showSpecial;
        const std::uint32_t t0 = freshRun();
        seedStart();
        foodAheadAndRunRight(t0 + 1, c.eaten);

        std::vector<Color> score, timeLeft;
        std::map<std::uint32_t, std::vector<Cell>> foods;
        std::map<std::uint32_t, Color> colours;
        int eatSounds = 0;
        headless::at(t0 + 35, [&] {  // the first step came at 28 ms, the next is due at 48
            score = fixture::grab(SCORE_SLOT);
            timeLeft = fixture::grab(TIME_LEFT_SLOT);
            for (std::uint32_t kind = CELL_NORMAL_FOOD; kind <= CELL_INVISIBLE_FOOD; ++kind) {
                foods[kind] = cellsHolding(kind);
                if (!foods[kind].empty()) {
                    colours[kind] = cellColour(foods[kind][0]);
                }
            }
            eatSounds = soundCount(c.sound);
            headless::setKey(Key::D, false);
        });
        fixture::clickButton(t0 + 40, BOTTOM);

        EXPECT_EQ(play(), 0);
        EXPECT_EQ(eatSounds, 1);
        EXPECT_TRUE(score == rendered(SCORE_SLOT, c.score));
        EXPECT_TRUE(timeLeft == rendered(TIME_LEFT_SLOT, c.timeLeft));
        EXPECT_EQ(foods[CELL_NORMAL_FOOD].size(), c.normalFoods);
        for (std::uint32_t kind = CELL_INVINCIBLE_FOOD; kind <= CELL_INVISIBLE_FOOD; ++kind) {
            EXPECT_EQ(foods[kind].size(), c.specialFoods) << "kind " << kind;
        }
        for (const auto& [kind, colour] : colours) {
            EXPECT_EQ(colour, foodColor(static_cast<int>(kind))) << "kind " << kind;
        }
    }
}

TEST_F(GameFlowTest, KeysSteerAndFourDirectionModeIgnoresDiagonals) {
    struct Case {
        std::string name;
        bool master;
        std::vector<Key> keys;  // held one after the other
        int dx, dy;             // the way the snake went; 0, 0: it never left its cell
    };
    const std::vector<Case> cases = {
        {"W goes up", false, {Key::W}, 0, -1},
        {"A goes left", false, {Key::A}, -1, 0},
        {"S goes down", false, {Key::S}, 0, 1},
        {"X goes down", false, {Key::X}, 0, 1},
        {"D goes right", false, {Key::D}, 1, 0},
        {"Q ignored", false, {Key::Q}, 0, 0},
        {"E ignored", false, {Key::E}, 0, 0},
        {"Z ignored", false, {Key::Z}, 0, 0},
        {"C ignored", false, {Key::C}, 0, 0},
        {"Esc ignored", false, {Key::Escape}, 0, 0},
        {"E while running right", false, {Key::D, Key::E}, 1, 0},
        {"Z while running up", false, {Key::W, Key::Z}, 0, -1},
        {"Esc while running left", false, {Key::A, Key::Escape}, -1, 0},
        {"master: E goes up-right", true, {Key::E}, 1, -1},
        {"master: C goes down-right", true, {Key::C}, 1, 1},
        {"master: Z goes down-left", true, {Key::Z}, -1, 1},
        {"master: Q goes up-left", true, {Key::Q}, -1, -1},
        {"master: W goes up", true, {Key::W}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.isMaster = c.master;
        const std::uint32_t t0 = freshRun();
        seedStart();
        headless::at(t0 + 1, [&] {
            removeFoods();
            headless::setKey(c.keys[0], true);
        });
        if (c.keys.size() > 1) {
            headless::at(t0 + 60, [&] {
                headless::setKey(c.keys[0], false);
                headless::setKey(c.keys[1], true);
            });
        }
        std::vector<Cell> body;
        bool alive = false;
        headless::at(t0 + 150, [&] {
            body = cellsHolding(CELL_SNAKE);
            alive = allBlack(GAME_OVER_LINE);
            for (Key k : c.keys) {
                headless::setKey(k, false);
            }
        });
        fixture::clickButton(t0 + 160, BOTTOM);

        EXPECT_EQ(play(), 0);
        EXPECT_TRUE(alive);
        ASSERT_FALSE(body.empty());
        bool moved = false;
        for (const Cell& cell : body) {
            const int ox = cell.x - start.x;
            const int oy = cell.y - start.y;
            // Every cell lies on the ray from the start cell in the expected direction.
            const int k = c.dx != 0 ? ox * c.dx : oy * c.dy;
            EXPECT_TRUE(k >= 0 && ox == k * c.dx && oy == k * c.dy)
                << "cell " << cell.x << "," << cell.y << " from " << start.x << "," << start.y;
            moved = moved || k > 0;
        }
        EXPECT_EQ(moved, c.dx != 0 || c.dy != 0);
    }
}

// The head's path through a game, one cell a step, read off the board at
// each step (before the snake moves) and at the end: the snake cell that is
// new since the last look is where the head went.
struct HeadPath {
    static inline std::vector<Cell> seen;  // snake cells at the last look
    static inline std::vector<Cell> heads;

    static void look() {
        const std::vector<Cell> now = cellsHolding(CELL_SNAKE);
        for (const Cell& c : now) {
            const bool isNew = std::none_of(seen.begin(), seen.end(), [&](const Cell& o) { return o.x == c.x && o.y == c.y; });
            if (isNew) heads.push_back(c);
        }
        seen = now;
    }
    static void onTrace(TraceEvent event) {
        if (event == TraceEvent::SnakeStep) look();
    }

    // Follows the head from tick on, with no food on the board, until a
    // last look at end.
    static void follow(std::uint32_t tick, std::uint32_t end) {
        seen.clear();
        heads.clear();
        headless::at(tick, [] {
            removeFoods();
            seen = cellsHolding(CELL_SNAKE);
        });
        headless::at(end, [] { look(); });
    }

    // The moves as runs: direction (dx, dy) and how many steps in a row.
    struct Run {
        int dx, dy, steps;
        bool operator==(const Run& o) const { return dx == o.dx && dy == o.dy && steps == o.steps; }
    };
    static std::vector<Run> runs(Cell start) {
        std::vector<Run> out;
        Cell from = start;
        for (const Cell& c : heads) {
            const int dx = c.x - from.x, dy = c.y - from.y;
            if (!out.empty() && out.back().dx == dx && out.back().dy == dy) {
                ++out.back().steps;
            } else {
                out.push_back({dx, dy, 1});
            }
            from = c;
        }
        return out;
    }
};

std::string describe(const std::vector<HeadPath::Run>& runs) {
    std::string text;
    for (const auto& r : runs) {
        text += "(" + std::to_string(r.dx) + "," + std::to_string(r.dy) + ")x" + std::to_string(r.steps) + " ";
    }
    return text;
}

// The head went from start in runs like want: the same directions, each
// run as long as wanted (exact) or at least as long; the last run always
// at least as long.
void expectRuns(Cell start, const std::vector<HeadPath::Run>& want, bool exact) {
    const auto runs = HeadPath::runs(start);
    ASSERT_EQ(runs.size(), want.size()) << describe(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].dx, want[i].dx) << describe(runs);
        EXPECT_EQ(runs[i].dy, want[i].dy) << describe(runs);
        if (exact && i + 1 < runs.size()) {
            EXPECT_EQ(runs[i].steps, want[i].steps) << describe(runs);
        } else {
            EXPECT_GE(runs[i].steps, want[i].steps) << describe(runs);
        }
    }
}

// Presses in play: each counts, in order, the newest wins over keys still
// held, and up to two turns wait for steps of their own. Steps come every
// 20 ms straight and 28 ms diagonally; the first comes at 28 ms.
TEST_F(GameFlowTest, EveryPressTurnsAtAStepOfItsOwn) {
    struct KeyEvent {
        std::uint32_t at;  // ms after the game started
        Key key;
        bool down;
    };
    struct Case {
        std::string name;
        bool master;
        std::vector<KeyEvent> keys;
        // The runs of moves expected, all but the last run's length, which
        // only has to be at least that.
        std::vector<HeadPath::Run> runs;
    };
    const std::vector<Case> cases = {
        // U-turns: two presses 10 ms apart between the steps at 68 and 88 ms.
        {"up, then A and S: one step left, then down", false,
         {{1, Key::W, true}, {5, Key::W, false}, {72, Key::A, true}, {74, Key::A, false}, {82, Key::S, true}, {84, Key::S, false}},
         {{0, -1, 3}, {-1, 0, 1}, {0, 1, 2}}},
        {"down, then D and W: one step right, then up", false,
         {{1, Key::S, true}, {5, Key::S, false}, {72, Key::D, true}, {74, Key::D, false}, {82, Key::W, true}, {84, Key::W, false}},
         {{0, 1, 3}, {1, 0, 1}, {0, -1, 2}}},
        {"left, then W and D: one step up, then right", false,
         {{1, Key::A, true}, {5, Key::A, false}, {72, Key::W, true}, {74, Key::W, false}, {82, Key::D, true}, {84, Key::D, false}},
         {{-1, 0, 3}, {0, -1, 1}, {1, 0, 2}}},
        {"right, then S and A: one step down, then left", false,
         {{1, Key::D, true}, {5, Key::D, false}, {72, Key::S, true}, {74, Key::S, false}, {82, Key::A, true}, {84, Key::A, false}},
         {{1, 0, 3}, {0, 1, 1}, {-1, 0, 2}}},
        // Diagonal steps at 28, 56, 84, 112: presses between 56 and 84.
        {"master: up-right, then C and Z", true,
         {{1, Key::E, true}, {5, Key::E, false}, {60, Key::C, true}, {62, Key::C, false}, {70, Key::Z, true}, {72, Key::Z, false}},
         {{1, -1, 2}, {1, 1, 1}, {-1, 1, 2}}},
        {"master: keypad 7 then the arrows' opposite", true,
         {{1, Key::Q, true}, {5, Key::Q, false}, {60, Key::W, true}, {62, Key::W, false}, {70, Key::D, true}, {72, Key::D, false}},
         {{-1, -1, 2}, {0, -1, 1}, {1, 0, 2}}},
        // A roll: A pressed while S is still held turns, and letting go of
        // either key keeps the direction.
        {"a roll from S to A", false,
         {{1, Key::S, true}, {60, Key::A, true}, {180, Key::A, false}, {200, Key::S, false}},
         {{0, 1, 2}, {-1, 0, 4}}},
        {"a key pressed while another is held, in four directions: W held, then D", false,
         {{1, Key::W, true}, {60, Key::D, true}},
         {{0, -1, 2}, {1, 0, 4}}},
        // A tap that goes down and up within one pass still counts.
        {"a tap inside one pass starts the snake", false, {{1, Key::W, true}, {1, Key::W, false}}, {{0, -1, 4}}},
        {"a tap inside one pass turns it", false,
         {{1, Key::D, true}, {5, Key::D, false}, {70, Key::S, true}, {70, Key::S, false}},
         {{1, 0, 3}, {0, 1, 3}}},
        // Three turns within one step: the third replaces the second.
        {"up, then A, S, W: left, then up", false,
         {{1, Key::W, true}, {5, Key::W, false}, {70, Key::A, true}, {71, Key::A, false}, {73, Key::S, true},
          {74, Key::S, false}, {76, Key::W, true}, {77, Key::W, false}},
         {{0, -1, 3}, {-1, 0, 1}, {0, -1, 2}}},
        // A reversal and a repeat are dropped, and the turn after them is
        // taken at the very next step.
        {"right, then A (reversal) and W", false,
         {{1, Key::D, true}, {5, Key::D, false}, {72, Key::A, true}, {73, Key::A, false}, {75, Key::W, true}, {76, Key::W, false}},
         {{1, 0, 3}, {0, -1, 3}}},
        {"right, then D (repeat) and W", false,
         {{1, Key::D, true}, {5, Key::D, false}, {72, Key::D, true}, {73, Key::D, false}, {75, Key::W, true}, {76, Key::W, false}},
         {{1, 0, 3}, {0, -1, 3}}},
        {"four directions: a diagonal between two turns is no turn", false,
         {{1, Key::D, true}, {5, Key::D, false}, {72, Key::E, true}, {73, Key::E, false}, {75, Key::W, true}, {76, Key::W, false}},
         {{1, 0, 3}, {0, -1, 3}}},
    };
    setTraceRecorder(HeadPath::onTrace);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.isMaster = c.master;
        const std::uint32_t t0 = freshRun();
        seedStart();
        HeadPath::follow(t0 + 1, t0 + 149);
        for (const KeyEvent& k : c.keys) {
            headless::keyAt(t0 + k.at, k.key, k.down);
        }
        headless::at(t0 + 150, [&] {
            for (const KeyEvent& k : c.keys) headless::setKey(k.key, false);
        });
        fixture::clickButton(t0 + 150, BOTTOM);

        EXPECT_EQ(play(), 0);
        expectRuns(start, c.runs, true);
    }
    setTraceRecorder(nullptr);
}

// Across a pause: a key pressed and let go while paused does nothing, and
// one held through the resume counts as a press then.
TEST_F(GameFlowTest, OnlyAKeyHeldThroughTheResumeTurns) {
    struct Case {
        std::string name;
        bool holdThrough;  // S still down when BACK resumes
        std::vector<HeadPath::Run> runs;
    };
    const std::vector<Case> cases = {
        {"A tapped and S held during the pause: down after it", true, {{1, 0, 2}, {0, 1, 2}}},
        {"A and S tapped during the pause: right on", false, {{1, 0, 4}}},
    };
    setTraceRecorder(HeadPath::onTrace);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t t0 = freshRun();
        seedStart();
        HeadPath::follow(t0 + 1, t0 + 149);
        headless::keyAt(t0 + 1, Key::D, true);
        headless::keyAt(t0 + 5, Key::D, false);
        headless::keyAt(t0 + 50, Key::P, true);  // paused after the steps at 28 and 48
        headless::keyAt(t0 + 55, Key::P, false);
        headless::keyAt(t0 + 60, Key::A, true);
        headless::keyAt(t0 + 62, Key::A, false);
        headless::keyAt(t0 + 65, Key::S, true);
        if (!c.holdThrough) headless::keyAt(t0 + 67, Key::S, false);
        fixture::clickButton(t0 + 100, BOTTOM);  // BACK resumes
        headless::keyAt(t0 + 150, Key::S, false);
        fixture::clickButton(t0 + 150, BOTTOM);  // BACK TO MENU

        EXPECT_EQ(play(), 0);
        expectRuns(start, c.runs, false);
    }
    setTraceRecorder(nullptr);
}

TEST_F(GameFlowTest, HoldingPReopensThePauseUntilReleased) {
    headless::keyAt(1001, Key::D, true);  // asks for right, then lets go
    headless::keyAt(1003, Key::D, false);
    headless::keyAt(1005, Key::P, true);

    struct Seen {
        bool legend = false;
        bool pauseButton = false;
        int headX = 0;
    };
    auto look = [this](Seen& seen) {
        return [this, &seen] {
            seen.legend = pixelAt(655, 140) == COLOR_LIGHT_RED;
            seen.pauseButton = pixelAt(PAUSE.left, PAUSE.top + 17) != COLOR_BLACK;
            for (const Cell& c : cellsHolding(CELL_SNAKE)) {
                if (c.y == start.y) {
                    seen.headX = std::max(seen.headX, c.x);
                }
            }
        };
    };
    Seen firstPause, secondPause, laterInSecondPause, resumed;
    headless::at(1050, look(firstPause));
    fixture::clickButton(1060, BOTTOM);  // BACK, with P still down
    headless::at(1070, look(secondPause));
    headless::at(1100, look(laterInSecondPause));
    headless::keyAt(1110, Key::P, false);
    fixture::clickButton(1120, BOTTOM);
    headless::at(1150, look(resumed));
    fixture::clickButton(1160, BOTTOM);  // BACK TO MENU

    EXPECT_EQ(play(), 0);
    EXPECT_TRUE(firstPause.legend);
    EXPECT_FALSE(firstPause.pauseButton);
    EXPECT_EQ(firstPause.headX, start.x);
    EXPECT_TRUE(secondPause.legend) << "P still held: paused again";
    EXPECT_FALSE(secondPause.pauseButton);
    // The one pass between the pauses took the step that had come due.
    EXPECT_EQ(secondPause.headX, start.x + 1);
    EXPECT_EQ(laterInSecondPause.headX, start.x + 1) << "no step while paused";
    EXPECT_FALSE(resumed.legend);
    EXPECT_TRUE(resumed.pauseButton);
    EXPECT_GT(resumed.headX, start.x) << "moving again after the pause";
}

TEST_F(GameFlowTest, LosingFocusPausesOnlyDuringPlay) {
    auto paused = [] { return pixelAt(655, 140) == COLOR_LIGHT_RED; };  // the panel's legend
    auto headX = [this] {
        int x = 0;
        for (const Cell& c : cellsHolding(CELL_SNAKE)) {
            if (c.y == start.y) x = std::max(x, c.x);
        }
        return x;
    };

    // In play: paused at once, as with P; the snake stays until BACK.
    {
        const std::uint32_t t0 = freshRun();
        seedStart();
        headless::at(t0 + 1, [] { removeFoods(); });
        headless::keyAt(t0 + 1, Key::D, true);
        headless::keyAt(t0 + 3, Key::D, false);
        bool pausedAfterLoss = false, stillPaused = false, resumed = false;
        int headAtLoss = 0, headLater = 0, headResumed = 0;
        headless::focusLostAt(t0 + 30);
        headless::at(t0 + 32, [&] {
            pausedAfterLoss = paused();
            headAtLoss = headX();
        });
        headless::at(t0 + 150, [&] {
            stillPaused = paused();
            headLater = headX();
        });
        fixture::clickButton(t0 + 160, BOTTOM);  // the pause's BACK
        headless::at(t0 + 200, [&] {
            resumed = !paused();
            headResumed = headX();
        });
        fixture::clickButton(t0 + 210, BOTTOM);  // BACK TO MENU
        EXPECT_EQ(play(), 0);
        EXPECT_TRUE(pausedAfterLoss);
        EXPECT_TRUE(stillPaused);
        EXPECT_EQ(headLater, headAtLoss) << "no step while paused";
        EXPECT_TRUE(resumed) << "BACK returns to the game";
        EXPECT_GT(headResumed, headAtLoss);
    }

    // Elsewhere: a loss on the menu (before the game), while paused or on
    // the game-over screen is forgotten; play goes on when the player
    // returns to it.
    for (const char* where : {"menu", "pause", "game over"}) {
        SCOPED_TRACE(where);
        const std::uint32_t t0 = freshRun();
        seedStart();
        const std::string place = where;
        if (place == "menu") {
            headless::focusLostAt(t0);
            headless::advance(0);
        } else if (place == "pause") {
            headless::keyAt(t0 + 10, Key::P, true);
            headless::keyAt(t0 + 12, Key::P, false);
            headless::focusLostAt(t0 + 50);
            fixture::clickButton(t0 + 100, BOTTOM);  // BACK
        } else {
            headless::at(t0 + 1, [] { removeFoods(); });
            headless::keyAt(t0 + 1, Key::D, true);
            headless::at(t0 + 1000, [] { headless::setKey(Key::D, false); });  // long dead at the wall
            headless::focusLostAt(t0 + 1010);
            fixture::clickButton(t0 + 1050, PLAY_AGAIN);
        }
        const std::uint32_t back = place == "menu" ? t0 : place == "pause" ? t0 + 100 : t0 + 1050;
        bool pausedAgain = true;
        headless::at(back + 40, [&] { pausedAgain = paused(); });
        fixture::clickButton(back + 50, BOTTOM);  // BACK TO MENU, the game's own
        int result = -1;
        EXPECT_NO_THROW(result = play()) << "a stale focus loss paused the game again";
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(pausedAgain);
        EXPECT_EQ(soundCount(SOUND_CLICK), place == "menu" ? 1 : 2) << "the game's BACK TO MENU ended it";
    }
}

// The screen saver is kept away while a game runs, and only then: not while
// it is paused, not while the window is minimised, not after it.
TEST_F(GameFlowTest, TheScreenSaverIsKeptAwayDuringActivePlayOnly) {
    const std::uint32_t t0 = freshRun();
    seedStart();
    EXPECT_FALSE(headless::screenSaverBlocked()) << "before the game";
    headless::at(t0 + 1, [] { removeFoods(); });
    struct Look {
        std::uint32_t tick;
        const char* when;
        bool blocked;
        bool seen = false;
        bool was = false;
    } looks[] = {
        {t0 + 5, "in play", true},
        {t0 + 40, "paused with P", false},
        {t0 + 140, "after the pause's BACK", true},
        {t0 + 160, "minimised in play", false},
        {t0 + 180, "shown again", true},
    };
    headless::keyAt(t0 + 10, Key::P, true);
    headless::keyAt(t0 + 12, Key::P, false);
    fixture::clickButton(t0 + 100, BOTTOM);  // the pause's BACK
    headless::shownAt(t0 + 150, false);
    headless::shownAt(t0 + 170, true);
    for (Look& look : looks) {
        headless::at(look.tick, [&look] {
            look.seen = true;
            look.was = headless::screenSaverBlocked();
        });
    }
    fixture::clickButton(t0 + 200, BOTTOM);  // BACK TO MENU
    EXPECT_EQ(play(), 0);
    for (const Look& look : looks) {
        ASSERT_TRUE(look.seen) << look.when;
        EXPECT_EQ(look.was, look.blocked) << look.when;
    }
    EXPECT_FALSE(headless::screenSaverBlocked()) << "back on the menu";
}

// The PAUSE button pauses like the P key; the panel shows the legend
// meanwhile, and the score and high score again after the pause and after a
// game over.
TEST_F(GameFlowTest, PauseButtonAndThePanelAfterPauseAndGameOver) {
    settings.highScore = 120;
    settings.normal.chance = 0;  // only the food laid by hand; it scores 10
    foodAheadAndRunRight(1001);

    struct Seen {
        bool legend = false;
        bool pauseButton = false;
        bool timeLeftLabel = false;  // where the legend's lower rows were
        std::vector<Color> score, high, timeLeft;
        int headX = 0;
    };
    auto look = [this](Seen& seen) {
        return [this, &seen] {
            seen.legend = pixelAt(655, 140) == COLOR_LIGHT_RED;
            seen.pauseButton = fixture::shows(L"PAUSE", Rect{PAUSE.left, PAUSE.top, 774, PAUSE.top + 35});
            seen.timeLeftLabel = fixture::shows(L"Time Left:", Rect{650, 175, 750, 200});
            seen.score = fixture::grab(SCORE_SLOT);
            seen.high = fixture::grab(HIGH_SCORE_SLOT);
            seen.timeLeft = fixture::grab(TIME_LEFT_SLOT);
            for (const Cell& c : cellsHolding(CELL_SNAKE)) seen.headX = std::max(seen.headX, c.x);
        };
    };
    Seen paused, laterPaused, resumed, afterOver;
    fixture::clickButton(1040, PAUSE);  // the food was eaten at 1028
    headless::at(1060, look(paused));
    headless::at(1200, look(laterPaused));
    fixture::clickButton(1210, BOTTOM);  // the pause's BACK
    headless::at(1260, look(resumed));
    headless::at(2000, [] { headless::setKey(Key::D, false); });  // dead at the wall by now
    fixture::clickButton(2010, PLAY_AGAIN);
    headless::at(2050, look(afterOver));
    fixture::clickButton(2060, BOTTOM);

    EXPECT_EQ(play(), 0);
    EXPECT_TRUE(paused.legend);
    EXPECT_FALSE(paused.pauseButton);
    EXPECT_EQ(laterPaused.headX, paused.headX) << "no step while paused";
    EXPECT_FALSE(resumed.legend);
    EXPECT_TRUE(resumed.pauseButton);
    EXPECT_TRUE(resumed.timeLeftLabel);
    EXPECT_GT(resumed.headX, paused.headX) << "moving again";
    EXPECT_TRUE(resumed.score == rendered(SCORE_SLOT, L"10"));
    EXPECT_TRUE(resumed.high == rendered(HIGH_SCORE_SLOT, L"120"));
    EXPECT_TRUE(resumed.timeLeft == rendered(TIME_LEFT_SLOT, L"NONE"));
    EXPECT_FALSE(afterOver.legend);
    EXPECT_TRUE(afterOver.timeLeftLabel);
    EXPECT_TRUE(afterOver.score == rendered(SCORE_SLOT, L"0")) << "a new game";
    EXPECT_TRUE(afterOver.high == rendered(HIGH_SCORE_SLOT, L"120"));
    EXPECT_TRUE(afterOver.timeLeft == rendered(TIME_LEFT_SLOT, L"NONE"));
    EXPECT_EQ(soundCount(SOUND_DEAD), 1);
}

TEST_F(GameFlowTest, DeathAtTheWallThenPlayAgain) {
    headless::at(1001, [] {
        removeFoods();
        headless::setKey(Key::D, true);
    });

    std::vector<Color> overLine, scoreAfter;
    Color deadHead = 0, oldHeadAfter = 0;
    int deadSounds = 0, startSoundsAfter = 0;
    std::vector<Cell> snakeAfter, foodsAfter;
    bool overLineClearedAfter = false;
    headless::at(2000, [&] {  // the wall was reached by 1850 at the latest
        overLine = fixture::grab(GAME_OVER_LINE);
        deadHead = cellColour({99, start.y});
        deadSounds = soundCount(SOUND_DEAD);
        headless::setKey(Key::D, false);
    });
    fixture::clickButton(2010, PLAY_AGAIN);
    headless::at(2050, [&] {
        snakeAfter = cellsHolding(CELL_SNAKE);
        foodsAfter = cellsHolding(CELL_NORMAL_FOOD);
        oldHeadAfter = cellColour({99, start.y});
        startSoundsAfter = soundCount(SOUND_START);
        scoreAfter = fixture::grab(SCORE_SLOT);
        overLineClearedAfter = allBlack(GAME_OVER_LINE);
    });
    fixture::clickButton(2060, BOTTOM);

    EXPECT_EQ(play(), 0);
    EXPECT_EQ(deadHead, COLOR_LIGHT_GREY);
    EXPECT_EQ(deadSounds, 1);
    EXPECT_TRUE(overLine == rendered(GAME_OVER_LINE, L"GAME OVER !"));
    ASSERT_EQ(snakeAfter.size(), 1u) << "a fresh snake, coiled on one cell";
    if (snakeAfter[0].x != 99 || snakeAfter[0].y != start.y) {
        EXPECT_EQ(oldHeadAfter, COLOR_BLACK) << "the old snake is gone";
    }
    EXPECT_EQ(foodsAfter.size(), 1u);
    EXPECT_EQ(startSoundsAfter, 2);
    EXPECT_TRUE(overLineClearedAfter);
    EXPECT_TRUE(scoreAfter == rendered(SCORE_SLOT, L"0"));
}

// The record is on disk as soon as the game ends, while the game-over
// screen still shows the old high score; the panel shows the new one once
// the player leaves that screen. Another window may have saved since this
// one read the file: its higher score and its options stay.
TEST_F(GameFlowTest, ARecordIsSavedAtOnceAndShownAfterTheChoice) {
    const std::string otherWindows =
        "highScore = 50\ndifficulty = 3\nisMaster = 1\nisWallHacker = 1\nshowSpecial = 1\n";
    struct Case {
        const char* name;
        int highBefore;     // in this window
        std::string file;   // on disk when the game ends
        std::string saved;  // on disk after it, already during the game-over screen
        int highAfter;      // shown after the choice
    };
    const Case cases[] = {
        {"first record", 0, settingsText(0),
         "highScore = 10\ndifficulty = 0\nisMaster = 0\nisWallHacker = 0\nshowSpecial = 0\n", 10},
        {"beaten by one", 9, settingsText(9),
         "highScore = 10\ndifficulty = 0\nisMaster = 0\nisWallHacker = 0\nshowSpecial = 0\n", 10},
        {"equal is not a record", 10, settingsText(10), settingsText(10), 10},
        {"below", 11, settingsText(11), settingsText(11), 11},
        {"another window's higher record and options stay", 0, otherWindows, otherWindows, 50},
        {"another window's options stay", 0,
         "highScore = 5\ndifficulty = 2\nisMaster = 1\nisWallHacker = 0\nshowSpecial = 1\n",
         "highScore = 10\ndifficulty = 2\nisMaster = 1\nisWallHacker = 0\nshowSpecial = 1\n", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t t0 = freshRun();
        settings.highScore = c.highBefore;
        settings.normal.chance = 0;  // only the food laid by hand; it scores 10
        fixture::writeFile(settingsFile(), c.file);
        seedStart();
        foodAheadAndRunRight(t0 + 1);

        std::vector<Color> highDuringOver, highAfter;
        std::string fileDuringOver;
        headless::at(t0 + 1000, [&] {
            highDuringOver = fixture::grab(HIGH_SCORE_SLOT);
            fileDuringOver = fixture::readFile(settingsFile());
            headless::setKey(Key::D, false);
        });
        fixture::clickButton(t0 + 1010, PLAY_AGAIN);
        headless::at(t0 + 1050, [&] { highAfter = fixture::grab(HIGH_SCORE_SLOT); });
        fixture::clickButton(t0 + 1060, BOTTOM);

        EXPECT_EQ(play(), 0);
        EXPECT_EQ(settings.highScore, c.highAfter);
        EXPECT_EQ(fileDuringOver, c.saved) << "saved before the game-over screen";
        EXPECT_TRUE(highDuringOver == rendered(HIGH_SCORE_SLOT, std::to_wstring(c.highBefore)));
        EXPECT_TRUE(highAfter == rendered(HIGH_SCORE_SLOT, std::to_wstring(c.highAfter)));
        EXPECT_EQ(fixture::readFile(settingsFile()), c.saved);
        EXPECT_EQ(settings.difficulty, 0) << "this window's own level holds for it";
    }
}

TEST_F(GameFlowTest, AHighScoreThatCannotBeSavedIsToldAndPlayGoesOn) {
    // A folder in place of the settings file: no one, not even root, can
    // write the file.
    fixture::fs::remove(settingsFile());
    fixture::fs::create_directory(settingsFile());
    settings.normal.chance = 0;  // only the food laid by hand; it scores 10
    foodAheadAndRunRight(1001);

    bool blankDuringOver = false;
    std::vector<Color> noticeAfter, highAfter;
    std::vector<Cell> snakeAfter;
    headless::at(2000, [&] {
        blankDuringOver = allBlack(SAVE_NOTICE_RECT);  // told after the choice
        headless::setKey(Key::D, false);
    });
    fixture::clickButton(2010, PLAY_AGAIN);
    headless::at(2050, [&] {
        noticeAfter = fixture::grab(SAVE_NOTICE_RECT);
        highAfter = fixture::grab(HIGH_SCORE_SLOT);
        snakeAfter = cellsHolding(CELL_SNAKE);
    });
    fixture::clickButton(2060, BOTTOM);

    testing::internal::CaptureStderr();
    EXPECT_EQ(play(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(blankDuringOver);
    EXPECT_TRUE(noticeAfter == rendered(SAVE_NOTICE_RECT, SAVE_FAILED_TEXT));
    EXPECT_TRUE(highAfter == rendered(HIGH_SCORE_SLOT, L"10")) << "the high score holds for this run";
    EXPECT_EQ(settings.highScore, 10);
    EXPECT_EQ(snakeAfter.size(), 1u) << "a new game started";
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(std::string("CUSTOM.QZ3: ") + testsystem::FOLDER_IN_THE_WAY), std::string::npos) << err;
    EXPECT_TRUE(fixture::fs::is_directory(settingsFile()));
}

TEST_F(GameFlowTest, BackToMenuFromPlayAndFromGameOver) {
    for (const bool fromGameOver : {false, true}) {
        SCOPED_TRACE(fromGameOver ? "from game over" : "from play");
        const std::uint32_t t0 = freshRun();
        seedStart();
        bool over = false;
        if (fromGameOver) {
            headless::at(t0 + 1, [] {
                removeFoods();
                headless::setKey(Key::D, true);
            });
            headless::at(t0 + 1000, [&] { over = !allBlack(GAME_OVER_LINE); });
        }
        fixture::clickButton(t0 + (fromGameOver ? 1010 : 50), BOTTOM);

        EXPECT_EQ(play(), 0);
        EXPECT_EQ(over, fromGameOver);
        EXPECT_EQ(soundCount(SOUND_START), 1);
        EXPECT_EQ(soundCount(SOUND_CLICK), 1);
        EXPECT_TRUE(allBlack({630, 10, 760, 75})) << "the panel is cleared on leaving";
        EXPECT_TRUE(allBlack({650, 175, 750, 225}));
        EXPECT_EQ(settings.highScore, 0);
        EXPECT_EQ(fixture::readFile(settingsFile()), settingsText(0));
        headless::setKey(Key::D, false);
    }
}

}  // namespace
