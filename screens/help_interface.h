// The help page and the credits page.
#pragma once

#include "../app/screen.h"

// The help page: the title, then these texts, and BACK_CAPTION.
constexpr PlacedText HELP_THANKS{{0, 100, 600, 150}, N_(L"THANK YOU FOR PLAYING THIS GAME !")};
constexpr PlacedText KEY_INFORMATION{{0, 200, 600, 225}, N_(L"- KEY INFORMATION -")};
constexpr PlacedText KEY_LINES[] = {
    // TRANSLATORS: the three lines beside the keys are 300 pixels wide each.
    {{250, 250, 550, 280}, N_(L"Press WASD to move in 4 directions.")},
    {{250, 285, 550, 315}, N_(L"And if you are a Master Snake,")},
    {{250, 320, 550, 350}, N_(L"you can then move in all 8 directions !")},
};
constexpr PlacedText FOOD_INFORMATION{{0, 400, 600, 425}, N_(L"- FOOD INFORMATION -")};
constexpr PlacedText FOOD_COUNT{{0, 425, 600, 450}, N_(L"There are 6 kinds of foods in this game.")};

// A key of the help page's key block, drawn as a small button.
struct KeyCap {
    const wchar_t* caption;
    int layers;  // 3 for the straight directions, 1 for the diagonals
    int left;
    int top;
};

// Each cap stands where its direction points, around an empty centre.
constexpr KeyCap KEY_CAPS[] = {
    {L"Q", 1, 100, 250}, {L"W", 3, 135, 250},   {L"E", 1, 170, 250},
    {L"A", 3, 100, 285}, {L"D", 3, 170, 285},   {L"Z", 1, 100, 320},
    {L"S/X", 3, 135, 320}, {L"C", 1, 170, 320},
};
constexpr int KEY_CAP_SIZE = 30;

struct FoodLine {
    int y;
    Color colour;  // as the food is drawn on the board
    const wchar_t* text;
};

// Each food's line, left-aligned in (100, y - 5)-(600, y + 15), after a
// swatch at (80, y) (with the contrast colours, the food's mark at twice its
// size), in the foods' order, normal to invisible.
constexpr FoodLine FOOD_LINES[] = {
    // TRANSLATORS: each food's line is 500 pixels wide: some 70 letters.
    {455, COLOR_WHITE, N_(L"Normal: Basic food.")},
    {475, COLOR_LIGHT_RED, N_(L"Invincible: Immune to any effect, even the wall, gaining extra scores.")},
    {495, COLOR_LIGHT_MAGENTA, N_(L"Poisonous: DANGEROUS, causing continuous damage! (You may die.)")},
    {515, COLOR_LIGHT_GREEN, N_(L"Speeding: Faster and faster! (Get extra scores at maximum speed.)")},
    {535, COLOR_YELLOW, N_(L"Slow: No need to hurry. (Get extra scores at lowest speed.)")},
    {555, COLOR_DARK_GREY, N_(L"Invisible: ... Become invisible for a while.")},
};

// The credits page: these lines and BACK_CAPTION.
constexpr PlacedText CREDIT_LINES[] = {
    {{0, 50, 600, 100}, L"------ ORLO'S SNAKE 3 ------"},
    {{0, 100, 600, 150}, N_(L"Thank you for playing this game !")},
    {{0, 200, 600, 225}, N_(L"- PRODUCER -")},
    {{0, 225, 600, 250}, L"Orlo"},
    {{0, 300, 600, 325}, N_(L"- DESIGNERS -")},
    {{0, 325, 600, 350}, L"Orlo"},
    {{0, 350, 600, 375}, L"Temi"},
    {{0, 425, 600, 450}, N_(L"- PROGRAMMER -")},
    {{0, 450, 600, 475}, L"Orlo"},
};

class HelpInterface : public Interface {
public:
    void paint() override;
    int run() override;
    void erase() override;
    void close() override;
};

class CreditsInterface : public Interface {
public:
    void paint() override;
    int run() override;
    void erase() override;
    void close() override;
};
