// The canvas rules, buttons, mouse pumping at every window scale, key priorities and the pacing wait.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "platform/clock.h"
#include "platform/scale.h"

namespace {

using fixture::GameTest;
using fixture::win;

class ScreenBase : public GameTest {
protected:
    ScreenBase() { loadData_ = false; }
};

TEST_F(ScreenBase, RectanglesIncludeBothEdgesInEitherCornerOrder) {
    setFillColor(0x123456);
    solidRect(30, 20, 10, 5);  // corners swapped
    EXPECT_EQ(headless::shownPixel(win(10), win(5)), 0x123456u);
    EXPECT_EQ(headless::shownPixel(win(30), win(20)), 0x123456u);
    EXPECT_EQ(headless::shownPixel(win(31), win(20)), 0u);
    EXPECT_EQ(headless::shownPixel(win(10), win(21)), 0u);
    clearRect(10, 5, 10, 5);
    EXPECT_EQ(headless::shownPixel(win(10), win(5)), 0u);
    EXPECT_EQ(headless::shownPixel(win(11), win(5)), 0x123456u);
}

TEST_F(ScreenBase, RoundRectOutlineRunsThroughBothCornersWithRoundedCorners) {
    setLineColor(0xFFFFFF);
    roundRect(100, 100, 200, 150, 20, 20);
    // Straight edges lie on the given coordinates, inside is untouched.
    EXPECT_EQ(headless::shownPixel(win(150), win(100)), 0xFFFFFFu);
    EXPECT_EQ(headless::shownPixel(win(150), win(150)), 0xFFFFFFu);
    EXPECT_EQ(headless::shownPixel(win(100), win(125)), 0xFFFFFFu);
    EXPECT_EQ(headless::shownPixel(win(200), win(125)), 0xFFFFFFu);
    EXPECT_EQ(headless::shownPixel(win(150), win(125)), 0u);
    // The corners are cut.
    EXPECT_EQ(headless::shownPixel(win(100), win(100)), 0u);
    EXPECT_EQ(headless::shownPixel(win(200), win(150)), 0u);
    clearRoundRect(100, 100, 200, 150, 20, 20);
    EXPECT_EQ(headless::shownPixel(win(150), win(100)), 0u);
}

// Outlines whose corner ellipses are far from round, steep or flat, with
// the side panel's corners to compare; points: pixels, from the top-left
// corner, that the line must take in.
struct SteepOutline {
    const char* name;
    int l, t, r, b, ew, eh;
    std::vector<std::pair<int, int>> points;
};

void PrintTo(const SteepOutline& c, std::ostream* out) { *out << c.name; }

class SteepOutlineTest : public ScreenBase, public ::testing::WithParamInterface<SteepOutline> {
protected:
    // The canvas around the shape, margin pixels wide, white pixels set.
    struct Box {
        int left, top, width, height;
        std::vector<bool> set;
        bool at(int x, int y) const { return set[static_cast<size_t>(y - top) * width + (x - left)]; }
    };
    static Box grabAround(const SteepOutline& c, int margin) {
        Box box{c.l - margin, c.t - margin, c.r - c.l + 2 * margin + 1, c.b - c.t + 2 * margin + 1, {}};
        for (int y = box.top; y < box.top + box.height; ++y) {
            for (int x = box.left; x < box.left + box.width; ++x) {
                box.set.push_back(headless::canvasPixel(win(x), win(y)) == 0xFFFFFFu);
            }
        }
        return box;
    }
    // The black pixels reached from (x, y) through black pixels, stepping
    // to the four sides, and diagonally too when asked.
    static std::vector<bool> reach(const Box& box, int x, int y, bool diagonally) {
        std::vector<bool> seen(box.set.size(), false);
        std::vector<std::pair<int, int>> todo;
        auto visit = [&](int px, int py) {
            if (px < box.left || py < box.top || px >= box.left + box.width || py >= box.top + box.height) return;
            const size_t i = static_cast<size_t>(py - box.top) * box.width + (px - box.left);
            if (seen[i] || box.set[i]) return;
            seen[i] = true;
            todo.emplace_back(px, py);
        };
        visit(x, y);
        while (!todo.empty()) {
            const auto [px, py] = todo.back();
            todo.pop_back();
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (diagonally || dx == 0 || dy == 0) visit(px + dx, py + dy);
                }
            }
        }
        return seen;
    }
};

// One outline: through the given edges, closed against anything slipping
// in even diagonally, and one pixel wide, every pixel touching the outside.
TEST_P(SteepOutlineTest, IsAClosedLineOnePixelWide) {
    const SteepOutline& c = GetParam();
    setLineColor(0xFFFFFF);
    roundRect(c.l, c.t, c.r, c.b, c.ew, c.eh);
    const Box box = grabAround(c, 1);
    const int mx = (c.l + c.r) / 2;
    const int my = (c.t + c.b) / 2;
    EXPECT_TRUE(box.at(mx, c.t) && box.at(mx, c.b) && box.at(c.l, my) && box.at(c.r, my));
    for (const auto& [x, y] : c.points) EXPECT_TRUE(box.at(c.l + x, c.t + y)) << "(" << x << ", " << y << ")";

    const std::vector<bool> outside = reach(box, box.left, box.top, true);
    EXPECT_FALSE(box.at(mx, my));
    EXPECT_FALSE(outside[static_cast<size_t>(my - box.top) * box.width + (mx - box.left)]) << "the line has a gap";
    std::string thick;  // the first pixel of the line away from the outside
    for (int y = c.t; y <= c.b && thick.empty(); ++y) {
        for (int x = c.l; x <= c.r && thick.empty(); ++x) {
            if (!box.at(x, y)) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    touches = touches || outside[static_cast<size_t>(y + dy - box.top) * box.width + (x + dx - box.left)];
                }
            }
            if (!touches) thick = "(" + std::to_string(x - c.l) + ", " + std::to_string(y - c.t) + ")";
        }
    }
    EXPECT_EQ(thick, "");
}

// Five outlines one pixel apart, the shape the innermost, as the panel and
// the buttons nest theirs: every black pixel is outside them all or inside
// them all, none is left between two.
TEST_P(SteepOutlineTest, NestedOutlinesLeaveNoHoles) {
    const SteepOutline& c = GetParam();
    setLineColor(0xFFFFFF);
    for (int i = 0; i < 5; ++i) roundRect(c.l - i, c.t - i, c.r + i, c.b + i, c.ew, c.eh);
    const Box box = grabAround(c, 6);
    const std::vector<bool> outside = reach(box, box.left, box.top, false);
    const std::vector<bool> inside = reach(box, (c.l + c.r) / 2, (c.t + c.b) / 2, false);
    std::string holes;  // from the top-left corner
    for (int y = box.top; y < box.top + box.height; ++y) {
        for (int x = box.left; x < box.left + box.width; ++x) {
            const size_t i = static_cast<size_t>(y - box.top) * box.width + (x - box.left);
            if (!box.set[i] && !outside[i] && !inside[i]) {
                holes += " (" + std::to_string(x - c.l) + ", " + std::to_string(y - c.t) + ")";
            }
        }
    }
    EXPECT_EQ(holes, "");
}

INSTANTIATE_TEST_SUITE_P(
    Corners, SteepOutlineTest,
    ::testing::Values(SteepOutline{"Narrow3x5", 0, 0, 2, 4, 2, 6, {{1, 1}, {1, 3}}},
                      SteepOutline{"Tall8x200", 0, 0, 40, 120, 8, 200, {}},
                      SteepOutline{"Flat200x8", 0, 0, 120, 40, 200, 8, {}},
                      SteepOutline{"Column12x200", 0, 0, 6, 100, 12, 200, {}},
                      SteepOutline{"Row200x12", 0, 0, 100, 6, 200, 12, {}},
                      SteepOutline{"Tall4x300", 0, 0, 4, 150, 4, 300, {}},
                      SteepOutline{"Flat120x4", 0, 0, 60, 30, 120, 4, {}},
                      SteepOutline{"Panel20x20", 0, 0, 150, 264, 20, 20, {}}),
    [](const ::testing::TestParamInfo<SteepOutline>& info) { return std::string(info.param.name); });

TEST_F(ScreenBase, TextIsPlacedByFormatAndClippedToItsRectangle) {
    const Rect rect{100, 100, 300, 140};
    auto inkColumns = [&] {
        int first = -1, last = -1;
        for (int x = win(rect.left) - 5; x < win(rect.right) + 5; ++x) {
            for (int y = win(rect.top); y < win(rect.bottom); ++y) {
                if (headless::shownPixel(x, y) == 0xFFFFFFu) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
        }
        return std::pair<int, int>(first, last);
    };
    drawTextInRect(L"HELLO", rect, TEXT_LEFT);
    const auto left = inkColumns();
    ASSERT_GE(left.first, win(rect.left));
    EXPECT_LT(left.first, win(rect.left) + 4);
    clearRect(rect.left, rect.top, rect.right, rect.bottom);
    drawTextInRect(L"HELLO", rect, TEXT_RIGHT);
    const auto right = inkColumns();
    EXPECT_LT(right.second, win(rect.right));
    EXPECT_GT(right.second, win(rect.right) - 4);
    clearRect(rect.left, rect.top, rect.right, rect.bottom);
    drawTextInRect(L"HELLO", rect, TEXT_CENTER);
    const auto centred = inkColumns();
    const int middle = (centred.first + centred.second) / 2;
    EXPECT_NEAR(middle, win(200), 3);

    // A text wider than its rectangle never paints outside it, and its
    // black box erases what was under it.
    setFillColor(0x00FF00);
    solidRect(0, 200, 400, 240);
    drawTextInRect(L"A MUCH TOO LONG LINE FOR THIS BOX", Rect{150, 210, 200, 230}, TEXT_CENTER);
    for (int y = win(200); y <= win(240); ++y) {
        EXPECT_EQ(headless::shownPixel(win(149), y), 0x00FF00u);
        EXPECT_EQ(headless::shownPixel(win(200), y), 0x00FF00u);
    }
    EXPECT_EQ(headless::shownPixel(win(175), win(209)), 0x00FF00u);
}

TEST_F(ScreenBase, ButtonHoverAndClickEdges) {
    Button b;
    b.set(150, 35, 5, 624, 274, L"START");
    b.draw();
    const int outline = win(624 + 75);  // a pixel of the outer outline, top edge
    EXPECT_EQ(headless::shownPixel(outline, win(274)), COLOR_DARK_GREY);

    struct Case {
        int x, y;  // drawing coordinates
        std::uint32_t kind;
        bool over, clicked;
    } cases[] = {
        {624, 290, MOUSE_LEFT_UP, false, false},   // on the left edge
        {774, 290, MOUSE_LEFT_UP, false, false},   // on the right edge
        {700, 274, MOUSE_LEFT_UP, false, false},   // on the top edge
        {700, 309, MOUSE_LEFT_UP, false, false},   // on the bottom edge
        {625, 275, MOUSE_LEFT_UP, true, true},     // just inside
        {773, 308, MOUSE_LEFT_UP, true, true},
        {700, 290, MOUSE_MOVE, true, false},       // hover only
        {700, 290, MOUSE_LEFT_DOWN, true, false},  // pressed, not yet released
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " kind " << c.kind);
        lastMouseMessage = MouseMessage{c.kind, 0, static_cast<std::int16_t>(win(c.x)),
                                        static_cast<std::int16_t>(win(c.y)), 0};
        EXPECT_EQ(b.isClicked(), c.clicked);
        EXPECT_EQ(headless::shownPixel(outline, win(274)), c.over ? COLOR_WHITE : COLOR_DARK_GREY);
        EXPECT_EQ(lastMouseMessage.kind, c.clicked ? MOUSE_MOVE : c.kind) << "a click is consumed";
    }
}

TEST_F(ScreenBase, OneClickIsSeenByOneButtonOnly) {
    Button first, second;
    first.set(150, 35, 5, 624, 274, L"A");
    second = first;  // the same place: both are under the pointer
    headless::clickAt(headless::now(), win(700), win(290));
    headless::advance(0);
    pumpMouse();
    EXPECT_EQ(headless::sounds().size(), 0u);
    EXPECT_TRUE(first.isClicked());
    EXPECT_FALSE(second.isClicked());
    EXPECT_FALSE(first.isClicked()) << "nor by a later pass";
    ASSERT_EQ(headless::sounds().size(), 1u);
    EXPECT_EQ(fixture::slashed(headless::sounds()[0].path), "RESOURCES/SOUNDS/CLICK.WAV");
}

TEST_F(ScreenBase, PumpKeepsOnlyTheLastMessage) {
    Button b;
    b.set(150, 35, 5, 624, 274, L"A");
    headless::clickAt(headless::now(), win(700), win(290));
    headless::mouseAt(headless::now(), MOUSE_MOVE, win(701), win(290));
    headless::advance(0);
    pumpMouse();
    EXPECT_FALSE(b.isClicked()) << "a click followed by a move in the same pass is lost";
    EXPECT_EQ(lastMouseMessage.x, win(701));

    // The queue holds at most 63 messages.
    for (int i = 0; i < 100; ++i) headless::mouseAt(headless::now(), MOUSE_MOVE, i, 0);
    headless::advance(0);
    int taken = 0;
    while (peekMouseMessage()) {
        lastMouseMessage = getMouseMessage();
        ++taken;
    }
    EXPECT_EQ(taken, MOUSE_QUEUE_LIMIT);
    EXPECT_EQ(lastMouseMessage.x, MOUSE_QUEUE_LIMIT - 1) << "later messages are dropped";
}

TEST_F(ScreenBase, PollKeysTakesTheFirstKeyInPriority) {
    struct Case {
        std::vector<Key> down;
        int expected;
    } cases[] = {
        {{}, -1},
        {{Key::Escape, Key::W, Key::P}, 0},
        {{Key::W, Key::D}, 2},
        {{Key::E}, 3},
        {{Key::D}, 4},
        {{Key::C}, 5},
        {{Key::S}, 6},
        {{Key::X}, 6},
        {{Key::S, Key::X}, 6},
        {{Key::Z}, 7},
        {{Key::A, Key::Q}, 8},
        {{Key::Q}, 9},
        {{Key::P}, 1},
        {{Key::P, Key::Q}, 9},
    };
    for (const Case& c : cases) {
        headless::reset();
        for (Key k : c.down) headless::setKey(k, true);
        EXPECT_EQ(pollKeys(), c.expected);
    }
}

TEST_F(ScreenBase, ArrowsAndKeypadCountAsTheLetterInTheirDirection) {
    using P = PhysicalKey;
    struct Case {
        std::vector<PhysicalKey> down;
        int expected;
    } cases[] = {
        {{P::Up}, 2},      {{P::Keypad8}, 2},  {{P::Keypad9}, 3}, {{P::Right}, 4},   {{P::Keypad6}, 4},
        {{P::Keypad3}, 5}, {{P::Down}, 6},     {{P::Keypad2}, 6}, {{P::Keypad1}, 7}, {{P::Left}, 8},
        {{P::Keypad4}, 8}, {{P::Keypad7}, 9},
        // The order of the letters decides, whichever key stands for them.
        {{P::Left, P::Keypad8}, 2},
        {{P::Down, P::Right}, 4},
        {{P::Keypad7, P::P}, 9},
        {{P::Up, P::Escape}, 0},
        {{P::Keypad1, P::Keypad4}, 7},
    };
    for (const Case& c : cases) {
        headless::reset();
        for (PhysicalKey k : c.down) headless::setPhysicalKey(k, true);
        EXPECT_EQ(pollKeys(), c.expected) << "first key " << static_cast<int>(c.down[0]);
    }
}

TEST_F(ScreenBase, ClicksLandOnTheCanvasPixelUnderThemAtEveryScale) {
    for (int scale = 1; scale <= 3; ++scale) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        closeWindow();
        headless::reset();
        setWindowScale(scale);
        ASSERT_TRUE(openWindow(WINDOW_WIDTH, WINDOW_HEIGHT, 0));
        ASSERT_EQ(headless::windowScale(), scale);
        setOrigin(10, 10);
        Button b;
        b.set(150, 35, 5, 624, 274, L"START");
        b.draw();
        // Window pixels: the first and last of the square that shows a canvas pixel.
        auto first = [scale](int drawing) { return win(drawing) * scale; };
        auto last = [scale](int drawing) { return win(drawing) * scale + scale - 1; };
        struct Case {
            int x, y;  // window pixels
            bool clicked;
        } cases[] = {
            {last(624), first(290), false},  // the left edge, at its right end
            {first(625), first(290), true},  // the pixel inside it
            {first(774), last(290), false},  // the right edge, at its left end
            {last(773), last(290), true},
            {first(700), last(274), false},  // the top edge, at its bottom
            {first(700), first(275), true},
            {last(700), first(309), false},  // the bottom edge, at its top
            {last(700), last(308), true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "window pixel " << c.x << "," << c.y);
            headless::clickAt(headless::now(), c.x, c.y);
            headless::advance(1);
            pumpMouse();
            EXPECT_EQ(b.isClicked(), c.clicked);
        }
    }
    EXPECT_EQ(windowToCanvas(-1, 0, 3 * WINDOW_WIDTH, WINDOW_WIDTH), -1) << "left of the window stays left of the canvas";
    EXPECT_EQ(windowToCanvas(-3, 0, 3 * WINDOW_WIDTH, WINDOW_WIDTH), -1);
    EXPECT_EQ(windowToCanvas(-4, 0, 3 * WINDOW_WIDTH, WINDOW_WIDTH), -2);
}

TEST(WindowScale, WindowPixelsMapBackAtFractionalAndFullScreenScales) {
    struct Case {
        int p, offset, shown, size, canvas;
    } cases[] = {
        // Full screen at 1920 x 1080: the picture 1395 wide from x = 262.
        {262, 262, 1395, WINDOW_WIDTH, 0},
        {261, 262, 1395, WINDOW_WIDTH, -1},  // the last pixel of the left border
        {262 + 1394, 262, 1395, WINDOW_WIDTH, WINDOW_WIDTH - 1},
        {262 + 1395, 262, 1395, WINDOW_WIDTH, WINDOW_WIDTH},  // the first of the right border
        {1919, 262, 1395, WINDOW_WIDTH, 966},
        {0, 262, 1395, WINDOW_WIDTH, -153},
        {697 + 262, 262, 1395, WINDOW_WIDTH, 406},  // 697 * 814 / 1395 = 406.7
        // A window at 0.873 of the canvas (710 x 550) on a small screen.
        {0, 0, 710, WINDOW_WIDTH, 0},
        {709, 0, 710, WINDOW_WIDTH, 812},
        {710, 0, 710, WINDOW_WIDTH, WINDOW_WIDTH},
        {355, 0, 710, WINDOW_WIDTH, 407},
        {-1, 0, 710, WINDOW_WIDTH, -2},
        {549, 0, 550, WINDOW_HEIGHT, 628},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowToCanvas(c.p, c.offset, c.shown, c.size), c.canvas)
            << "window pixel " << c.p << ", picture " << c.shown << " from " << c.offset;
    }
}

TEST(WindowScale, TheFullScreenPictureIsCentredAndAsLargeAsFits) {
    struct Case {
        int width, height;
        bool whole;
        View view;
    } cases[] = {
        {1920, 1080, false, {262, 0, 1395, 1080}},  // the height comes first
        {1024, 600, false, {124, 0, 775, 600}},
        {1024, 768, false, {16, 0, 992, 768}},
        {1628, 1260, false, {0, 0, 1628, 1260}},  // exactly twice
        {1920, 1080, true, {553, 225, 814, 630}},  // whole factors: 1
        {3840, 2160, true, {699, 135, 2442, 1890}},
        {800, 600, true, {-7, -15, 814, 630}},  // never below 1: the edges fall off
    };
    for (const Case& c : cases) {
        const View v = centredView(c.width, c.height, c.whole);
        EXPECT_EQ(v, c.view) << c.width << " x " << c.height << (c.whole ? " whole" : "") << ": " << v.x << ","
                             << v.y << " " << v.width << " x " << v.height;
    }
}

TEST(WindowScale, ScreensSmallerThanTheWindowGetASmallerOne) {
    struct Case {
        int scale, width, height;
        View view;
        bool tooLarge;
    } cases[] = {
        {FITTING_WINDOW_SCALE, 1024, 600, {0, 0, 710, 550}, false},  // 1004 x 550 left inside the frame
        {FITTING_WINDOW_SCALE, 1366, 768 - 32, {0, 0, 814, 630}, false},  // a panel, and still room
        {FITTING_WINDOW_SCALE, 1366, 700 - 32, {0, 0, 798, 618}, false},
        {FITTING_WINDOW_SCALE, 1920, 1080, {0, 0, 814, 630}, false},
        {FITTING_WINDOW_SCALE, 0, 0, {0, 0, 814, 630}, false},  // no display known: scale 1
        {FITTING_WINDOW_SCALE, 200, 150, {0, 0, 325, 252}, false},  // never below 40 %
        {1, 1024, 600, {0, 0, 814, 630}, true},  // asked for: honoured, and told
        {2, 1920, 1080, {0, 0, 1628, 1260}, true},
        {2, 2560, 1440, {0, 0, 1628, 1260}, false},
    };
    for (const Case& c : cases) {
        bool tooLarge = !c.tooLarge;
        const View v = windowView(c.scale, c.width, c.height, &tooLarge);
        EXPECT_EQ(v, c.view) << "scale " << c.scale << " on " << c.width << " x " << c.height << ": " << v.width
                             << " x " << v.height;
        EXPECT_EQ(tooLarge, c.tooLarge) << "scale " << c.scale << " on " << c.width << " x " << c.height;
    }
}

TEST_F(ScreenBase, InFullScreenClicksLandThroughThePictureAndTheBorderDoesNothing) {
    closeWindow();
    headless::reset();
    headless::setScreen(1920, 1080);
    setFullscreen(true, false);
    ASSERT_TRUE(openWindow(WINDOW_WIDTH, WINDOW_HEIGHT, 0));
    ASSERT_TRUE(headless::isFullscreen());
    const View v = headless::shownView();
    ASSERT_EQ(v, (View{262, 0, 1395, 1080}));
    setOrigin(10, 10);
    Button b;
    b.set(150, 35, 5, 624, 274, L"START");
    b.draw();
    // Screen pixel of a canvas pixel's centre.
    auto sx = [&](double canvas) { return v.x + static_cast<int>((canvas + 0.5) * v.width / WINDOW_WIDTH); };
    auto sy = [&](double canvas) { return v.y + static_cast<int>((canvas + 0.5) * v.height / WINDOW_HEIGHT); };
    struct Case {
        const char* what;
        int x, y;
        bool clicked;
    } cases[] = {
        {"the middle of START", sx(win(699)), sy(win(291)), true},
        {"just inside its left edge", sx(win(625)), sy(win(291)), true},
        {"on its left edge", sx(win(624)), sy(win(291)), false},
        {"the right border, level with START", 1919, sy(win(291)), false},
        {"the left border", 100, sy(win(291)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::clickAt(headless::now(), c.x, c.y);
        headless::advance(1);
        pumpMouse();
        EXPECT_EQ(b.isClicked(), c.clicked);
    }
    // Back in a window (F11), the same window pixels are plain canvas pixels again.
    headless::fullscreenSwitchAt(headless::now());
    headless::advance(1);
    EXPECT_FALSE(headless::isFullscreen());
    headless::clickAt(headless::now(), win(699), win(291));
    headless::advance(1);
    pumpMouse();
    EXPECT_TRUE(b.isClicked());
    setFullscreen(false, false);
}

TEST(WindowScale, TheLargestWindowThatFitsTheUsableArea) {
    struct Case {
        int width, height, scale;
    } cases[] = {
        {3840, 2160 - 48, 3},  // 4K with a panel
        {3840, 2160, 3},       // 4 would be 2520 high
        {2560, 1440 - 32, 2},
        {1920, 1080, 1},
        {1628 + 20, 1260 + 50, 2},  // exactly room for the title bar and borders
        {1628 + 19, 1260 + 50, 1},
        {1628 + 20, 1260 + 49, 1},
        {7680, 4320, 4},  // 8K: at most 4
        {640, 480, 1},    // smaller than the window: still 1
        {0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fittingScale(c.width, c.height), c.scale) << c.width << " x " << c.height;
    }
}

// ctest runs every test in a process of its own, so this is the program's
// first wait. Run among other tests in one process, an earlier test may have
// made the first wait already.
TEST(Pacing, FirstWaitLastsFullyFromThatCall) {
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto* suite = unit->GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const auto* test = suite->GetTestInfo(j);
            if (test != unit->current_test_info() && test->result()->start_timestamp() != 0) {
                GTEST_SKIP() << "not the process's first test";
            }
        }
    }
    headless::reset(5000);
    waitTicks(10);
    EXPECT_EQ(headless::now(), 5010u);
}

TEST(Pacing, WaitTicksMeasuresFromThePreviousReturn) {
    headless::reset(5000);
    waitTicks(0);
    waitTicks(10);
    EXPECT_EQ(headless::now(), 5010u);
    headless::advance(4);  // work between two waits counts toward the next
    waitTicks(10);
    EXPECT_EQ(headless::now(), 5020u);
    headless::advance(25);  // a wait whose time has passed returns at once
    waitTicks(10);
    EXPECT_EQ(headless::now(), 5045u);
    waitTicks(0);
    EXPECT_EQ(headless::now(), 5045u);
}

TEST(Pacing, WaitTicksLastsAcrossTheCounterWrap) {
    headless::reset(0xFFFFFFF0u);
    waitTicks(0);
    const std::uint32_t start = headless::now();
    waitTicks(40);
    EXPECT_EQ(headless::now() - start, 40u);
    EXPECT_LT(headless::now(), 0x100u) << "the counter wrapped during the wait";
}

TEST(Pacing, ScriptedEventsFireDuringWaits) {
    headless::reset(100);
    std::vector<std::uint32_t> fired;
    headless::at(105, [&] { fired.push_back(headless::now()); });
    headless::at(103, [&] { fired.push_back(headless::now()); });
    headless::keyAt(104, Key::P, true);
    waitTicks(0);
    waitTicks(1);
    EXPECT_FALSE(keyDown(Key::P));
    waitTicks(10);
    EXPECT_TRUE(keyDown(Key::P));
    EXPECT_EQ(fired, (std::vector<std::uint32_t>{103, 105}));
    EXPECT_EQ(elapsedMs(), static_cast<std::int32_t>(headless::now() - 100));
}

}  // namespace
