// How --help names the README beside the executable and the player's folder in %APPDATA% on Windows.
#include "../help_names.h"

const char* const HELP_MANUAL = "README.txt";
const char* const HELP_DISPLAY_CONF = "%APPDATA%\\snake3\\display.conf";
const char* const HELP_PLAYER_FOLDER = "%APPDATA%\\snake3";
