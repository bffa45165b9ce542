// The player's language on Windows: the user's display languages, best first; the catalogues beside the program.
#include "../catalogue.h"

#include <windows.h>

#include "../host_files.h"
#include "utf16.h"

std::string catalogueFolder() { return hostInstalledDataFolder() + "\\locale"; }

std::vector<std::string> systemLanguages() {
    std::vector<std::string> names;
    ULONG count = 0;
    ULONG size = 0;
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
        std::wstring list(size, L'\0');
        if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, &list[0], &size)) {
            // Names such as "de-DE", each ended by a NUL, the list by a second one.
            for (std::size_t start = 0; start < list.size() && list[start] != L'\0';) {
                const std::size_t end = list.find(L'\0', start);
                names.push_back(narrowed(list.substr(start, end - start)));
                start = end + 1;
            }
        }
    }
    if (names.empty()) {
        wchar_t name[LOCALE_NAME_MAX_LENGTH];
        const int length = LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                                            LOCALE_NAME_MAX_LENGTH, 0);
        if (length > 1) names.push_back(narrowed(name, static_cast<std::size_t>(length - 1)));
    }
    return names;
}
