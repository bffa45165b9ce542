// Where the game's font is found on this system: DejaVu Sans Condensed Bold.
#pragma once

#include <string>
#include <vector>

// Called by openFont: the font files to try first, in order.
std::vector<std::string> fontFiles();

// Called by openFont when none of fontFiles() opens: the system's own
// choice of the font, or empty.
std::string matchedFontFile();

// Called by openFont when no font opens: what the player can do about it.
std::string missingFontAdvice();

// Called by renderText for the fonts the game ships (the Chinese, Japanese
// and Korean subsets): where a file of that name may be, first found first.
std::vector<std::string> shippedFontFiles(const std::string& name);
