// The loops skip the passes in which nothing can change: a scripted menu and game show every frame, move, step and sound at the tick the plain 1 ms pass gives.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/trace.h"
#include "fixture.h"
#include "game/board.h"
#include "game/random.h"
#include "screens/main_interface.h"
#include "screens/options_interface.h"

namespace {

using fixture::win;

struct Moment {
    std::uint32_t tick;
    TraceEvent event;
    bool operator==(const Moment& o) const { return tick == o.tick && event == o.event; }
};

std::vector<Moment>* moments = nullptr;

void record(TraceEvent event) { moments->push_back({headless::now(), event}); }

struct Recorded {
    std::vector<Moment> moments;
    std::vector<headless::Frame> frames;
    std::vector<headless::SoundEvent> sounds;
    std::uint64_t waits = 0;
};

std::string describe(const Moment& m) {
    static const char* const NAMES[] = {"title move", "snake step", "effect end", "panel redraw"};
    return std::to_string(m.tick) + " " + NAMES[static_cast<int>(m.event)];
}

class PacingTrace : public fixture::GameTest {
protected:
    // The same script, from a fresh clock and board, with or without
    // skipping.
    template <class Script>
    Recorded runMenu(bool skipping, Script script) {
        headless::reset(1000);
        headless::setTimeLimit(1000 + 60000);
        lastMouseMessage = MouseMessage{};
        EXPECT_TRUE(openWindow(WINDOW_WIDTH, WINDOW_HEIGHT, 0));
        setOrigin(10, 10);
        // The run before saved a record and its game: both go.
        std::error_code ignored;
        std::filesystem::remove(dataFile("best.s3r"), ignored);
        fixture::writeFile(settingsFile(), fixture::readFile(fixture::shippedResources() / "DATA" / "CUSTOM.QZ3"));
        EXPECT_TRUE(loadSettings());
        EXPECT_TRUE(loadDifficulty());
        fixture::setTestRules(10);
        settings.isWallHacker = 1;  // runs through the walls while effects end
        settings.showSpecial = 0;   // only the foods placed below
        resetBoard();
        seedGameRandom(7);
        script();

        Recorded run;
        moments = &run.moments;
        setTraceRecorder(record);
        setPassSkipping(skipping);
        headless::recordFrames(true);
        waitTicks(0);  // the pacing starts from now
        MainInterface menu;
        EXPECT_EQ(menu.run(), 0);
        setTraceRecorder(nullptr);
        setPassSkipping(true);
        run.frames = headless::frames();
        run.sounds = headless::sounds();
        run.waits = headless::waits();
        return run;
    }

    static void expectSame(const Recorded& plain, const Recorded& skipped) {
        // The first difference tells most.
        for (std::size_t i = 0; i < std::min(plain.moments.size(), skipped.moments.size()); ++i) {
            ASSERT_EQ(plain.moments[i], skipped.moments[i])
                << "#" << i << ": " << describe(plain.moments[i]) << " vs " << describe(skipped.moments[i]);
        }
        ASSERT_EQ(plain.moments.size(), skipped.moments.size());
        for (std::size_t i = 0; i < std::min(plain.frames.size(), skipped.frames.size()); ++i) {
            ASSERT_EQ(plain.frames[i].tick, skipped.frames[i].tick) << "frame #" << i;
            ASSERT_EQ(plain.frames[i].digest, skipped.frames[i].digest) << "frame #" << i << " at tick "
                                                                        << plain.frames[i].tick;
        }
        ASSERT_EQ(plain.frames.size(), skipped.frames.size());
        for (std::size_t i = 0; i < std::min(plain.sounds.size(), skipped.sounds.size()); ++i) {
            ASSERT_EQ(plain.sounds[i].tick, skipped.sounds[i].tick) << plain.sounds[i].path;
            ASSERT_EQ(plain.sounds[i].path, skipped.sounds[i].path);
        }
        ASSERT_EQ(plain.sounds.size(), skipped.sounds.size());
    }
};

int count(const Recorded& run, TraceEvent event) {
    int n = 0;
    for (const Moment& m : run.moments) n += m.event == event;
    return n;
}

// From the menu through two games and back: a click on the board that the
// wandering title later takes (the version page), the keyboard's START,
// three special foods in a row whose effects end, a death on the body, PLAY
// AGAIN, a pause, BACK TO MENU, Esc.
void menuAndGames() {
    const Button backToMenu = columnButton(SLOT_BOTTOM, L"BACK TO MENU");
    headless::mouseAt(1020, MOUSE_MOVE, win(700), win(330));  // hovers OPTIONS
    headless::clickAt(1100, win(300), win(340));               // the title reaches it at 1550
    headless::navAt(2500, NavPress::Back);                     // leaves the version page
    headless::navAt(2600, NavPress::Next);
    headless::navAt(2650, NavPress::Accept);  // START
    headless::at(2651, [] {
        // The snake lies coiled on one cell; food in a row to its right.
        int x = 0, y = 0;
        for (int i = 1; i <= 99; ++i)
            for (int j = 1; j <= 99; ++j)
                if (board[i][j] == CELL_SNAKE) x = i, y = j;
        const std::uint32_t row[] = {CELL_NORMAL_FOOD, CELL_INVINCIBLE_FOOD, CELL_SLOW_FOOD, CELL_INVISIBLE_FOOD};
        for (int k = 0; k < 4; ++k) board[(x + 2 * k) % 99 + 1][y] = row[k];
        headless::setKey(Key::D, true);
    });
    // The invisible food's seven seconds are over by 10000; then a tight
    // turn into the body.
    headless::at(10000, [] {
        headless::setKey(Key::D, false);
        headless::setKey(Key::S, true);
    });
    headless::at(10060, [] {
        headless::setKey(Key::S, false);
        headless::setKey(Key::A, true);
    });
    headless::at(10120, [] {
        headless::setKey(Key::A, false);
        headless::setKey(Key::W, true);
    });
    headless::keyAt(10300, Key::W, false);
    headless::navAt(10500, NavPress::Next);
    headless::navAt(10600, NavPress::Accept);  // PLAY AGAIN
    headless::keyAt(10700, Key::D, true);
    headless::keyAt(11000, Key::P, true);
    headless::keyAt(11050, Key::P, false);
    headless::navAt(11500, NavPress::Accept);  // resumes
    fixture::clickButton(12000, backToMenu);
    headless::keyAt(13237, Key::Escape, true);
}

TEST_F(PacingTrace, SkippingPassesKeepsEveryMomentFrameAndSound) {
    const Recorded plain = runMenu(false, menuAndGames);
    const Recorded skipped = runMenu(true, menuAndGames);
    expectSame(plain, skipped);

    // The script went where it was meant to go.
    EXPECT_GT(count(plain, TraceEvent::TitleMove), 30);
    EXPECT_GT(count(plain, TraceEvent::SnakeStep), 300);
    EXPECT_GE(count(plain, TraceEvent::EffectEnd), 1);
    EXPECT_GT(count(plain, TraceEvent::PanelRedraw), 300);
    int pages = 0, starts = 0, deaths = 0;
    for (const auto& s : plain.sounds) {
        pages += s.path.find("NEWPAGE") != std::string::npos || s.path.find("NEW_PAGE") != std::string::npos;
        starts += s.path.find("START") != std::string::npos;
        deaths += s.path.find("DEAD") != std::string::npos;
    }
    EXPECT_GE(pages, 1) << "the title took the waiting click";
    EXPECT_EQ(starts, 2) << "START, then PLAY AGAIN";
    EXPECT_EQ(deaths, 1);
    // About one wait a pass against about one a change.
    EXPECT_GT(plain.waits, 11000u);
    EXPECT_LT(skipped.waits * 10, plain.waits) << skipped.waits << " waits against " << plain.waits;
}

// Hidden, the menu lets the title's moves go by unseen and catches up when
// the window shows again: the picture is the one it would have been. A
// click waiting on the board keeps it moving step by step, since the title
// may take it.
TEST_F(PacingTrace, AHiddenMenuCatchesUpWhenShownAgain) {
    std::vector<Color> seen, unseen;
    auto grabAt = [](std::vector<Color>& into, std::uint32_t tick) {
        headless::at(tick, [&into] { into = fixture::grab(Rect{0, 0, 600, 600}); });
    };
    auto script = [&](bool hide, std::vector<Color>& into) {
        return [&, hide] {
            if (hide) {
                headless::shownAt(1130, false);
                headless::shownAt(4321, true);
            }
            grabAt(into, 4323);
            headless::keyAt(4400, Key::Escape, true);
        };
    };
    const Recorded shown = runMenu(true, script(false, seen));
    const Recorded hidden = runMenu(true, script(true, unseen));
    EXPECT_EQ(unseen, seen);
    EXPECT_EQ(count(hidden, TraceEvent::TitleMove), count(shown, TraceEvent::TitleMove));
    // Over three seconds hidden: a few waits, not one a move.
    EXPECT_LT(hidden.waits + 40, shown.waits) << hidden.waits << " against " << shown.waits;
}

}  // namespace
