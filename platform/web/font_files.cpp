// Where the game's font is found on the web: in the page's data file, beside RESOURCES.
#include "../font_files.h"

std::vector<std::string> fontFiles() { return {"/usr/share/snake3/DejaVuSansCondensed-Bold.ttf"}; }

std::string matchedFontFile() { return ""; }
