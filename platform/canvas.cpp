// The software canvas every backend draws through, with batch drawing and the mouse queue.
#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <cstring>
#include <deque>
#include <vector>

#include "backend.h"
#include "mouse.h"
#include "text.h"
#include "video.h"

namespace {

constexpr int W = WINDOW_WIDTH;
constexpr int H = WINDOW_HEIGHT;

std::vector<std::uint32_t> canvas(static_cast<size_t>(W) * H, 0);
std::vector<std::uint32_t> front(static_cast<size_t>(W) * H, 0);
bool batch = false;
constexpr RowSpan NO_ROWS{H, -1};
constexpr RowSpan ALL_ROWS{0, H - 1};
RowSpan backChange = NO_ROWS;   // canvas rows changed since the last flush
RowSpan shownChange = ALL_ROWS; // shown rows changed since a backend last looked
int originX = 0;
int originY = 0;
Color lineColor = 0xFFFFFF;
Color fillColor = 0xFFFFFF;
std::deque<MouseMessage> mouseQueue;

void widen(RowSpan& span, const RowSpan& rows) {
    span.first = std::min(span.first, rows.first);
    span.last = std::max(span.last, rows.last);
}

void noteChange(int y) {
    widen(backChange, RowSpan{y, y});
    if (!batch) widen(shownChange, RowSpan{y, y});
}

// Window coordinates, clipped.
inline void setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    std::uint32_t& p = canvas[static_cast<size_t>(y) * W + x];
    if (p != c) {
        p = c;
        noteChange(y);
    }
}

void fillWindowRect(int l, int t, int r, int b, Color c) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, W - 1);
    b = std::min(b, H - 1);
    for (int y = t; y <= b; ++y) {
        std::uint32_t* row = &canvas[static_cast<size_t>(y) * W];
        for (int x = l; x <= r; ++x) {
            if (row[x] != c) {
                row[x] = c;
                noteChange(y);
            }
        }
    }
}

// A rectangle with elliptic corners, in window coordinates, normalised.
struct RoundShape {
    int l, t, r, b;
    int rx, ry;

    RoundShape(int left, int top, int right, int bottom, int ew, int eh) {
        l = std::min(left, right);
        r = std::max(left, right);
        t = std::min(top, bottom);
        b = std::max(top, bottom);
        rx = std::clamp(std::abs(ew) / 2, 0, (r - l) / 2);
        ry = std::clamp(std::abs(eh) / 2, 0, (b - t) / 2);
    }

    bool contains(int x, int y) const {
        if (x < l || x > r || y < t || y > b) return false;
        int cx;
        if (x < l + rx) cx = l + rx;
        else if (x > r - rx) cx = r - rx;
        else return true;
        int cy;
        if (y < t + ry) cy = t + ry;
        else if (y > b - ry) cy = b - ry;
        else return true;
        const double dx = (x - cx) / (rx + 0.5);
        const double dy = (y - cy) / (ry + 0.5);
        return dx * dx + dy * dy <= 1.0;
    }

    // Inside, with a neighbour (diagonals included) outside: a closed line
    // without diagonal steps, so nested outlines one pixel apart leave no
    // holes between them.
    bool onOutline(int x, int y) const {
        if (!contains(x, y)) return false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (!contains(x + dx, y + dy)) return true;
            }
        }
        return false;
    }

    bool inCornerRows(int y) const { return y < t + ry || y > b - ry; }
};

// The outline pixels of a rounded rectangle, relative to its top-left
// corner. Screen loops redraw the same few outlines a thousand times a
// second, so each shape is worked out once.
const std::vector<std::pair<int, int>>& outlineOf(const RoundShape& s) {
    static std::map<std::array<int, 4>, std::vector<std::pair<int, int>>> shapes;
    const std::array<int, 4> key{s.r - s.l, s.b - s.t, s.rx, s.ry};
    auto it = shapes.find(key);
    if (it != shapes.end()) return it->second;
    if (shapes.size() >= 256) shapes.clear();
    std::vector<std::pair<int, int>> points;
    auto add = [&](int x, int y) { points.emplace_back(x - s.l, y - s.t); };
    for (int y = s.t; y <= s.b; ++y) {
        if (y == s.t || y == s.b) {
            for (int x = s.l; x <= s.r; ++x) {
                if (s.contains(x, y)) add(x, y);
            }
        } else if (s.inCornerRows(y) && s.rx > 0) {
            for (int x = s.l; x < s.l + s.rx; ++x) {
                if (s.onOutline(x, y)) add(x, y);
            }
            for (int x = s.r - s.rx + 1; x <= s.r; ++x) {
                if (s.onOutline(x, y)) add(x, y);
            }
        } else {
            add(s.l, y);
            add(s.r, y);
        }
    }
    return shapes.emplace(key, std::move(points)).first->second;
}

}  // namespace

void resetCanvas() {
    std::fill(canvas.begin(), canvas.end(), 0u);
    std::fill(front.begin(), front.end(), 0u);
    batch = false;
    backChange = NO_ROWS;
    shownChange = ALL_ROWS;
    originX = originY = 0;
    lineColor = 0xFFFFFF;
    fillColor = 0xFFFFFF;
}

const std::uint32_t* canvasImage() { return canvas.data(); }

const std::uint32_t* shownImage() { return batch ? front.data() : canvas.data(); }

RowSpan takeShownChange() {
    const RowSpan change = shownChange;
    shownChange = NO_ROWS;
    return change;
}

void pushMouseMessage(const MouseMessage& message) {
    if (static_cast<int>(mouseQueue.size()) < MOUSE_QUEUE_LIMIT) mouseQueue.push_back(message);
}

void clearMouseQueue() { mouseQueue.clear(); }

bool peekMouseMessage() { return !mouseQueue.empty(); }

MouseMessage getMouseMessage() {
    if (mouseQueue.empty()) return MouseMessage{};
    MouseMessage m = mouseQueue.front();
    mouseQueue.pop_front();
    return m;
}

void setOrigin(int x, int y) {
    originX = x;
    originY = y;
}

void setLineColor(Color c) { lineColor = c; }
void setFillColor(Color c) { fillColor = c; }

void solidRect(int l, int t, int r, int b) {
    fillWindowRect(l + originX, t + originY, r + originX, b + originY, fillColor);
}

void clearRect(int l, int t, int r, int b) {
    fillWindowRect(l + originX, t + originY, r + originX, b + originY, 0);
}


void roundRect(int l, int t, int r, int b, int ew, int eh) {
    const RoundShape s(l + originX, t + originY, r + originX, b + originY, ew, eh);
    for (const auto& [dx, dy] : outlineOf(s)) setPixel(s.l + dx, s.t + dy, lineColor);
}

void clearRoundRect(int l, int t, int r, int b, int ew, int eh) {
    const RoundShape s(l + originX, t + originY, r + originX, b + originY, ew, eh);
    for (int y = s.t; y <= s.b; ++y) {
        int x0 = s.l;
        if (s.inCornerRows(y)) {
            while (x0 <= s.r && !s.contains(x0, y)) ++x0;
        }
        const int x1 = s.l + s.r - x0;  // the shape is symmetric
        if (x0 <= x1) fillWindowRect(x0, y, x1, y, 0);
    }
}

void drawTextInRect(const std::wstring& text, const Rect& rect, int format) {
    const TextMask& mask = renderText(text);
    const int l = rect.left + originX;
    const int t = rect.top + originY;
    const int r = rect.right + originX;
    const int b = rect.bottom + originY;
    int x = l;
    if (format == TEXT_CENTER) x = l + (r - l - mask.width) / 2;
    else if (format == TEXT_RIGHT) x = r - mask.width;
    const int y = t + (b - t - mask.height) / 2;
    for (int j = 0; j < mask.height; ++j) {
        const int py = y + j;
        if (py < t || py >= b) continue;
        for (int i = 0; i < mask.width; ++i) {
            const int px = x + i;
            if (px < l || px >= r) continue;
            setPixel(px, py, mask.bits[static_cast<size_t>(j) * mask.width + i] ? 0xFFFFFF : 0);
        }
    }
}

void clearDevice() { fillWindowRect(0, 0, W - 1, H - 1, 0); }

void beginBatch() {
    front = canvas;
    batch = true;
    backChange = NO_ROWS;
}

// Only the rows drawn on since the last flush are copied and shown anew.
void flushBatch() {
    if (batch && !backChange.empty()) {
        const size_t offset = static_cast<size_t>(backChange.first) * W;
        const size_t count = static_cast<size_t>(backChange.last - backChange.first + 1) * W;
        std::memcpy(front.data() + offset, canvas.data() + offset, count * sizeof(std::uint32_t));
        widen(shownChange, backChange);
    }
    backChange = NO_ROWS;
}

void endBatch() {
    batch = false;
    widen(shownChange, backChange);
    backChange = NO_ROWS;
}
