// The shown language, the look-up of the game's texts in its catalogue, and the matching of the system's language names.
#include "translate.h"

#include <cstdint>
#include <unordered_map>

#include "catalogue.h"
#include "files.h"

namespace {

// Language state shared by the functions below. setLanguage empties the wide cache and moves
// current off "en" only once a catalogue has opened, so both tr overloads can take "en" to mean
// that no look-up is needed. Otherwise they ask the open catalogue and fall back to the English
// text.
std::string current = "en";
// Wide look-ups already made in the current language.
std::unordered_map<std::wstring, std::wstring> shown;

// "de_AT.UTF-8@euro" or "pt-br" as "de_AT" or "pt_BR": the codeset and the
// modifier dropped, the region in capitals.
std::string normalised(const std::string& name) {
    std::string out;
    bool region = false;
    for (char c : name) {
        if (c == '.' || c == '@') break;
        if (c == '-' || c == '_') {
            // Stays set for the rest of the name, so "zh-Hant-TW" becomes "zh_HANT_TW".
            region = true;
            out += '_';
        } else if (region) {
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        } else {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return out;
}

bool shipped(const std::string& code) {
    for (const std::string& known : shippedLanguages()) {
        if (known == code) return true;
    }
    return false;
}

// The shipped code of one name, or empty.
std::string matchOf(const std::string& name) {
    const std::string code = normalised(name);
    if (code.empty()) return "";
    if (shipped(code)) return code;
    // Without an underscore, find gives npos and substr keeps the whole code.
    const std::string language = code.substr(0, code.find('_'));
    // Chinese is Simplified Chinese unless the name says Traditional
    // (zh_TW, zh_HK, zh_MO, zh-Hant).
    if (language == "zh") {
        for (const char* traditional : {"_TW", "_HK", "_MO", "_HANT"}) {
            // Empty rather than "zh_CN", so shippedLanguageOf goes on to the next preferred name.
            if (code.find(traditional) != std::string::npos) return "";
        }
        return "zh_CN";
    }
    // "de_AT" falls back to "de", but "pt_PT" gives nothing: "pt" alone is not in the list, only
    // "pt_BR".
    return shipped(language) ? language : "";
}

// Ends the life of every reference the wide tr has returned from the cache.
void forgetShown() { shown.clear(); }

}  // namespace

const std::vector<std::string>& shippedLanguages() {
    static const std::vector<std::string> codes = {"en", "de", "fr", "es", "it", "pt_BR", "nl", "pl",
                                                   "cs", "tr", "ru", "uk", "el", "zh_CN", "ja", "ko"};
    return codes;
}

const std::string& currentLanguage() { return current; }

std::string shippedLanguageOf(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string code = matchOf(name);
        if (!code.empty()) return code;
    }
    return "";
}

bool setLanguage(const std::string& code) {
    // Closed first: the system's languages are then the player's own.
    forgetShown();
    closeCatalogue();
    current = "en";
    std::string chosen = code.empty() ? shippedLanguageOf(systemLanguages()) : shippedLanguageOf({code});
    // An empty code counts as success even when no system language matches; a given code must
    // match a shipped one.
    const bool named = code.empty() || !chosen.empty();
    if (chosen.empty()) chosen = "en";
    if (chosen == "en") return named;
    if (!openCatalogue(chosen)) return false;
    current = chosen;
    return true;
}

// The result may be the argument itself, so it must not outlive a temporary passed in. A cached
// result stays valid as the map grows, until setLanguage clears it.
const std::wstring& tr(const std::wstring& english) {
    if (current == "en" || english.empty()) return english;
    auto found = shown.find(english);
    if (found == shown.end()) {
        const std::string translated = lookUpCatalogue(toUtf8(english));
        // A missing translation is cached as the English text, so the catalogue is asked once per
        // text.
        found = shown.emplace(english, translated.empty() ? english : fromUtf8(translated)).first;
    }
    return found->second;
}

std::string tr(const char* english) {
    if (current == "en" || *english == 0) return english;
    std::string translated = lookUpCatalogue(english);
    return translated.empty() ? std::string(english) : translated;
}

std::string fill(const std::string& pattern, std::initializer_list<std::string> values) {
    std::string out;
    const std::string* next = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A '%' before any other character, or at the end, is copied as it is. A "%s" beyond the
        // last value vanishes, and surplus values are ignored.
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == '%')) {
            if (pattern[i + 1] == '%') {
                out += '%';
            } else if (next != values.end()) {
                out += *next++;
            }
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::wstring fromUtf8(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    constexpr std::uint32_t REPLACEMENT = 0xFFFD;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        std::uint32_t c = lead;
        // Smallest code point this length may encode; E0 80 80 decodes to 0, below 0x800, and is
        // rejected as overlong.
        std::uint32_t least = 0;
        if (lead >= 0xF0 && lead < 0xF5) {
            extra = 3, c = lead & 0x07, least = 0x10000;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            extra = 2, c = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            extra = 1, c = lead & 0x1F, least = 0x80;
        } else if (lead >= 0x80) {
            // Stray continuation bytes, C0, C1 and F5 upwards cannot start a sequence.
            extra = -1;
        }
        std::size_t used = 1;
        for (int k = 0; k < extra; ++k) {
            const std::size_t at = i + 1 + k;
            if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
                // The offending byte is not counted in used, so E2 82 followed by 'A' gives one
                // U+FFFD and then the 'A'.
                extra = -1;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
            ++used;
        }
        if (extra < 0 || c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = REPLACEMENT;
        // Where wchar_t has 16 bits, a surrogate pair is needed: U+1F600 leaves 0xF600, giving
        // D83D and DE00.
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
        i += used;
    }
    return out;
}
