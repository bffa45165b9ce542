// The paths of the game's nine sounds.
#pragma once

#include <string>

// Shares path constants defined once in sounds.cpp; another file's static initialisers may run
// before these are constructed, so must not read them.
extern const std::wstring SOUND_LOAD;
extern const std::wstring SOUND_QUIT;
extern const std::wstring SOUND_CLICK;
extern const std::wstring SOUND_NEW_PAGE;
extern const std::wstring SOUND_START;
extern const std::wstring SOUND_NORMAL_FOOD;
extern const std::wstring SOUND_SPECIAL_FOOD;
extern const std::wstring SOUND_DEAD;
extern const std::wstring SOUND_ERROR;
