// How --help names the game's manual and the player's files on this system: platform/posix/ or platform/windows/help_names.cpp.
#pragma once

// Where the keys and the files are told at length.
extern const char* const HELP_MANUAL;
// The display choices kept between runs (display.conf).
extern const char* const HELP_DISPLAY_CONF;
// The player's folder (the settings file, gamecontrollerdb.txt).
extern const char* const HELP_PLAYER_FOLDER;
