// The shown image after whole menus and games, checked against a plain per-pixel reference of every drawing call.
//
// The test executable is linked with ld --wrap for each drawing call (see
// CMakeLists.txt): every call the game makes reaches the wrapper below
// first, which draws it on the reference, then the real canvas. However the
// canvas saves work, the two must agree on every pixel at every tick.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/sounds.h"
#include "fixture.h"
#include "game/board.h"
#include "game/random.h"
#include "platform/files.h"
#include "platform/backend.h"
#include "screens/main_interface.h"

namespace {

using fixture::win;

constexpr int W = WINDOW_WIDTH;
constexpr int H = WINDOW_HEIGHT;

// The drawing operations done the simple way: pixel by pixel, everything
// drawn every time, the whole image copied on every flush.
class ReferenceCanvas {
public:
    ReferenceCanvas() { reset(); }

    void reset() {
        canvas_.assign(static_cast<size_t>(W) * H, 0);
        front_ = canvas_;
        batch_ = false;
        originX_ = originY_ = 0;
        line_ = fill_ = 0xFFFFFF;
    }
    void setOrigin(int x, int y) {
        originX_ = x;
        originY_ = y;
    }
    void setLineColor(Color c) { line_ = c; }
    void setFillColor(Color c) { fill_ = c; }
    void solidRect(int l, int t, int r, int b) { fillRect(l, t, r, b, fill_); }
    void fillRect(int l, int t, int r, int b, Color c) {
        for (int y = std::min(t, b); y <= std::max(t, b); ++y) {
            for (int x = std::min(l, r); x <= std::max(l, r); ++x) set(x + originX_, y + originY_, c);
        }
    }
    void roundRect(int l, int t, int r, int b, int ew, int eh, bool filled) {
        const Shape s(l + originX_, t + originY_, r + originX_, b + originY_, ew, eh);
        const Color c = filled ? 0 : line_;
        for (const auto& [x, y] : pixelsOf(s, filled)) set(s.l + x, s.t + y, c);
    }
    void text(const std::wstring& text, const Rect& rect, int format) {
        const TextMask& mask = renderText(text);
        const int l = rect.left + originX_, t = rect.top + originY_;
        const int r = rect.right + originX_, b = rect.bottom + originY_;
        int x0 = l;
        if (format == TEXT_CENTER) x0 = l + (r - l - mask.width) / 2;
        if (format == TEXT_RIGHT) x0 = r - mask.width;
        const int y0 = t + (b - t - mask.height) / 2;
        for (int j = 0; j < mask.height; ++j) {
            for (int i = 0; i < mask.width; ++i) {
                const int x = x0 + i, y = y0 + j;
                if (x < l || x >= r || y < t || y >= b) continue;
                set(x, y, mask.bits[static_cast<size_t>(j) * mask.width + i] ? 0xFFFFFF : 0);
            }
        }
    }
    void clearAll() { std::fill(canvas_.begin(), canvas_.end(), 0u); }
    void beginBatch() {
        front_ = canvas_;
        batch_ = true;
    }
    void flushBatch() {
        if (batch_) front_ = canvas_;
    }
    void endBatch() { batch_ = false; }

    const std::vector<Color>& canvas() const { return canvas_; }
    const std::vector<Color>& shown() const { return batch_ ? front_ : canvas_; }

private:
    // A rectangle with elliptic corners, in window coordinates.
    struct Shape {
        int l, t, r, b, rx, ry;
        Shape(int left, int top, int right, int bottom, int ew, int eh)
            : l(std::min(left, right)), t(std::min(top, bottom)), r(std::max(left, right)),
              b(std::max(top, bottom)), rx(std::clamp(std::abs(ew) / 2, 0, (r - l) / 2)),
              ry(std::clamp(std::abs(eh) / 2, 0, (b - t) / 2)) {}

        bool contains(int x, int y) const {
            if (x < l || x > r || y < t || y > b) return false;
            const int cx = std::clamp(x, l + rx, r - rx);
            const int cy = std::clamp(y, t + ry, b - ry);
            if (cx == x || cy == y) return true;
            const double dx = (x - cx) / (rx + 0.5);
            const double dy = (y - cy) / (ry + 0.5);
            return dx * dx + dy * dy <= 1.0;
        }
        // Inside, with a neighbour (diagonals included) outside.
        bool onOutline(int x, int y) const {
            if (!contains(x, y)) return false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!contains(x + dx, y + dy)) return true;
                }
            }
            return false;
        }
    };

    // Every pixel of the box tested, once per size of shape.
    const std::vector<std::pair<int, int>>& pixelsOf(const Shape& s, bool filled) {
        auto& pixels = shapes_[{s.r - s.l, s.b - s.t, s.rx, s.ry, filled}];
        if (pixels.empty()) {
            for (int y = s.t; y <= s.b; ++y) {
                for (int x = s.l; x <= s.r; ++x) {
                    if (filled ? s.contains(x, y) : s.onOutline(x, y)) pixels.emplace_back(x - s.l, y - s.t);
                }
            }
        }
        return pixels;
    }

    void set(int x, int y, Color c) {
        if (x >= 0 && y >= 0 && x < W && y < H) canvas_[static_cast<size_t>(y) * W + x] = c;
    }

    std::vector<Color> canvas_, front_;
    bool batch_ = false;
    int originX_ = 0, originY_ = 0;
    Color line_ = 0xFFFFFF, fill_ = 0xFFFFFF;
    std::map<std::vector<int>, std::vector<std::pair<int, int>>> shapes_;
};

ReferenceCanvas* reference = nullptr;

}  // namespace

// The wrappers: the mangled names of the calls of platform/video.h and
// resetCanvas of platform/backend.h, as listed in CMakeLists.txt.
extern "C" {
void __real__Z11resetCanvasv();
void __real__Z9setOriginii(int, int);
void __real__Z12setLineColorj(Color);
void __real__Z12setFillColorj(Color);
void __real__Z9solidRectiiii(int, int, int, int);
void __real__Z9clearRectiiii(int, int, int, int);
void __real__Z9roundRectiiiiii(int, int, int, int, int, int);
void __real__Z14clearRoundRectiiiiii(int, int, int, int, int, int);
void __real__Z14drawTextInRectRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEERK4Recti(const std::wstring&,
                                                                                           const Rect&, int);
void __real__Z11clearDevicev();
void __real__Z10beginBatchv();
void __real__Z10flushBatchv();
void __real__Z8endBatchv();

void __wrap__Z11resetCanvasv() {
    if (reference) reference->reset();
    __real__Z11resetCanvasv();
}
void __wrap__Z9setOriginii(int x, int y) {
    if (reference) reference->setOrigin(x, y);
    __real__Z9setOriginii(x, y);
}
void __wrap__Z12setLineColorj(Color c) {
    if (reference) reference->setLineColor(c);
    __real__Z12setLineColorj(c);
}
void __wrap__Z12setFillColorj(Color c) {
    if (reference) reference->setFillColor(c);
    __real__Z12setFillColorj(c);
}
void __wrap__Z9solidRectiiii(int l, int t, int r, int b) {
    if (reference) reference->solidRect(l, t, r, b);
    __real__Z9solidRectiiii(l, t, r, b);
}
void __wrap__Z9clearRectiiii(int l, int t, int r, int b) {
    if (reference) reference->fillRect(l, t, r, b, 0);
    __real__Z9clearRectiiii(l, t, r, b);
}
void __wrap__Z9roundRectiiiiii(int l, int t, int r, int b, int ew, int eh) {
    if (reference) reference->roundRect(l, t, r, b, ew, eh, false);
    if (fixture::onRoundRect) fixture::onRoundRect(Rect{l, t, r, b});
    __real__Z9roundRectiiiiii(l, t, r, b, ew, eh);
}
void __wrap__Z14clearRoundRectiiiiii(int l, int t, int r, int b, int ew, int eh) {
    if (reference) reference->roundRect(l, t, r, b, ew, eh, true);
    __real__Z14clearRoundRectiiiiii(l, t, r, b, ew, eh);
}
void __wrap__Z14drawTextInRectRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEERK4Recti(const std::wstring& text,
                                                                                           const Rect& rect,
                                                                                           int format) {
    if (reference) reference->text(text, rect, format);
    if (fixture::onText) fixture::onText(text, rect, format);
    __real__Z14drawTextInRectRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEERK4Recti(text, rect, format);
}
void __wrap__Z11clearDevicev() {
    if (reference) reference->clearAll();
    __real__Z11clearDevicev();
}
void __wrap__Z10beginBatchv() {
    if (reference) reference->beginBatch();
    __real__Z10beginBatchv();
}
void __wrap__Z10flushBatchv() {
    if (reference) reference->flushBatch();
    __real__Z10flushBatchv();
}
void __wrap__Z8endBatchv() {
    if (reference) reference->endBatch();
    __real__Z8endBatchv();
}
}

namespace {

using ReferencePixels = fixture::GameTest;

// Where the first pixel of two images differs, as "(x, y) a b", or "".
std::string firstDifference(const Color* a, const std::vector<Color>& b) {
    if (std::memcmp(a, b.data(), b.size() * sizeof(Color)) == 0) return "";
    size_t i = 0;
    while (a[i] == b[i]) ++i;
    return "(" + std::to_string(i % W) + ", " + std::to_string(i / W) + ") " + std::to_string(a[i]) + " instead of " +
           std::to_string(b[i]);
}

// The whole image the window should show now, put together row by row.
std::vector<Color> shownImage() {
    std::vector<Color> image(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y) std::memcpy(&image[static_cast<size_t>(y) * W], shownRow(y), W * sizeof(Color));
    return image;
}

// What a backend does: copies the rows and columns the canvas reports
// changed from the shown image to the window.
void showChange(std::vector<Color>& window) {
    const RowSpan change = takeShownChange();
    const int x0 = std::max(change.left, 0);
    const int x1 = std::min(change.right, W - 1);
    for (int y = std::max(change.first, 0); y <= std::min(change.last, H - 1) && x0 <= x1; ++y) {
        std::memcpy(&window[static_cast<size_t>(y) * W + x0], shownRow(y) + x0, (x1 - x0 + 1) * sizeof(Color));
    }
}

// The menu with its wandering title and the pointer over its buttons; a
// game steered in squares with a pause; the menu again until Esc. At every
// tick the window's image is what a backend shows.
TEST_F(ReferencePixels, MenuAndGameShowWhatThePlainReferenceDraws) {
    ReferenceCanvas plain;
    reference = &plain;
    ASSERT_TRUE(openWindow(WINDOW_WIDTH, WINDOW_HEIGHT, 0));
    setOrigin(10, 10);
    seedGameRandom(8);
    settings.isWallHacker = 1;
    // Pacing starts from now, whatever an earlier test in this process left:
    // otherwise the menu's first wait may return before the first check and
    // present (and so hide from the check) the menu's first rows.
    waitTicks(0);

    std::vector<Color> window = shownImage();
    std::string canvasFault, windowFault;
    int checks = 0;
    bool running = true;
    std::function<void()> check = [&] {
        showChange(window);
        if (canvasFault.empty()) {
            canvasFault = firstDifference(canvasImage(), plain.canvas());
            if (!canvasFault.empty()) canvasFault += " at tick " + std::to_string(headless::now());
        }
        if (windowFault.empty()) {
            windowFault = firstDifference(window.data(), plain.shown());
            if (!windowFault.empty()) windowFault += " at tick " + std::to_string(headless::now());
        }
        ++checks;
        if (running) headless::at(headless::now() + 1, check);
    };
    const std::uint32_t t0 = headless::now();
    headless::at(t0 + 1, check);

    // The menu: the pointer passes over every button and the title.
    for (int i = 0; i < 6; ++i) {
        const int top = i < 5 ? std::vector<int>{SLOT_1, SLOT_2, SLOT_3, SLOT_4, SLOT_BOTTOM}[i] : 250;
        const int left = i < 5 ? COLUMN_LEFT + 75 : 250;
        headless::mouseAt(t0 + 200 + 150 * i, MOUSE_MOVE, win(left), win(top + 17));
    }
    headless::mouseAt(t0 + 1200, MOUSE_MOVE, win(300), win(590));
    fixture::clickButton(t0 + 1500, columnButton(SLOT_1, L"START"));
    // The game: squares of 300 ms sides, a pause, back to the menu.
    const Key turns[] = {Key::D, Key::S, Key::A, Key::W};
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t at = t0 + 1600 + 300 * i + (i >= 8 ? 800 : 0);  // no turn during the pause
        headless::keyAt(at, turns[i % 4], true);
        headless::keyAt(at + 50, turns[i % 4], false);
    }
    // Foods ahead of the snake running right: the score and the time left
    // of the invincible effect change in the panel.
    headless::at(t0 + 1700, [] {
        Cell head{0, 0};
        for (int x = 1; x <= FIELD_LAST; ++x) {
            for (int y = 1; y <= FIELD_LAST; ++y) {
                if (board[x][y] == CELL_SNAKE && x > head.x) head = Cell{x, y};
            }
        }
        const std::pair<int, std::uint32_t> foods[] = {{2, CELL_NORMAL_FOOD}, {4, CELL_INVINCIBLE_FOOD}};
        for (const auto& [ahead, kind] : foods) {
            const int x = (head.x + ahead - 1) % FIELD_LAST + 1;
            board[x][head.y] = kind;
            fillCell(x, head.y, kind == CELL_NORMAL_FOOD ? COLOR_WHITE : COLOR_LIGHT_RED);
        }
    });
    headless::keyAt(t0 + 4000, Key::P, true);
    headless::keyAt(t0 + 4050, Key::P, false);
    fixture::clickButton(t0 + 4600, columnButton(SLOT_BOTTOM, L"BACK"));
    headless::mouseAt(t0 + 5200, MOUSE_MOVE, win(COLUMN_LEFT + 75), win(SLOT_BOTTOM + 17));
    fixture::clickButton(t0 + 7000, columnButton(SLOT_BOTTOM, L"BACK TO MENU"));
    headless::keyAt(t0 + 7800, Key::Escape, true);

    MainInterface menu;
    menu.run();
    running = false;
    reference = nullptr;

    // The script ran its course: the game was paused and left by BACK TO
    // MENU, and Esc left the menu.
    std::vector<std::string> played;
    for (const headless::SoundEvent& e : headless::sounds()) played.push_back(e.path);
    EXPECT_EQ(played, (std::vector<std::string>{hostPath(SOUND_CLICK), hostPath(SOUND_START),
                                                hostPath(SOUND_NORMAL_FOOD), hostPath(SOUND_SPECIAL_FOOD),
                                                hostPath(SOUND_CLICK), hostPath(SOUND_CLICK)}));
    EXPECT_EQ(headless::now(), t0 + 7800);
    EXPECT_EQ(checks, 7800);
    EXPECT_EQ(canvasFault, "");
    EXPECT_EQ(windowFault, "");
}

// Drawings repeated with something else in between, each compared with the
// reference as soon as it is done: a canvas that skips repeated work must
// still notice what changed under it.
TEST_F(ReferencePixels, RepeatedDrawingsAfterOtherDrawingsMatchTheReference) {
    ReferenceCanvas plain;
    reference = &plain;
    ASSERT_TRUE(openWindow(WINDOW_WIDTH, WINDOW_HEIGHT, 0));
    setOrigin(10, 10);
    const Rect slot{700, 100, 760, 130};
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"an outline", [] { roundRect(100, 100, 250, 135, 10, 10); }},
        {"the same outline in another colour", [] {
             setLineColor(0x555555);
             roundRect(100, 100, 250, 135, 10, 10);
         }},
        {"the first colour again", [] {
             setLineColor(0xFFFFFF);
             roundRect(100, 100, 250, 135, 10, 10);
         }},
        {"a rectangle over its corner, then the outline", [] {
             setFillColor(0x123456);
             solidRect(90, 90, 104, 104);
             roundRect(100, 100, 250, 135, 10, 10);
         }},
        {"the outline cleared inside, then again", [] {
             clearRoundRect(100, 100, 250, 135, 10, 10);
             roundRect(100, 100, 250, 135, 10, 10);
         }},
        {"a number", [&] { drawTextInRect(L"12", slot, TEXT_CENTER); }},
        {"another number of the same width in the same place", [&] { drawTextInRect(L"34", slot, TEXT_CENTER); }},
        {"the first number again", [&] { drawTextInRect(L"12", slot, TEXT_CENTER); }},
        {"a text cut by the window's edge, twice", [] {
             drawTextInRect(L"EDGE OF THE WINDOW", Rect{700, 590, 900, 640}, TEXT_LEFT);
             drawTextInRect(L"EDGE OF THE WINDOW", Rect{700, 590, 900, 640}, TEXT_LEFT);
         }},
        {"an outline across the board and the panel", [] { roundRect(550, 100, 700, 135, 10, 10); }},
        {"a rectangle over its right end, then the outline", [] {
             solidRect(680, 95, 700, 105);
             roundRect(550, 100, 700, 135, 10, 10);
         }},
        {"a rectangle over its left end, then the outline", [] {
             solidRect(545, 130, 560, 140);
             roundRect(550, 100, 700, 135, 10, 10);
         }},
        {"a text across the board and the panel, covered, then again", [] {
             const Rect across{540, 150, 700, 180};
             drawTextInRect(L"ACROSS THE LINE", across, TEXT_CENTER);
             solidRect(650, 150, 700, 180);
             drawTextInRect(L"ACROSS THE LINE", across, TEXT_CENTER);
         }},
        {"an outline on the panel, the board drawn on, the outline again", [] {
             roundRect(700, 200, 780, 230, 10, 10);
             solidRect(100, 200, 300, 230);
             solidRect(720, 195, 730, 205);
             roundRect(700, 200, 780, 230, 10, 10);
         }},
        {"an outline moved by the origin", [] {
             setOrigin(11, 10);
             roundRect(100, 100, 250, 135, 10, 10);
             setOrigin(10, 10);
         }},
        {"everything cleared, then the outline", [] {
             clearDevice();
             roundRect(100, 100, 250, 135, 10, 10);
         }},
        {"in batch mode, drawn but not flushed", [] {
             beginBatch();
             setLineColor(0x555555);
             roundRect(100, 100, 250, 135, 10, 10);
         }},
        {"flushed", [] { flushBatch(); }},
        {"drawn over twice, a text included, not flushed", [] {
             setFillColor(0x123456);
             solidRect(120, 110, 200, 125);
             drawTextInRect(L"12", Rect{100, 100, 250, 135}, TEXT_CENTER);
             solidRect(0, 118, 799, 119);
         }},
        {"flushed again", [] { flushBatch(); }},
        {"the whole window drawn over, not flushed", [] {
             for (int y = -10; y < 620; y += 2) solidRect(-10, y, 804, y);
             roundRect(100, 100, 250, 135, 10, 10);
         }},
        {"flushed a third time", [] { flushBatch(); }},
        {"a text alone, not flushed", [&] { drawTextInRect(L"34", slot, TEXT_CENTER); }},
        {"flushed a fourth time", [] { flushBatch(); }},
        {"rows drawn on in three places, each further out, not flushed", [] {
             setFillColor(0x00AA00);
             solidRect(300, 220, 310, 222);
             solidRect(200, 221, 205, 223);
             solidRect(400, 219, 420, 221);
         }},
        {"a row changed and put back before a flush", [] {
             solidRect(0, 200, 799, 200);
             clearRect(0, 200, 799, 200);
         }},
        {"batch mode begun again over an unflushed drawing", [] {
             roundRect(300, 300, 400, 340, 10, 10);
             beginBatch();
         }},
        {"batch mode left over an unflushed drawing", [] {
             clearRect(300, 300, 400, 340);
             endBatch();
         }},
        {"the outline in white, flushed, out of batch mode", [] {
             setLineColor(0xFFFFFF);
             roundRect(100, 100, 250, 135, 10, 10);
             flushBatch();
             endBatch();
         }},
    };
    std::vector<Color> window = shownImage();
    for (const auto& [name, draw] : steps) {
        SCOPED_TRACE(name);
        draw();
        EXPECT_EQ(firstDifference(canvasImage(), plain.canvas()), "");
        EXPECT_EQ(firstDifference(shownImage().data(), plain.shown()), "");
        showChange(window);
        EXPECT_EQ(firstDifference(window.data(), plain.shown()), "") << "the window";
    }
    reference = nullptr;
}

}  // namespace
