// The help page (keys and foods) and the credits page, each left by BACK.
#include "help_interface.h"

#include <string>

#include "../app/sounds.h"
#include "../platform/sound.h"
#include "../platform/video.h"

namespace {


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

constexpr FoodLine FOOD_LINES[] = {
    {455, COLOR_WHITE, L"Normal: Basic food."},
    {475, COLOR_LIGHT_RED, L"Invincible: Immune to any effect, even the wall, gaining extra scores."},
    {495, COLOR_LIGHT_MAGENTA, L"Poisonous: DANGEROUS, causing continuous damage! (You may die.)"},
    {515, COLOR_LIGHT_GREEN, L"Speeding: Faster and faster! (Get extra scores at maximum speed.)"},
    {535, COLOR_YELLOW, L"Slow: No need to hurry. (Get extra scores at lowest speed.)"},
    {555, COLOR_DARK_GREY, L"Invisible: ... Become invisible for a while."},
};

struct TextLine {
    Rect rect;
    const wchar_t* text;
};

constexpr TextLine CREDIT_LINES[] = {
    {{0, 50, 600, 100}, L"------ ORLO'S SNAKE 3 ------"},
    {{0, 100, 600, 150}, L"Thank you for playing this game !"},
    {{0, 200, 600, 225}, L"- PRODUCER -"},
    {{0, 225, 600, 250}, L"Orlo"},
    {{0, 300, 600, 325}, L"- DESIGNERS -"},
    {{0, 325, 600, 350}, L"Orlo"},
    {{0, 350, 600, 375}, L"Temi"},
    {{0, 425, 600, 450}, L"- PROGRAMMER -"},
    {{0, 450, 600, 475}, L"Orlo"},
};

}  // namespace

void HelpInterface::paint() {
    playSound(SOUND_NEW_PAGE);
    erase();

    drawLabel(600, 50, 0, 50, GAME_TITLE);
    drawLabel(600, 50, 0, 100, L"THANK YOU FOR PLAYING THIS GAME !");
    drawLabel(600, 25, 0, 200, L"- KEY INFORMATION -");

    Button cap;
    for (const KeyCap& key : KEY_CAPS) {
        cap.set(KEY_CAP_SIZE, KEY_CAP_SIZE, key.layers, key.left, key.top, key.caption);
        cap.draw();
    }

    drawTextInRect(L"Press WASD to move in 4 directions.", Rect{250, 250, 550, 280}, TEXT_CENTER);
    drawTextInRect(L"And if you are a Master Snake,", Rect{250, 285, 550, 315}, TEXT_CENTER);
    drawTextInRect(L"you can then move in all 8 directions !", Rect{250, 320, 550, 350},
                   TEXT_CENTER);

    drawLabel(600, 25, 0, 400, L"- FOOD INFORMATION -");
    drawLabel(600, 25, 0, 425, L"There are 6 kinds of foods in this game.");

    for (const FoodLine& food : FOOD_LINES) {
        setFillColor(food.colour);
        solidRect(80, food.y, 90, food.y + 10);
        drawTextInRect(food.text, Rect{100, food.y - 5, 600, food.y + 15}, TEXT_LEFT);
    }

    columnButton(SLOT_BOTTOM, L"BACK").draw();
}

int HelpInterface::run() { return runUntilBack(*this); }

void HelpInterface::erase() { eraseScreen(); }

void HelpInterface::close() { closeScreen(); }

void CreditsInterface::paint() {
    playSound(SOUND_NEW_PAGE);
    erase();

    for (const TextLine& line : CREDIT_LINES) {
        drawTextInRect(line.text, line.rect, TEXT_CENTER);
    }

    columnButton(SLOT_BOTTOM, L"BACK").draw();
}

// The same loop as runUntilBack, at a slower pace.
int CreditsInterface::run() {
    paint();
    const Button back = columnButton(SLOT_BOTTOM, L"BACK");
    for (;;) {
        pumpMouse();
        if (back.isClicked()) return 0;
        flushBatch();
        waitTicks(10);
    }
}

void CreditsInterface::erase() { eraseScreen(); }

void CreditsInterface::close() { closeScreen(); }
