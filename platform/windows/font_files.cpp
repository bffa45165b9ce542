// Where the game's font is found on Windows: DejaVuSansCondensed-Bold.ttf beside the executable, as the zip and the installer ship it.
#include "../font_files.h"

#include <windows.h>

namespace {

// The folder holding the running executable, in UTF-8 with a trailing
// backslash; empty when Windows does not say.
std::string executableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return "";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.erase(path.find_last_of(L"\\/") + 1);
    const int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), out.data(), size, nullptr, nullptr);
    }
    return out;
}

}  // namespace

std::vector<std::string> fontFiles() {
    const std::string folder = executableFolder();
    if (folder.empty()) return {};
    return {folder + "DejaVuSansCondensed-Bold.ttf"};
}

// Windows ships no DejaVu: the font comes with the game or not at all.
std::string matchedFontFile() { return ""; }

std::string missingFontAdvice() {
    return "DejaVuSansCondensed-Bold.ttf is missing beside the game's program; unzip or install the game again";
}
