// The game's font: one-line text rasterised to 1-bit masks, cached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A rendered line: width x height mask, 1 where the glyph ink is.
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;
    // Tells renderings apart: no two masks of a run share one.
    std::uint64_t serial = 0;
};

// Called by openWindow: find and open the font. False, with the reason in
// *error, when no usable font is installed.
bool openFont(std::string* error);
// Called by closeWindow.
void closeFont();
// Called by drawTextInRect: the rendered text, kept for the next call with
// the same text so that screen loops never rasterise a caption twice.
const TextMask& renderText(const std::wstring& text);
