// Tests of the options screen: level cycling, switches, saving and reloading, the value redraw.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "platform/display_conf.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/text.h"
#include "platform/video.h"
#include "screens/main_interface.h"
#include "screens/options_interface.h"
#include "tests/fixture.h"
#include "tests/system.h"

namespace fs = std::filesystem;

namespace {

// The first rule of each level's file, its step delay, tells the levels apart.
std::uint32_t levelDelay(int level) { return 100 + 10 * static_cast<std::uint32_t>(level); }

// A difficulty file of 28 values whose first is the level's delay.
std::string difficultyFile(int level) {
    std::ostringstream out;
    out << "snakeDelay = " << levelDelay(level) << "\n";
    out << "snakeLength = " << (3 + level) << "\n";
    for (int i = 0; i < 26; ++i) out << "value = " << (i % 5 == 3 ? "0.5" : "7") << "\n";
    return out.str();
}

std::string withoutCarriageReturns(const std::string& text) {
    std::string plain;
    for (char c : text)
        if (c != '\r') plain += c;
    return plain;
}

std::string settingsText(int highScore, int difficulty, int master, int wall, int special) {
    std::ostringstream out;
    out << "highScore = " << highScore << "\ndifficulty = " << difficulty << "\nisMaster = " << master
        << "\nisWallHacker = " << wall << "\nshowSpecial = " << special << "\n";
    return out.str();
}

// Window pixels of the middle of an arrow and of BACK.
constexpr int ORIGIN = 10;
int arrowX(bool less) { return (less ? 350 : 500) + 25 + ORIGIN; }
int arrowY(int valueTop) { return valueTop + 25 + 25 + ORIGIN; }
constexpr int BACK_X = 624 + 75 + ORIGIN;
constexpr int BACK_Y = 554 + 17 + ORIGIN;

constexpr int DIFFICULTY_TOP = 100;
constexpr int MASTER_TOP = 200;
constexpr int WALL_TOP = 300;
constexpr int SPECIAL_TOP = 400;

// What the player sees at a drawing coordinate.
Color pixel(int x, int y) { return headless::shownPixel(x + ORIGIN, y + ORIGIN); }


bool showsValue(int valueTop, const std::wstring& text) {
    return fixture::shows(text, Rect{400, valueTop, 500, valueTop + 100});
}

class OptionsTest : public fixture::GameTest {
protected:
    OptionsTest() { loadData_ = false; }

    // Our own level files, told apart by their delays, and a settings file
    // on EASY with only the wall hacker on.
    void SetUp() override {
        fixture::GameTest::SetUp();
        for (int level = 0; level < LEVEL_COUNT; ++level) {
            fixture::writeFile(dir_ / hostPath(difficultyPath(level)), difficultyFile(level));
        }
        fixture::writeFile(settingsFile(), settingsText(77, 0, 0, 1, 0));
        ASSERT_TRUE(loadSettings());
        ASSERT_TRUE(loadDifficulty());
    }

    std::string savedSettings() { return withoutCarriageReturns(fixture::readFile(settingsFile())); }

    // Runs the screen as the menu does, then leaves it through erase.
    int runAndLeave() {
        OptionsInterface screen;
        const int result = screen.run();
        screen.erase();
        return result;
    }
};

struct Options {
    int difficulty, master, wall, special;
    bool operator==(const Options& o) const {
        return difficulty == o.difficulty && master == o.master && wall == o.wall && special == o.special;
    }
};

std::ostream& operator<<(std::ostream& out, const Options& o) {
    return out << "{" << o.difficulty << "," << o.master << "," << o.wall << "," << o.special << "}";
}

Options current() {
    return {settings.difficulty, settings.isMaster, settings.isWallHacker, settings.showSpecial};
}

// The row's shown value is the text of the record's value.
bool showsCurrent(int valueTop) {
    switch (valueTop) {
    case DIFFICULTY_TOP: return showsValue(valueTop, LEVEL_NAMES[settings.difficulty]);
    case MASTER_TOP: return showsValue(valueTop, SWITCH_TEXT[settings.isMaster]);
    case WALL_TOP: return showsValue(valueTop, SWITCH_TEXT[settings.isWallHacker]);
    default: return showsValue(valueTop, SWITCH_TEXT[settings.showSpecial]);
    }
}

TEST_F(OptionsTest, ArrowsCycleLevelsFlipSwitchesAndLeavingSavesAndLoadsTheLevel) {
    struct Click {
        int valueTop;
        bool less;
        Options after;
    };
    // Starts on EASY with only the wall hacker on.
    const std::vector<Click> clicks = {
        {DIFFICULTY_TOP, true, {3, 0, 1, 0}},   // EASY < wraps to INSANE
        {DIFFICULTY_TOP, false, {0, 0, 1, 0}},  // INSANE > wraps to EASY
        {DIFFICULTY_TOP, false, {1, 0, 1, 0}},
        {DIFFICULTY_TOP, false, {2, 0, 1, 0}},
        {DIFFICULTY_TOP, false, {3, 0, 1, 0}},
        {DIFFICULTY_TOP, true, {2, 0, 1, 0}},
        {MASTER_TOP, true, {2, 1, 1, 0}},  // either arrow flips
        {MASTER_TOP, false, {2, 0, 1, 0}},
        {MASTER_TOP, false, {2, 1, 1, 0}},
        {WALL_TOP, false, {2, 1, 0, 0}},
        {WALL_TOP, false, {2, 1, 1, 0}},
        {WALL_TOP, true, {2, 1, 0, 0}},
        {SPECIAL_TOP, true, {2, 1, 0, 1}},
    };

    // Painting saves the settings file and reloads the level's rules.
    fs::remove(settingsFile());
    settings.snakeDelay = 0;
    std::string fileOnEntry;
    std::uint32_t delayOnEntry = 0;
    headless::at(1050, [&] {
        fileOnEntry = savedSettings();
        delayOnEntry = settings.snakeDelay;
    });

    std::vector<Options> seen;
    std::vector<int> badRedraws;
    std::uint32_t tick = 1100;
    for (size_t i = 0; i < clicks.size(); ++i, tick += 100) {
        const Click& c = clicks[i];
        headless::clickAt(tick, arrowX(c.less), arrowY(c.valueTop));
        headless::at(tick + 50, [&, i, top = c.valueTop] {
            seen.push_back(current());
            if (!showsCurrent(top)) badRedraws.push_back(static_cast<int>(i));
        });
    }
    headless::clickAt(tick, BACK_X, BACK_Y);

    OptionsInterface screen;
    EXPECT_EQ(screen.run(), 0);
    EXPECT_EQ(fileOnEntry, settingsText(77, 0, 0, 1, 0));
    EXPECT_EQ(delayOnEntry, levelDelay(0));

    std::vector<Options> expected;
    for (const Click& c : clicks) expected.push_back(c.after);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(badRedraws.empty()) << "first click with a wrong value shown: " << badRedraws.front();

    // A change stays in memory until the screen is left.
    EXPECT_EQ(settings.snakeDelay, levelDelay(0));
    EXPECT_EQ(savedSettings(), settingsText(77, 0, 0, 1, 0));
    screen.erase();
    EXPECT_EQ(savedSettings(), settingsText(77, 2, 1, 0, 1));
    EXPECT_EQ(settings.snakeDelay, levelDelay(2));
    EXPECT_EQ(settings.snakeLength, 5);
    EXPECT_EQ(settings.highScore, 77);
}

TEST_F(OptionsTest, LevelFileRemovedMeanwhileKeepsOldRulesButSavesTheNewLevel) {
    headless::at(1050, [this] { fs::remove(dataFile("DIF_NORMAL.QZ3")); });
    headless::clickAt(1100, arrowX(false), arrowY(DIFFICULTY_TOP));
    headless::clickAt(1200, BACK_X, BACK_Y);

    EXPECT_EQ(runAndLeave(), 0);
    EXPECT_EQ(settings.difficulty, 1);
    EXPECT_EQ(settings.snakeDelay, levelDelay(0));
    EXPECT_EQ(savedSettings(), settingsText(77, 1, 0, 1, 0));
}

TEST_F(OptionsTest, UnwritableSettingsFileDoesNotStopTheScreen) {
    fs::remove(settingsFile());
    fs::create_directory(settingsFile());  // a folder in the file's place
    headless::clickAt(1100, arrowX(false), arrowY(DIFFICULTY_TOP));
    headless::clickAt(1200, BACK_X, BACK_Y);

    EXPECT_EQ(runAndLeave(), 0);
    EXPECT_EQ(settings.difficulty, 1);
    EXPECT_EQ(settings.snakeDelay, levelDelay(1));
}

// The options are saved on entering and on leaving; while the last save
// failed, the options screen and the menu say so in the panel.
TEST_F(OptionsTest, AFailedSaveIsToldOnTheOptionsScreenAndTheMenu) {
    for (const bool fixedMeanwhile : {false, true}) {
        SCOPED_TRACE(fixedMeanwhile ? "folder removed before leaving" : "folder stays");
        headless::reset(1000);
        lastMouseMessage = MouseMessage{};
        fs::remove(settingsFile());
        fs::create_directory(settingsFile());  // a folder in the file's place
        fixture::clickButton(1100, columnButton(SLOT_2, L"OPTIONS"));
        bool toldOnOptions = false;
        headless::at(1150, [&] {
            toldOnOptions = fixture::shows(SAVE_FAILED_TEXT, SAVE_NOTICE_RECT);
            if (fixedMeanwhile) fs::remove(settingsFile());
        });
        headless::clickAt(1200, arrowX(false), arrowY(DIFFICULTY_TOP));
        headless::clickAt(1300, BACK_X, BACK_Y);
        bool toldOnMenu = false;
        headless::at(1350, [&] { toldOnMenu = fixture::shows(SAVE_FAILED_TEXT, SAVE_NOTICE_RECT); });
        headless::keyAt(1400, Key::Escape, true);

        testing::internal::CaptureStderr();
        MainInterface menu;
        EXPECT_EQ(menu.run(), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(toldOnOptions);
        EXPECT_EQ(toldOnMenu, !fixedMeanwhile);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), fixedMeanwhile ? 1 : 2) << err;
        if (fixedMeanwhile) {
            EXPECT_EQ(savedSettings(), settingsText(77, 1, 0, 1, 0));
        } else {
            EXPECT_TRUE(fs::is_directory(settingsFile()));
        }
        EXPECT_EQ(settings.snakeDelay, levelDelay(1)) << "the change is in force either way";
        headless::setKey(Key::Escape, false);
        fs::remove(settingsFile());
        settings.difficulty = 0;
    }
}

// Only the changed value's area is cleared, exactly (405, T)-(495, T + 100),
// so stale text goes and the arrows' frames at x = 400 and 500 stay.
TEST_F(OptionsTest, ChangeClearsOnlyTheChangedValueAreaBeforeRedrawing) {
    const int tops[] = {DIFFICULTY_TOP, MASTER_TOP, WALL_TOP, SPECIAL_TOP};
    // Marks in every value area, in corners no value text reaches.
    headless::at(1050, [&] {
        setFillColor(0xFFFFFF);
        for (int top : tops) {
            for (int x : {404, 405, 495, 496}) solidRect(x, top + 2, x, top + 2);
        }
    });
    headless::clickAt(1100, arrowX(true), arrowY(WALL_TOP));

    struct Mark {
        int top, x;
        Color want;
    };
    std::vector<Mark> marks;
    for (int top : tops) {
        const bool changed = top == WALL_TOP;
        marks.push_back({top, 404, 0xFFFFFF});
        marks.push_back({top, 405, changed ? 0u : 0xFFFFFFu});
        marks.push_back({top, 495, changed ? 0u : 0xFFFFFFu});
        marks.push_back({top, 496, 0xFFFFFF});
    }
    std::vector<Color> got;
    bool redrawn = false;
    Color lessFrame = 0, moreFrame = 0;
    headless::at(1150, [&] {
        for (const Mark& m : marks) got.push_back(pixel(m.x, m.top + 2));
        redrawn = showsValue(WALL_TOP, L"OFF");
        // The outer layers of the two arrows, halfway down their sides; the
        // pointer still rests on "<", so its frame is white.
        lessFrame = pixel(400, WALL_TOP + 50);
        moreFrame = pixel(500, WALL_TOP + 50);
    });
    headless::clickAt(1200, BACK_X, BACK_Y);

    OptionsInterface screen;
    EXPECT_EQ(screen.run(), 0);
    ASSERT_EQ(got.size(), marks.size());
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(got[i], marks[i].want) << "row at " << marks[i].top << ", x " << marks[i].x;
    }
    EXPECT_TRUE(redrawn);
    EXPECT_EQ(lessFrame, 0xFFFFFFu);
    EXPECT_EQ(moreFrame, 0x555555u);
}

// From the menu, under its batch drawing: OPTIONS, one change, BACK; the
// menu is back and the change is saved and in force.
TEST_F(OptionsTest, MenuOpensOptionsAndComesBackWithTheChangeSaved) {
    fixture::clickButton(1100, columnButton(SLOT_2, L"OPTIONS"));
    bool optionsShown = false;
    headless::at(1150, [&] { optionsShown = showsValue(DIFFICULTY_TOP, L"EASY"); });
    headless::clickAt(1200, arrowX(false), arrowY(DIFFICULTY_TOP));
    bool changeShown = false;
    headless::at(1250, [&] { changeShown = showsValue(DIFFICULTY_TOP, L"NORMAL"); });
    headless::clickAt(1300, BACK_X, BACK_Y);
    bool menuBack = false;
    Color valueArea = 0xFFFFFF;
    headless::at(1350, [&] {
        menuBack = fixture::shows(L"OPTIONS", Rect{624, SLOT_2, 774, SLOT_2 + 35}) &&
                   fixture::shows(L"QUIT", Rect{624, SLOT_BOTTOM, 774, SLOT_BOTTOM + 35});
        valueArea = headless::shownPixel(450 + 10, DIFFICULTY_TOP + 50 + 10);
    });
    headless::keyAt(1400, Key::Escape, true);

    MainInterface menu;
    EXPECT_EQ(menu.run(), 0);
    EXPECT_TRUE(optionsShown);
    EXPECT_TRUE(changeShown);
    EXPECT_TRUE(menuBack);
    EXPECT_EQ(valueArea, 0u);
    EXPECT_EQ(savedSettings(), settingsText(77, 1, 0, 1, 0));
    EXPECT_EQ(settings.snakeDelay, levelDelay(1));
}

// Values a hand-edited file or a stray write could leave: the screen shows
// and saves values it knows, and its arrows still work from there.
struct OutOfRange {
    std::int32_t difficulty;
    std::uint8_t switches;
};

class OptionsOutOfRangeTest : public OptionsTest, public ::testing::WithParamInterface<OutOfRange> {};

bool inRange() {
    return settings.difficulty >= 0 && settings.difficulty < LEVEL_COUNT && settings.isMaster <= 1 &&
           settings.isWallHacker <= 1 && settings.showSpecial <= 1;
}

TEST_P(OptionsOutOfRangeTest, ValuesAreShownSavedAndSteppedWithinRange) {
    settings.difficulty = GetParam().difficulty;
    settings.isMaster = settings.isWallHacker = settings.showSpecial = GetParam().switches;

    bool shown = false;
    headless::at(1050, [&] {
        shown = inRange() && showsCurrent(DIFFICULTY_TOP) && showsCurrent(MASTER_TOP) && showsCurrent(WALL_TOP) &&
                showsCurrent(SPECIAL_TOP);
    });
    headless::clickAt(1100, arrowX(false), arrowY(DIFFICULTY_TOP));
    headless::clickAt(1150, arrowX(true), arrowY(MASTER_TOP));
    bool stepped = false;
    headless::at(1180, [&] { stepped = inRange() && showsCurrent(DIFFICULTY_TOP) && showsCurrent(MASTER_TOP); });
    headless::clickAt(1200, BACK_X, BACK_Y);

    EXPECT_EQ(runAndLeave(), 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stepped);
    EXPECT_EQ(savedSettings(),
              settingsText(77, settings.difficulty, settings.isMaster, settings.isWallHacker, settings.showSpecial));
    EXPECT_EQ(settings.snakeDelay, levelDelay(settings.difficulty));
}

// The COLOURS row, below the four others: its value label is 50 high and
// its arrows at top 525, so that the row stays inside the board.
constexpr int COLOURS_TOP = 525;
constexpr int COLOURS_ARROW_Y = COLOURS_TOP + 25 + ORIGIN;

bool showsColours(const std::wstring& value) {
    return fixture::shows(value, Rect{400, COLOURS_TOP, 500, COLOURS_TOP + 50});
}

// display.conf in the test's scratch folder, and back to the player's after.
class ColoursOptionTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        const char* old = std::getenv(variable_);
        if (old != nullptr) saved_ = old;
        hadValue_ = old != nullptr;
        testsystem::setVariable(variable_, (dir_ / "config").string().c_str());
        conf_ = displayConfPath();
        ASSERT_EQ(conf_.rfind((dir_ / "config").string(), 0), 0u) << conf_;
    }
    void TearDown() override {
        testsystem::setVariable(variable_, hadValue_ ? saved_.c_str() : nullptr);
        OptionsTest::TearDown();
    }
    std::string conf() const { return withoutCarriageReturns(fixture::readFile(conf_)); }

    const char* variable_ = testsystem::XDG_FOLDERS ? "XDG_CONFIG_HOME" : testsystem::PLAYER_FOLDER_VARIABLE;
    std::string saved_;
    bool hadValue_ = false;
    std::string conf_;
};

// The keys and the pad reach the row after the four others, Left and Right
// move between its arrows, and the mouse works it as any row; each change
// is shown and written to display.conf at once, keeping its other lines.
// The settings file keeps its five lines.
TEST_F(ColoursOptionTest, ColoursSwitchByKeysPadAndMouseAndAreKeptInDisplayConf) {
    fixture::writeFile(conf_, "scale = 2\n");
    bool drawn = false;
    headless::at(1050, [&] {
        drawn = fixture::shows(COLOURS_LABEL, Rect{0, COLOURS_TOP, 300, COLOURS_TOP + 50}) &&
                showsColours(L"CLASSIC") && pixel(350, 550) == 0x555555u && pixel(549, 550) == 0x555555u;
        // Marks below the row, on the board and on its frame, that no change
        // may clear.
        setFillColor(0xFFFFFF);
        solidRect(450, 580, 450, 580);
        solidRect(450, 599, 450, 599);
    });
    struct Step {
        std::vector<NavPress> presses;  // or, when empty, a click on the row's ">"
        bool contrast;
    };
    const std::vector<Step> steps = {
        {{NavPress::Next, NavPress::Next, NavPress::Next, NavPress::Next, NavPress::Next, NavPress::Next,
          NavPress::Next, NavPress::Next, NavPress::Next, NavPress::Accept},
         true},                                         // to the row's "<"
        {{NavPress::Right, NavPress::Right, NavPress::Start}, false},  // ">", the last of the row
        {{NavPress::Left, NavPress::Accept}, true},
        {{}, false},
    };
    std::vector<std::string> seen;
    std::uint32_t tick = 1100;
    for (const Step& step : steps) {
        if (step.presses.empty()) {
            headless::clickAt(tick, arrowX(false), COLOURS_ARROW_Y);
        } else {
            for (NavPress press : step.presses) headless::navAt(tick += 20, press);
        }
        headless::at(tick + 50, [&, want = step.contrast] {
            std::ostringstream what;
            what << (settings.contrastColours == want ? "" : "record wrong; ")
                 << (showsColours(COLOURS_TEXT[want ? 1 : 0]) ? "" : "value not shown; ") << conf();
            seen.push_back(what.str());
        });
        tick += 100;
    }
    headless::clickAt(tick, BACK_X, BACK_Y);

    bool marksKept = false;
    headless::at(tick - 10, [&] { marksKept = pixel(450, 580) == 0xFFFFFFu && pixel(450, 599) == 0xFFFFFFu; });

    EXPECT_EQ(runAndLeave(), 0);
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(marksKept);
    const std::vector<std::string> expected = {
        "scale = 2\ncolours = contrast\n",
        "scale = 2\ncolours = classic\n",
        "scale = 2\ncolours = contrast\n",
        "scale = 2\ncolours = classic\n",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(savedSettings(), settingsText(77, 0, 0, 1, 0));
    EXPECT_FALSE(settings.contrastColours);
}

// A display.conf that cannot be written: the choice holds for this run, and
// one line on stderr says it is not kept.
TEST_F(ColoursOptionTest, AChoiceThatCannotBeKeptHoldsForTheRun) {
    fs::create_directories(conf_);  // a folder in the file's place
    headless::clickAt(1100, arrowX(true), COLOURS_ARROW_Y);
    bool shown = false;
    headless::at(1150, [&] { shown = showsColours(L"CONTRAST"); });
    headless::clickAt(1200, BACK_X, BACK_Y);

    testing::internal::CaptureStderr();
    EXPECT_EQ(runAndLeave(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(settings.contrastColours);
    EXPECT_TRUE(fs::is_directory(conf_));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("colours"), std::string::npos) << err;
}

void PrintTo(const OutOfRange& c, std::ostream* out) {
    *out << "difficulty " << c.difficulty << ", switches " << int(c.switches);
}

INSTANTIATE_TEST_SUITE_P(HandEdited, OptionsOutOfRangeTest,
                         ::testing::Values(OutOfRange{-1, 2}, OutOfRange{4, 255}, OutOfRange{INT_MAX, 7},
                                           OutOfRange{INT_MIN, 128}));

}  // namespace
