// Where the game's font is found on the web: in the page's data file, beside RESOURCES.
#include "../font_files.h"

std::vector<std::string> fontFiles() { return {"/usr/share/snake3/DejaVuSansCondensed-Bold.ttf"}; }

std::vector<std::string> shippedFontFiles(const std::string& name) { return {"/usr/share/snake3/" + name}; }

std::string matchedFontFile() { return ""; }

std::string missingFontAdvice() { return "the page's data file lacks it: build the page again (tools/build_web.sh)"; }
