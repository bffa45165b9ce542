// How --help names the manual page and the XDG folders on Linux and other POSIX systems.
#include "../help_names.h"

const char* const HELP_MANUAL = "snake3(6)";
const char* const HELP_DISPLAY_CONF = "~/.config/snake3/display.conf";
const char* const HELP_PLAYER_FOLDER = "~/.local/share/snake3";
