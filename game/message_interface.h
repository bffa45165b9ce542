// The status panel of the game screen: score, high score, time left, legend.
#pragma once

#include <cstdint>

#include "../app/screen.h"

class Snake;

// The panel's labels, and its time left when no effect runs.
inline const std::wstring SCORE_LABEL_TEXT = N_(L"Score:");
inline const std::wstring HIGH_SCORE_LABEL_TEXT = N_(L"High Score:");
inline const std::wstring TIME_LEFT_LABEL_TEXT = N_(L"Time Left:");
inline const std::wstring NO_EFFECT_TEXT = N_(L"NONE");
// TRANSLATORS: a replay plays (at four times its speed); 100 pixels wide in the panel: some 10 capitals.
inline const std::wstring REPLAY_MARK_TEXT = N_(L"REPLAY");
inline const std::wstring FAST_REPLAY_MARK_TEXT = N_(L"REPLAY 4×");

// One row of the legend shown during a pause: a swatch in the food's colour
// (with the contrast colours, the food's mark at twice its size) and its
// name, left-aligned. The rows follow the special foods' order, invincible
// to invisible.
struct LegendRow {
    Color colour;
    Rect swatch;
    Rect text;
    const wchar_t* name;
};

constexpr LegendRow LEGEND[5] = {
    // TRANSLATORS: the legend's five names are 90 pixels wide: some 9 capitals each.
    {COLOR_LIGHT_RED, {650, 135, 660, 145}, {670, 130, 760, 150}, N_(L"INVINCIBLE")},
    {COLOR_LIGHT_MAGENTA, {650, 160, 660, 170}, {670, 155, 760, 175}, N_(L"POISONOUS")},
    {COLOR_LIGHT_GREEN, {650, 185, 660, 195}, {670, 180, 760, 200}, N_(L"SPEEDING")},
    {COLOR_YELLOW, {650, 210, 660, 220}, {670, 205, 760, 225}, N_(L"SLOW")},
    {COLOR_DARK_GREY, {650, 235, 660, 245}, {670, 230, 760, 250}, N_(L"INVISIBLE")},
};

// Draws only what its callers ask for; destroying it clears the panel.
class MessageInterface : public Interface {
public:
    ~MessageInterface() override;
    // The legend of the special foods over the lower part of the panel.
    void paint() override;
    // Labels, score "0", the high score and time left "NONE", and the notice
    // of a failed save; returns 0.
    int run() override;
    // Both clear the whole panel area.
    void erase() override;
    void close() override;

    // Clears the score's slot and shows the score.
    void showScore(int score);
    // Clears the time-left slot and shows the time left of the snake's
    // effect, or "NONE", as of the process clock's reading now (a replay's
    // own time while one plays).
    void showTimeLeft(const Snake& snake, std::int64_t now);
    void showTimeLeft(const Snake& snake);
    // The whole panel again, as play shows it: labels, the snake's score and
    // its time left as of now.
    void restore(const Snake& snake, std::int64_t now);
    // "REPLAY" (with fast, "REPLAY 4×") where "GAME OVER !" shows after a
    // game; false clears the place.
    void showReplayMark(bool shown, bool fast = false);
};
