// The player's language on the web: the browser's navigator.languages; the catalogues in the page's data file.
#include "../catalogue.h"

#include <emscripten.h>

std::string catalogueFolder() { return "/usr/share/snake3/locale"; }

std::vector<std::string> systemLanguages() {
    const char* list = emscripten_run_script_string(
        "(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || '']).join(',')");
    std::vector<std::string> names;
    const std::string text = list != nullptr ? list : "";
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}
