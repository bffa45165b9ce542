// The player's language on Linux: LANGUAGE, LC_ALL, LC_MESSAGES and LANG as gettext reads them, and the C library's gettext.
#include "../catalogue.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "../host_files.h"

#ifndef SNAKE3_LOCALE_FROM_BIN
#define SNAKE3_LOCALE_FROM_BIN "../share/locale"
#endif
#ifndef SNAKE3_INSTALLED_LOCALE
#define SNAKE3_INSTALLED_LOCALE "/usr/local/share/locale"
#endif

namespace {

bool catalogueOpen = false;
// LANGUAGE as the player set it, while the game's choice stands in it.
bool languageReplaced = false;
bool playerHadLanguage = false;
std::string playerLanguage;
std::string replacement;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Where the catalogues are, first found first: the build folder's, beside
// the executable as installed, where the build meant to install them, and
// the system's.
std::vector<std::string> catalogueFolders() {
    std::vector<std::string> folders;
    const std::filesystem::path exe = hostExecutablePath();
    if (!exe.empty()) {
        folders.push_back((exe.parent_path() / "locale").string());
        folders.push_back((exe.parent_path() / SNAKE3_LOCALE_FROM_BIN).lexically_normal().string());
    }
    folders.push_back(SNAKE3_INSTALLED_LOCALE);
    folders.push_back("/usr/share/locale");
    return folders;
}

}  // namespace

std::vector<std::string> systemLanguages() {
    // The locale's name: the first of these set; LANGUAGE counts only when
    // that is not the plain C locale.
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = variable(name);
        if (!locale.empty()) break;
    }
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    std::vector<std::string> names;
    const std::string list = variable("LANGUAGE");
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    if (names.empty()) names.push_back(locale);
    return names;
}

bool openCatalogue(const std::string& code) {
    closeCatalogue();
    std::string found;
    for (const std::string& folder : catalogueFolders()) {
        if (hostExists(folder + "/" + code + "/LC_MESSAGES/" + CATALOGUE_DOMAIN + ".mo")) {
            found = folder;
            break;
        }
    }
    if (found.empty()) return false;
    // gettext takes the language from LANGUAGE, which it reads only while
    // the messages' locale is not C: the player's own locale when it is
    // installed, else C.UTF-8.
    const char* before = std::getenv("LANGUAGE");
    playerHadLanguage = before != nullptr;
    playerLanguage = before != nullptr ? before : "";
    if (setenv("LANGUAGE", code.c_str(), 1) != 0) return false;
    languageReplaced = true;
    replacement = code;
    const char* locale = std::setlocale(LC_MESSAGES, "");
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) {
        locale = std::setlocale(LC_MESSAGES, "C.UTF-8");
    }
    if (locale == nullptr) return false;
    if (bindtextdomain(CATALOGUE_DOMAIN, found.c_str()) == nullptr ||
        bind_textdomain_codeset(CATALOGUE_DOMAIN, "UTF-8") == nullptr) {
        return false;
    }
    // The C library's own messages (strerror's, in the reasons the game
    // prints) follow LANGUAGE too: in UTF-8 as well, not in the C locale's
    // ASCII, which would make them question marks.
    bind_textdomain_codeset("libc", "UTF-8");
    // Setting the domain again drops what gettext kept of the last language.
    textdomain(textdomain(nullptr));
    catalogueOpen = true;
    return true;
}

// LANGUAGE is the player's again, unless changed since.
void closeCatalogue() {
    catalogueOpen = false;
    if (!languageReplaced) return;
    languageReplaced = false;
    if (variable("LANGUAGE") != replacement) return;
    if (playerHadLanguage) {
        setenv("LANGUAGE", playerLanguage.c_str(), 1);
    } else {
        unsetenv("LANGUAGE");
    }
}

std::string lookUpCatalogue(const std::string& english) {
    if (!catalogueOpen) return "";
    const char* translated = dgettext(CATALOGUE_DOMAIN, english.c_str());
    if (translated == english.c_str()) return "";
    return translated;
}
