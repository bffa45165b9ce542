// Every caption and text of the game fits the rectangle it is drawn in, in the game's font.
#include "fixture.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

struct Placed {
    const wchar_t* text;
    int width;
    int height;
};

// Each text with the width and height of its rectangle (for the option
// values, the 90-pixel area that is cleared before a value is redrawn).
const Placed TEXTS[] = {
    // Column buttons.
    {L"START", 150, 35}, {L"OPTIONS", 150, 35}, {L"HELP", 150, 35}, {L"CREDITS", 150, 35},
    {L"QUIT", 150, 35}, {L"BACK", 150, 35}, {L"PAUSE", 150, 35}, {L"BACK TO MENU", 150, 35},
    {L"PLAY AGAIN", 150, 35},
    // Menu title, farewell, error screen.
    {L"------ ORLO'S SNAKE 3 ------", 250, 80}, {L"Thanks for your playing !", 600, 600},
    {L"See you later ;) !", 600, 600}, {L"ORLO'S SNAKE 3", 600, 50}, {L"***** FATAL ERROR *****", 600, 50},
    {L"ESSENTIAL FILES LOST !", 600, 50}, {L"WE ARE REALLY SORRY ABOUT THIS :(", 600, 50},
    // Status panel, legend, game over.
    {L"Score:", 80, 30}, {L"High Score:", 80, 30}, {L"Time Left:", 100, 25}, {L"NONE", 100, 25},
    {L"99999 ms", 100, 25}, {L"0", 40, 30}, {L"9999", 40, 30},
    {L"INVINCIBLE", 90, 20}, {L"POISONOUS", 90, 20}, {L"SPEEDIND", 90, 20}, {L"SLOW", 90, 20},
    {L"INVISIBLE", 90, 20}, {L"GAME OVER !", 100, 30},
    // Options.
    {L"DIFFICULTY", 300, 100}, {L"MASTER SNAKE", 300, 20}, {L"(TO MOVE IN 8 DIRECTIONS)", 300, 20},
    {L"WALL HACKER", 300, 20}, {L"(GO THROUGH THE WALL)", 300, 20}, {L"SPECIAL FOOD", 300, 100},
    {L"EASY", 90, 100}, {L"NORMAL", 90, 100}, {L"DIFFICULT", 90, 100}, {L"INSANE", 90, 100},
    {L"OFF", 90, 100}, {L"ON", 90, 100}, {L"<", 50, 50}, {L">", 50, 50},
    // Help.
    {L"THANK YOU FOR PLAYING THIS GAME !", 600, 50}, {L"- KEY INFORMATION -", 600, 25},
    {L"Q", 30, 30}, {L"W", 30, 30}, {L"E", 30, 30}, {L"A", 30, 30}, {L"D", 30, 30}, {L"Z", 30, 30},
    {L"S/X", 30, 30}, {L"C", 30, 30},
    {L"Press WASD to move in 4 directions.", 300, 30}, {L"And if you are a Master Snake,", 300, 30},
    {L"you can then move in all 8 directions !", 300, 30}, {L"- FOOD INFORMATION -", 600, 25},
    {L"There are 6 kinds of foods in this game.", 600, 25}, {L"Normal: Basic food.", 500, 20},
    {L"Invincible: Immune to any effect, even the wall, gaining extra scores.", 500, 20},
    {L"Poisonous: DANGEROUS, causing continuous damage! (You may die.)", 500, 20},
    {L"Speeding: Faster and faster! (Get extra scores at maximum speed.)", 500, 20},
    {L"Slow: No need to hurry. (Get extra scores at lowest speed.)", 500, 20},
    {L"Invisible: ... Become invisible for a while.", 500, 20},
    // Credits and the version page.
    {L"Thank you for playing this game !", 600, 50}, {L"- PRODUCER -", 600, 25}, {L"- DESIGNERS -", 600, 25},
    {L"- PROGRAMMER -", 600, 25}, {L"Orlo", 200, 25}, {L"Temi", 600, 25}, {L"VERSION 3.2", 600, 50},
    {L"For Corvane.", 600, 50}, {L"Sounds comes from the game MARBLEWAY.", 600, 50},
    {L"Now use virtual key info.", 600, 50}, {L"Now use absolute delay.", 600, 50},
    {L"Now use Unicode.", 600, 50}, {L"2021.9.14", 200, 25},
};

TEST(TextFit, EveryTextFitsItsRectangle) {
    std::string error;
    ASSERT_TRUE(openFont(&error)) << error;
    for (const Placed& p : TEXTS) {
        const TextMask& mask = renderText(p.text);
        EXPECT_GT(mask.width, 0) << toUtf8(p.text);
        EXPECT_LE(mask.width, p.width) << toUtf8(p.text);
        EXPECT_LE(mask.height, p.height) << toUtf8(p.text);
    }
}

}  // namespace
