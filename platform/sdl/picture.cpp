// The window's picture made from the shown image: enlarged by a whole factor or smoothed, only where it changed.
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// One canvas row (0x00BBGGRR) enlarged: each pixel repeated scale times.
template <int Scale>
void expandRow(const std::uint32_t* src, std::uint32_t* dst, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = src[x];
        for (int k = 0; k < Scale; ++k) {
            dst[x * Scale + k] = p;
        }
    }
}

void expandRow(int scale, const std::uint32_t* src, std::uint32_t* dst, int width) {
    switch (scale) {
    case 1: std::memcpy(dst, src, static_cast<std::size_t>(width) * 4); break;
    case 2: expandRow<2>(src, dst, width); break;
    case 3: expandRow<3>(src, dst, width); break;
    default: expandRow<4>(src, dst, width); break;
    }
}

// How the picture is smoothed along one axis, for each window pixel: the
// two canvas pixels it lies between and the second one's weight (0 to
// 256). Sharp bilinear: the canvas is first enlarged pixel for pixel by a
// whole factor, and that is then smoothed to the final size, so that only
// the window pixels on an edge between two canvas pixels are blended.
struct Axis {
    std::vector<int> first;
    std::vector<int> second;
    std::vector<std::uint32_t> weight;

    // Called by make for the picture's size on this axis: the table is
    // made again only when that size changed (it depends on nothing else).
    void fit(int shown, int size) {
        if (first.size() != static_cast<std::size_t>(shown)) build(shown, size);
    }

    void build(int shown, int size) {
        const int factor = sharpFactor(shown, size);
        const int enlarged = size * factor;
        first.resize(static_cast<std::size_t>(shown));
        second.resize(static_cast<std::size_t>(shown));
        weight.resize(static_cast<std::size_t>(shown));
        for (int o = 0; o < shown; ++o) {
            // The enlarged picture's pixel under this window pixel's centre.
            const double t = (o + 0.5) * enlarged / shown - 0.5;
            int i = static_cast<int>(std::floor(t));
            double f = t - i;
            if (i < 0) {
                i = 0;
                f = 0;
            }
            if (i >= enlarged - 1) {
                i = enlarged - 1;
                f = 0;
            }
            const int a = i / factor;
            const int b = std::min(i + 1, enlarged - 1) / factor;
            first[o] = a;
            second[o] = b;
            weight[o] = a == b ? 0 : static_cast<std::uint32_t>(std::lround(f * 256));
        }
    }
};

Axis columns;
Axis rowsAxis;

// p and q mixed, q by w / 256.
inline std::uint32_t mix(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
    if (w == 0) return p;
    const std::uint32_t v = 256 - w;
    const std::uint32_t rb = (((p & 0xFF00FFu) * v + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const std::uint32_t g = (((p & 0xFF00u) * v + (q & 0xFF00u) * w) >> 8) & 0xFF00u;
    return rb | g;
}

// Window row oy of the smoothed picture, columns ox0 to ox0 + n - 1 of it.
void smoothRow(int oy, int ox0, int n, std::uint32_t* dst) {
    const std::uint32_t* upper = shownRow(rowsAxis.first[oy]);
    const std::uint32_t* lower = shownRow(rowsAxis.second[oy]);
    const std::uint32_t wy = rowsAxis.weight[oy];
    for (int i = 0; i < n; ++i) {
        const int ox = ox0 + i;
        const int a = columns.first[ox];
        const int b = columns.second[ox];
        const std::uint32_t wx = columns.weight[ox];
        const std::uint32_t top = mix(upper[a], upper[b], wx);
        dst[i] = wy == 0 ? top : mix(top, mix(lower[a], lower[b], wx), wy);
    }
}

// The canvas as a smoothed picture last showed it, so that make smooths
// again only the pixels of each row that really changed: the change it is
// given is one rectangle around everything a pass drew (in play, the snake
// and the panel far apart), and smoothing costs about a hundred times
// comparing. Empty until the picture is first smoothed.
std::vector<std::uint32_t> smoothedCanvas;

// A row's changed canvas columns; empty when left > right.
struct Span {
    int left = 0;
    int right = -1;
};

// Called by make, smoothing: the columns of canvas row y, within from to
// to, that differ from smoothedCanvas, which takes them.
Span takeRowChange(int y, int from, int to) {
    const std::uint32_t* now = shownRow(y);
    std::uint32_t* was = smoothedCanvas.data() + static_cast<std::size_t>(y) * WINDOW_WIDTH;
    Span span;
    int x = from;
    while (x <= to && now[x] == was[x]) ++x;
    if (x > to) {
        return span;
    }
    int last = to;
    while (now[last] == was[last]) --last;
    std::memcpy(was + x, now + x, static_cast<std::size_t>(last - x + 1) * 4);
    span.left = x;
    span.right = last;
    return span;
}

}  // namespace

int sdlpicture::wholeFactorOf(const View& view) {
    for (int k = 1; k <= MAX_WINDOW_SCALE; ++k) {
        if (view.width == WINDOW_WIDTH * k && view.height == WINDOW_HEIGHT * k) return k;
    }
    return 0;
}

namespace {

// Smoothed, the first and last window pixel that canvas pixel p can blend
// into, on an axis shown at shown pixels for size canvas pixels.
int lowEdge(int p, int shown, int size) { return static_cast<int>(static_cast<std::int64_t>(p) * shown / size) - 2; }
int highEdge(int p, int shown, int size) {
    return static_cast<int>((static_cast<std::int64_t>(p + 1) * shown + size - 1) / size) + 1;
}

// A box of window pixels, relative to the picture's corner, edges included.
struct Box {
    int x0, y0, x1, y1;
    bool empty() const { return x0 > x1 || y0 > y1; }
};

// Called by make: the window pixels that can change (relative to the
// picture), within the surface: the changed canvas pixels' own and, when
// smoothed (factor 0), their neighbours that blend with them; every column
// with redraw.
Box changeBox(SDL_Surface* surface, const View& view, RowSpan rows, bool redraw, int factor) {
    Box box{};
    if (factor != 0) {
        box.y0 = rows.first * factor;
        box.y1 = (rows.last + 1) * factor - 1;
        box.x0 = redraw ? 0 : rows.left * factor;
        box.x1 = redraw ? view.width - 1 : (rows.right + 1) * factor - 1;
    } else {
        box.y0 = lowEdge(rows.first, view.height, WINDOW_HEIGHT);
        box.y1 = highEdge(rows.last, view.height, WINDOW_HEIGHT);
        box.x0 = redraw ? 0 : lowEdge(rows.left, view.width, WINDOW_WIDTH);
        box.x1 = redraw ? view.width - 1 : highEdge(rows.right, view.width, WINDOW_WIDTH);
    }
    box.y0 = std::max({box.y0, 0, -view.y});
    box.y1 = std::min({box.y1, view.height - 1, surface->h - 1 - view.y});
    box.x0 = std::max({box.x0, 0, -view.x});
    box.x1 = std::min({box.x1, view.width - 1, surface->w - 1 - view.x});
    return box;
}

// Smoothed, the canvas columns that changed in each row of the change.
std::vector<Span> rowChange;

// Called by make: brings smoothedCanvas up to date with the shown image.
// True when only the changed columns of each row are to be smoothed again
// (rowChange holds them); false when every pixel of the box is made (the
// picture enlarged, redrawn, or smoothed for the first time).
bool noteRowChanges(RowSpan rows, bool redraw, int factor) {
    if (factor != 0) {
        smoothedCanvas.clear();  // outdated from now on
        return false;
    }
    if (redraw || smoothedCanvas.size() != static_cast<std::size_t>(WINDOW_WIDTH) * WINDOW_HEIGHT) {
        smoothedCanvas.resize(static_cast<std::size_t>(WINDOW_WIDTH) * WINDOW_HEIGHT);
        for (int y = 0; y < WINDOW_HEIGHT; ++y) {
            std::memcpy(smoothedCanvas.data() + static_cast<std::size_t>(y) * WINDOW_WIDTH, shownRow(y),
                        static_cast<std::size_t>(WINDOW_WIDTH) * 4);
        }
        return false;
    }
    rowChange.assign(WINDOW_HEIGHT, Span{});
    for (int y = rows.first; y <= rows.last; ++y) {
        rowChange[y] = takeRowChange(y, rows.left, rows.right);
    }
    return true;
}

// Called by make, smoothing only what changed: the window pixels of window
// row oy (relative to the picture) that can change, within the box's
// columns, as the first one and a count; false when none can.
bool changedColumns(int oy, const View& view, const Box& box, int& x0, int& count) {
    Span span = rowChange[rowsAxis.first[oy]];
    const Span& lower = rowChange[rowsAxis.second[oy]];
    if (span.left > span.right) {
        span = lower;
    } else if (lower.left <= lower.right) {
        span.left = std::min(span.left, lower.left);
        span.right = std::max(span.right, lower.right);
    }
    if (span.left > span.right) {
        return false;
    }
    x0 = std::max(box.x0, lowEdge(span.left, view.width, WINDOW_WIDTH));
    count = std::min(box.x1, highEdge(span.right, view.width, WINDOW_WIDTH)) - x0 + 1;
    return count > 0;
}

// Called by make: count canvas-format pixels (0x00BBGGRR) of line in the
// surface's pixel format, into out (bytes of them).
void toSurfaceFormat(Uint32 format, const std::uint32_t* line, int count, std::uint32_t* out, std::size_t bytes) {
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        // The usual 32-bit window surface (X11's common visual among
        // them): 0xAARRGGBB; swap red and blue.
        for (int i = 0; i < count; ++i) {
            const std::uint32_t p = line[i];
            out[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
        }
    } else if (format == SDL_PIXELFORMAT_BGR888 || format == SDL_PIXELFORMAT_ABGR8888) {
        // Same layout as the canvas.
        for (int i = 0; i < count; ++i) out[i] = line[i] | 0xFF000000u;
    } else {
        // Any other visual: let SDL convert (the canvas is ABGR8888 with
        // alpha 0, which SDL ignores when the target has no alpha).
        SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_XBGR8888, line, count * 4, format, out, static_cast<int>(bytes));
    }
}

// Called by make for each window row it changed: the rectangle grows the
// last run when it lies right below it, or starts a new one.
void addRun(std::vector<SDL_Rect>& runs, int x, int y, int count) {
    if (!runs.empty() && runs.back().y + runs.back().h == y && runs.back().x == x && runs.back().w == count) {
        runs.back().h += 1;
    } else {
        runs.push_back(SDL_Rect{x, y, count, 1});
    }
}

}  // namespace

// Makes the rows of the shown image that differ from what the window
// shows (all of them, on a black window, with redraw), enlarged or smoothed
// to the picture's place in it; only the given columns can differ.
void sdlpicture::make(SDL_Surface* surface, const View& view, RowSpan rows, bool redraw, std::vector<SDL_Rect>& runs,
                      std::size_t& bytes) {
    runs.clear();
    bytes = 0;
    const int factor = wholeFactorOf(view);
    if (factor == 0) {
        columns.fit(view.width, WINDOW_WIDTH);
        rowsAxis.fit(view.height, WINDOW_HEIGHT);
    }
    if (rows.empty() || (!redraw && rows.left > rows.right)) {
        return;
    }
    const Box box = changeBox(surface, view, rows, redraw, factor);
    if (box.empty()) {
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    const Uint32 format = surface->format->format;
    const std::size_t pixelBytes = surface->format->BytesPerPixel;
    auto* dstBase = static_cast<std::uint8_t*>(surface->pixels);
    const std::size_t pitch = static_cast<std::size_t>(surface->pitch);
    if (redraw) {
        // Black everywhere the picture does not cover.
        for (int y = 0; y < surface->h; ++y) {
            std::memset(dstBase + static_cast<std::size_t>(y) * pitch, 0, static_cast<std::size_t>(surface->w) * pixelBytes);
        }
    }
    const bool narrow = noteRowChanges(rows, redraw, factor);
    const int n = box.x1 - box.x0 + 1;  // window pixels a row sends at most
    const std::size_t rowBytes = static_cast<std::size_t>(n) * pixelBytes;

    // One window row is made here first, then compared with what the
    // window shows: drawing often puts back the pixels it cleared in the
    // same pass, and such rows need not be sent again.
    static std::vector<std::uint32_t> line;
    static std::vector<std::uint32_t> wide;
    line.resize(static_cast<std::size_t>(n + MAX_WINDOW_SCALE));
    wide.resize((rowBytes + 3) / 4);
    // Runs of rows that changed, in window pixels, go to runs.
    std::size_t sent = 0;  // bytes in the runs
    int lineOf = -1;       // the canvas row in line, when enlarged
    for (int oy = box.y0; oy <= box.y1; ++oy) {
        int x0 = box.x0;  // this row's window pixels that can change: count from x0
        int count = n;
        if (narrow && !changedColumns(oy, view, box, x0, count)) {
            continue;
        }
        const std::size_t spanBytes = static_cast<std::size_t>(count) * pixelBytes;
        if (factor != 0) {
            const int y = oy / factor;
            if (y != lineOf) {
                // Columns x0 to x1 start on a canvas pixel's first window pixel.
                expandRow(factor, shownRow(y) + box.x0 / factor, line.data(), (n + factor - 1) / factor);
                lineOf = y;
            }
        } else {
            smoothRow(oy, x0, count, line.data());
        }
        toSurfaceFormat(format, line.data(), count, wide.data(), spanBytes);
        std::uint8_t* to = dstBase + static_cast<std::size_t>(view.y + oy) * pitch +
                           static_cast<std::size_t>(view.x + x0) * pixelBytes;
        if (!redraw && std::memcmp(to, wide.data(), spanBytes) == 0) {
            continue;
        }
        std::memcpy(to, wide.data(), spanBytes);
        sent += spanBytes;
        addRun(runs, view.x + x0, view.y + oy, count);
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    bytes = sent;
}
