// How the foods look with the contrast colours: each kind its own 5 x 5 shape and a colour-blind-safe colour.
#pragma once

#include <cstdint>

#include "../platform/video.h"

// A food's mark: a shape of MARK_SIZE x MARK_SIZE pixels, one row per
// entry from the top (bit 4 the leftmost pixel), lit in one colour on black.
constexpr int MARK_SIZE = 5;
struct FoodMark {
    Color colour;
    std::uint8_t rows[MARK_SIZE];
};

// The contrast colours (0x00BBGGRR), after Okabe and Ito's palette with
// their lightness spread so that each pair stays apart for protanopes,
// deuteranopes and tritanopes; each at least 3.5 : 1 against black.
constexpr Color CONTRAST_WHITE = 0xFFFFFF;      // normal food
constexpr Color CONTRAST_AMBER = 0x00BBFF;      // #FFBB00, invincible
constexpr Color CONTRAST_VERMILION = 0x0033BB;  // #BB3300, poisoned
constexpr Color CONTRAST_SKY_BLUE = 0xFFBB00;   // #00BBFF, speeding
constexpr Color CONTRAST_BLUE = 0xAA6644;       // #4466AA, slow
constexpr Color CONTRAST_GREY = 0x888888;       // #888888, invisible

// The mark of food kind 10 ... 15 (the normal food's for any other code):
// normal a full square, invincible a plus, poisoned an X, speeding a
// triangle pointing up, slow a hollow square, invisible a dot ringed by
// eight dots.
const FoodMark& contrastMark(int kind);

// Draws the kind's contrast mark with its top-left corner at (left, top),
// each of its pixels as a pixel x pixel square, its unlit pixels black.
void drawContrastMark(int kind, int left, int top, int pixel);
