// The options screen: difficulty level, the three switches and the colours.
#pragma once

#include "../app/screen.h"

// The rows' labels (a switch has a note under its name), the arrows'
// captions; BACK_CAPTION at the bottom.
inline const std::wstring DIFFICULTY_LABEL = N_(L"DIFFICULTY");
inline const std::wstring MASTER_LABEL = N_(L"MASTER SNAKE");
inline const std::wstring MASTER_NOTE = N_(L"(TO MOVE IN 8 DIRECTIONS)");
inline const std::wstring WALL_HACKER_LABEL = N_(L"WALL HACKER");
inline const std::wstring WALL_HACKER_NOTE = N_(L"(GO THROUGH THE WALL)");
inline const std::wstring SPECIAL_FOOD_LABEL = N_(L"SPECIAL FOOD");
inline const std::wstring COLOURS_LABEL = N_(L"COLOURS");
// The COLOURS row's values: the classic colours, or the contrast ones.
inline const std::wstring COLOURS_TEXT[2] = {N_(L"CLASSIC"), N_(L"CONTRAST")};
inline const std::wstring LESS_CAPTION = L"<";
inline const std::wstring MORE_CAPTION = L">";

class OptionsInterface : public Interface {
public:
    void paint() override;
    int run() override;
    // Clears the screen, saves the settings file and reloads the level's rules.
    void erase() override;
    void close() override;
};
