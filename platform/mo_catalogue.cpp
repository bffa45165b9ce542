// The catalogues where the C library has no gettext (Windows, the web): the game's own .mo reader.
#include "catalogue.h"

#include <unordered_map>

#include "host_files.h"
#include "mo_file.h"

namespace {

// Far above the largest catalogue; a bigger file is not the game's.
constexpr std::size_t CATALOGUE_LIMIT = 1 << 20;

std::unordered_map<std::string, std::string> messages;

}  // namespace

bool openCatalogue(const std::string& code) {
    closeCatalogue();
    const std::string separator = catalogueFolder().find('\\') != std::string::npos ? "\\" : "/";
    const std::string path = catalogueFolder() + separator + code + separator + "LC_MESSAGES" + separator +
                             CATALOGUE_DOMAIN + ".mo";
    std::string bytes;
    std::string why;
    if (!readRegularFile(path, CATALOGUE_LIMIT, false, bytes, why)) return false;
    std::string error;
    return readMoFile(bytes, &messages, &error);
}

void closeCatalogue() { messages.clear(); }

std::string lookUpCatalogue(const std::string& english) {
    const auto found = messages.find(english);
    return found == messages.end() ? std::string() : found->second;
}
