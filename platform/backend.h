// What the two window backends share with the software canvas.
#pragma once

#include <algorithm>
#include <cstdint>

#include "mouse.h"
#include "video.h"

// Called by a backend's openWindow: black canvas, white colours, origin
// (0, 0), batch mode off.
void resetCanvas();

// Row y of the image the window should show now: the last flushed image
// in batch mode, the canvas itself otherwise. WINDOW_WIDTH pixels,
// 0x00BBGGRR, valid until the next drawing or call.
const std::uint32_t* shownRow(int y);
// The canvas being drawn on (the same layout), whatever the batch mode.
const std::uint32_t* canvasImage();
// Rows of the image, first to last inclusive, empty when first > last; and
// the columns, left to right inclusive, outside which they did not change
// (all of them unless told).
struct RowSpan {
    int first;
    int last;
    int left = 0;
    int right = WINDOW_WIDTH - 1;
    bool empty() const { return first > last; }
    // Grows to take in other's rows and columns as well.
    void widen(const RowSpan& other) {
        first = std::min(first, other.first);
        last = std::max(last, other.last);
        left = std::min(left, other.left);
        right = std::max(right, other.right);
    }
};
// Nothing changed: widening it gives the other span.
constexpr RowSpan NO_CHANGE{WINDOW_HEIGHT, -1, WINDOW_WIDTH, -1};
// The rows of the shown image that changed since the last call; a backend
// presents a frame only when this is not empty, and only these rows.
RowSpan takeShownChange();

// Called by a backend when the window reports a mouse event; dropped when
// MOUSE_QUEUE_LIMIT messages already wait.
void pushMouseMessage(const MouseMessage& message);
// Called by a backend's openWindow and closeWindow.
void clearMouseQueue();
