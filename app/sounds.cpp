// The paths of the game's nine sounds.
#include "sounds.h"

// Defines the path constants; the included header's extern declarations give them external
// linkage, which const objects at namespace scope otherwise lack.
const std::wstring SOUND_LOAD = L"RESOURCES\\SOUNDS\\LOAD.WAV";
const std::wstring SOUND_QUIT = L"RESOURCES\\SOUNDS\\QUIT.WAV";
const std::wstring SOUND_CLICK = L"RESOURCES\\SOUNDS\\CLICK.WAV";
const std::wstring SOUND_NEW_PAGE = L"RESOURCES\\SOUNDS\\NEW_PAGE.WAV";
const std::wstring SOUND_START = L"RESOURCES\\SOUNDS\\START.WAV";
const std::wstring SOUND_NORMAL_FOOD = L"RESOURCES\\SOUNDS\\NORMAL_FOOD.WAV";
const std::wstring SOUND_SPECIAL_FOOD = L"RESOURCES\\SOUNDS\\SPECIAL_FOOD.WAV";
// The game loop benchmark compares this, through hostPath, with the last sound played.
const std::wstring SOUND_DEAD = L"RESOURCES\\SOUNDS\\DEAD.WAV";
const std::wstring SOUND_ERROR = L"RESOURCES\\SOUNDS\\ERROR.WAV";
