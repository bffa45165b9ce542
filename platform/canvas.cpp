// The software canvas every backend draws through, with batch drawing.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "backend.h"
#include "text.h"
#include "video.h"

namespace {

constexpr int W = WINDOW_WIDTH;
constexpr int H = WINDOW_HEIGHT;

std::vector<std::uint32_t> canvas(static_cast<size_t>(W) * H, 0);
bool batch = false;
constexpr RowSpan ALL_ROWS{0, H - 1, 0, W - 1};
RowSpan backChange = NO_CHANGE; // canvas rows changed since the last flush
RowSpan shownChange = ALL_ROWS; // shown rows changed since a backend last looked
int originX = 0;
int originY = 0;
Color lineColor = 0xFFFFFF;
Color fillColor = 0xFFFFFF;

// The first pixel of the row from x on, before end, that is not c; end if
// none. Rows are mostly long runs of one colour: look eight at a time.
int firstOther(const std::uint32_t* row, int x, int end, std::uint32_t c) {
    for (; x + 8 <= end; x += 8) {
        std::uint32_t diff = 0;
        for (int k = 0; k < 8; ++k) diff |= row[x + k] ^ c;
        if (diff != 0) break;
    }
    while (x < end && row[x] == c) ++x;
    return x;
}

// In batch mode the window keeps showing the image of the last flush. A
// row drawn on since then is kept as it was shown: in a small pool, or
// once that is full (a whole screen drawn before a flush) as runs of one
// colour, which the rows of this game are made of. So the shown image
// costs far less than a second copy of the canvas. A row in the pool holds
// only the columns drawn on, and everything between them: the rest of the
// row is still on the canvas, and is copied in when the row is read.
struct Run {
    std::uint32_t colour;
    std::uint32_t length;
};
struct KeptRow {
    int slot = -1;          // where its copy is in the pool, if there
    int left = W;           // the columns the copy holds, if there
    int right = -1;
    std::vector<Run> runs;  // else its runs
};
constexpr int POOL_ROWS = 96;
std::vector<KeptRow> keptRows(H);
std::vector<int> keptList;                // the rows kept, in the order they came
std::unique_ptr<std::uint32_t[]> pool;    // room for POOL_ROWS rows, made when first needed
int poolUsed = 0;                         // the rows of the pool in use
std::uint64_t keptVersion = 0;            // bumped whenever the kept rows change

// Copies columns x0 to x1 of canvas row y into its kept copy.
void copyColumns(const KeptRow& kept, int y, int x0, int x1) {
    const std::uint32_t* row = &canvas[static_cast<size_t>(y) * W];
    std::copy(row + x0, row + x1 + 1, &pool[static_cast<size_t>(kept.slot) * W + x0]);
}

// Called before columns x0 to x1 of canvas row y change, in any mode.
void keepShownRow(int y, int x0, int x1) {
    if (!batch) return;
    KeptRow& kept = keptRows[y];
    if (!kept.runs.empty()) return;  // the whole row is kept
    if (kept.slot < 0) {
        if (poolUsed < POOL_ROWS) {
            // Uninitialised: only the pages drawn on count in memory.
            if (!pool) pool.reset(new std::uint32_t[static_cast<size_t>(POOL_ROWS) * W]);
            kept.slot = poolUsed++;
            kept.left = x0;
            kept.right = x1;
            copyColumns(kept, y, x0, x1);
        } else {
            const std::uint32_t* row = &canvas[static_cast<size_t>(y) * W];
            for (int x = 0; x < W;) {
                const int end = firstOther(row, x + 1, W, row[x]);
                kept.runs.push_back(Run{row[x], static_cast<std::uint32_t>(end - x)});
                x = end;
            }
        }
        keptList.push_back(y);
        ++keptVersion;
        return;
    }
    // Columns between the kept ones and these have not changed either.
    if (x0 < kept.left) {
        copyColumns(kept, y, x0, kept.left - 1);
        kept.left = x0;
    }
    if (x1 > kept.right) {
        copyColumns(kept, y, kept.right + 1, x1);
        kept.right = x1;
    }
}

// The canvas is what is shown now: no row needs keeping.
void forgetKeptRows() {
    for (int y : keptList) {
        KeptRow& kept = keptRows[y];
        kept.slot = -1;
        kept.left = W;
        kept.right = -1;
        kept.runs.clear();
    }
    keptList.clear();
    poolUsed = 0;
    ++keptVersion;
}

// Everything drawn so far is shown now, and the kept rows are not needed.
void showCanvas() {
    forgetKeptRows();
    shownChange.widen(backChange);
    backChange = NO_CHANGE;
}

// The canvas in two parts, the board and the side panel, so that drawings
// on one can be told to be still there after changes on the other; BOTH
// stands for the whole canvas.
constexpr int PANEL_LEFT = 620;  // window x where the side panel's part starts
enum Part { BOARD, PANEL, BOTH, PARTS };

// Bumped whenever a pixel of that part of the canvas changes; BOTH counts
// every change.
std::array<std::uint64_t, PARTS> partVersion{};

void notePartChange(int x0, int x1) {
    if (x0 < PANEL_LEFT) ++partVersion[BOARD];
    if (x1 >= PANEL_LEFT) ++partVersion[PANEL];
    ++partVersion[BOTH];
}

// Pixels x0 to x1 of row y are about to change.
void noteChange(int y, int x0, int x1) {
    keepShownRow(y, x0, x1);
    notePartChange(x0, x1);
    const RowSpan changed{y, y, x0, x1};
    backChange.widen(changed);
    if (!batch) shownChange.widen(changed);
}

// One row of pixels from x0 to x1 in one colour, window coordinates,
// clipped. Screens redraw the same outlines and captions on every pass, so
// a span that is already there costs one read of its pixels.
void fillSpan(int y, int x0, int x1, Color c) {
    if (y < 0 || y >= H) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, W - 1);
    std::uint32_t* row = &canvas[static_cast<size_t>(y) * W];
    x0 = firstOther(row, x0, x1 + 1, c);
    if (x0 > x1) return;
    noteChange(y, x0, x1);
    std::fill(row + x0, row + x1 + 1, c);
}

void fillWindowRect(int l, int t, int r, int b, Color c) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    for (int y = std::max(t, 0); y <= std::min(b, H - 1); ++y) fillSpan(y, l, r, c);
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

    bool inCornerRows(int y) const { return y < t + ry || y > b - ry; }
};

// A run of pixels on one row, relative to a shape's top-left corner.
struct Span {
    int dy;
    int dx0;
    int dx1;
};

// The outline of a rounded rectangle as runs of pixels, relative to its
// top-left corner: the pixels inside with a neighbour (diagonals included)
// outside. That is a closed line without diagonal steps, so nested outlines
// one pixel apart leave no holes between them. Screen loops redraw the same
// few outlines a thousand times a second, so each shape is worked out once.
//
// Each row of the shape is one run, symmetric about the middle. A pixel of
// its left half is on the outline when it starts the row, or when the row
// above or below starts at it or further right: the left part of the
// outline runs from the row's start to the furthest start of the three
// rows, several pixels where a corner is steep (and the whole row at the
// top and the bottom).
const std::vector<Span>& outlineOf(const RoundShape& s) {
    static std::map<std::array<int, 4>, std::vector<Span>> shapes;
    const int w = s.r - s.l;
    const int h = s.b - s.t;
    const std::array<int, 4> key{w, h, s.rx, s.ry};
    auto it = shapes.find(key);
    if (it != shapes.end()) return it->second;
    if (shapes.size() >= 256) shapes.clear();
    // Where each row starts, from the left edge, with a row past the right
    // edge above and below the shape.
    std::vector<int> start(static_cast<size_t>(h) + 3, w);
    for (int y = s.t; y <= s.b; ++y) {
        int x = s.l;
        if (s.inCornerRows(y)) {
            while (x < s.r && !s.contains(x, y)) ++x;
        }
        start[static_cast<size_t>(y - s.t) + 1] = x - s.l;
    }
    std::vector<Span> spans;
    for (int dy = 0; dy <= h; ++dy) {
        const int first = start[static_cast<size_t>(dy) + 1];
        const int last = std::max({first, start[static_cast<size_t>(dy)], start[static_cast<size_t>(dy) + 2]});
        if (w - last <= last + 1) {
            spans.push_back(Span{dy, first, w - first});  // the two parts meet
        } else {
            spans.push_back(Span{dy, first, last});
            spans.push_back(Span{dy, w - last, w - first});
        }
    }
    return shapes.emplace(key, std::move(spans)).first->second;
}

// Screens redraw the same outlines and captions on every pass. Right after
// a drawing, its pixels are all there; while no pixel of the canvas changes,
// they stay there, and doing the same drawing again would change nothing.
// A drawing is everything that decides its pixels: an outline's colour and
// corners as asked, or a text's rendering and the part of it shown where,
// in window coordinates.
struct Drawing {
    std::uint64_t what;  // an outline's colour with OUTLINE set, or a text's serial
    std::int32_t where[6];

    bool operator==(const Drawing& o) const {
        if (what != o.what) return false;
        for (int i = 0; i < 6; ++i) {
            if (where[i] != o.where[i]) return false;
        }
        return true;
    }
};
// Text serials count renderings: they never reach this bit.
constexpr std::uint64_t OUTLINE = std::uint64_t{1} << 63;

// The drawings done since their part of the canvas last changed: all their
// pixels are there. A screen loop repeats its drawings in the same order on
// every pass, so the one asked about is nearly always the one after the
// last found, and a pass that changes nothing reads each short list once,
// from start to end. The board and the side panel are kept apart, so that
// what moves on the board (the title, the snake) leaves the panel's
// buttons as they were; a drawing that reaches both goes by any change.
struct Done {
    std::vector<Drawing> drawings;
    std::uint64_t version = 0;  // the version of the part they hold for
    size_t next = 0;            // where the next search starts
};
constexpr size_t DONE_LIMIT = 256;
std::array<Done, PARTS> done;

// The part of the canvas the columns left to right lie in.
Part partOf(int left, int right) {
    if (right < PANEL_LEFT) return BOARD;
    if (left >= PANEL_LEFT) return PANEL;
    return BOTH;
}

bool alreadyThere(const Drawing& d, Part part) {
    Done& list = done[part];
    if (list.version != partVersion[part]) return false;
    const size_t n = list.drawings.size();
    for (size_t k = 0, i = list.next; k < n; ++k, i = i + 1 == n ? 0 : i + 1) {
        if (list.drawings[i] == d) {
            list.next = i + 1 == n ? 0 : i + 1;
            return true;
        }
    }
    return false;
}

// Called right after a drawing: its pixels are there now.
void drawn(const Drawing& d, Part part) {
    Done& list = done[part];
    if (list.version != partVersion[part]) {
        list.drawings.clear();
        list.version = partVersion[part];
    }
    if (list.drawings.size() < DONE_LIMIT) list.drawings.push_back(d);
    list.next = 0;
}

}  // namespace

void resetCanvas() {
    notePartChange(0, W - 1);
    std::fill(canvas.begin(), canvas.end(), 0u);
    forgetKeptRows();
    batch = false;
    backChange = NO_CHANGE;
    shownChange = ALL_ROWS;
    originX = originY = 0;
    lineColor = 0xFFFFFF;
    fillColor = 0xFFFFFF;
}

const std::uint32_t* canvasImage() { return canvas.data(); }

const std::uint32_t* shownRow(int y) {
    KeptRow& kept = keptRows[y];
    if (kept.slot >= 0) {
        // The columns not kept are still on the canvas as they were shown.
        if (kept.left > 0) copyColumns(kept, y, 0, kept.left - 1);
        if (kept.right < W - 1) copyColumns(kept, y, kept.right + 1, W - 1);
        kept.left = 0;
        kept.right = W - 1;
        return &pool[static_cast<size_t>(kept.slot) * W];
    }
    if (kept.runs.empty()) return &canvas[static_cast<size_t>(y) * W];
    // Headless tests ask for one pixel at a time: keep the row made last.
    static std::vector<std::uint32_t> made(W);
    static int madeRow = -1;
    static std::uint64_t madeVersion = 0;
    if (madeRow != y || madeVersion != keptVersion) {
        auto out = made.begin();
        for (const Run& run : kept.runs) out = std::fill_n(out, run.length, run.colour);
        madeRow = y;
        madeVersion = keptVersion;
    }
    return made.data();
}

RowSpan takeShownChange() {
    const RowSpan change = shownChange;
    shownChange = NO_CHANGE;
    return change;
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
    l += originX;
    t += originY;
    r += originX;
    b += originY;
    const Drawing d{OUTLINE | lineColor, {l, t, r, b, ew, eh}};
    const Part part = partOf(std::min(l, r), std::max(l, r));
    if (alreadyThere(d, part)) return;
    const RoundShape s(l, t, r, b, ew, eh);
    for (const Span& span : outlineOf(s)) fillSpan(s.t + span.dy, s.l + span.dx0, s.l + span.dx1, lineColor);
    drawn(d, part);
}

void clearRoundRect(int l, int t, int r, int b, int ew, int eh) {
    const RoundShape s(l + originX, t + originY, r + originX, b + originY, ew, eh);
    for (int y = s.t; y <= s.b; ++y) {
        int x0 = s.l;
        if (s.inCornerRows(y)) {
            while (x0 <= s.r && !s.contains(x0, y)) ++x0;
        }
        const int x1 = s.l + s.r - x0;  // the shape is symmetric
        fillSpan(y, x0, x1, 0);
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
    // The box of the text, clipped to the rectangle and the window.
    const int i0 = std::max({l - x, -x, 0});
    const int i1 = std::min({r - x, W - x, mask.width});
    const int j0 = std::max({t - y, -y, 0});
    const int j1 = std::min({b - y, H - y, mask.height});
    if (i0 >= i1 || j0 >= j1) return;
    const Drawing d{mask.serial, {x, y, i0, i1, j0, j1}};
    const Part part = partOf(x + i0, x + i1 - 1);
    if (alreadyThere(d, part)) return;
    for (int j = j0; j < j1; ++j) {
        const std::uint8_t* bits = &mask.bits[static_cast<size_t>(j) * mask.width];
        std::uint32_t* row = &canvas[static_cast<size_t>(y + j) * W];
        int i = i0;
        while (i < i1 && row[x + i] == (bits[i] ? 0xFFFFFFu : 0u)) ++i;
        if (i == i1) continue;  // the row is already there
        noteChange(y + j, x + i, x + i1 - 1);
        for (; i < i1; ++i) row[x + i] = bits[i] ? 0xFFFFFFu : 0u;
    }
    drawn(d, part);
}

void clearDevice() { fillWindowRect(0, 0, W - 1, H - 1, 0); }

// The canvas is shown as it is now: drawings not yet flushed included.
void beginBatch() {
    showCanvas();
    batch = true;
}

// The rows drawn on since the last flush are shown anew.
void flushBatch() {
    if (batch && !backChange.empty()) showCanvas();
    backChange = NO_CHANGE;
}

void endBatch() {
    showCanvas();
    batch = false;
}
