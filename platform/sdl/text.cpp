// The game's font through SDL2_ttf: crisp (unsmoothed) one-line text, cached per string; Chinese, Japanese and Korean in a font of their own.
#include <SDL.h>
#include <SDL_ttf.h>

#include <unordered_map>
#include <utility>

#include "../files.h"
#include "../font_files.h"
#include "../text.h"
#include "../translate.h"

namespace {

// Tall enough to read, narrow enough that the longest help line fits its
// 500-pixel row.
constexpr int LINE_HEIGHT = 16;
// Bounds the memory of the cache: a long game shows a new time left on
// every step of an effect.
constexpr size_t CACHE_LIMIT = 256;

TTF_Font* font = nullptr;
int fontSize = 0;
bool ttfStarted = false;
// The shipped font of the shown language's characters that the game's font
// lacks (Chinese, Japanese, Korean), at the game's font's size; nullptr for
// the other languages.
TTF_Font* ownFont = nullptr;
// The language ownFont was chosen for.
std::string ownFontLanguage = "en";
std::unordered_map<std::wstring, TextMask> cache;
// The entry found last: screen loops ask for one caption on every pass.
const std::pair<const std::wstring, TextMask>* lastFound = nullptr;

void forgetTexts() {
    lastFound = nullptr;
    cache.clear();
}

// The largest size whose line height is at most LINE_HEIGHT. The file is
// read once; only the size changes.
TTF_Font* openSized(const std::string& file) {
    TTF_Font* f = TTF_OpenFont(file.c_str(), 24);
    for (int size = 24; f != nullptr && size >= 6; --size) {
        if (TTF_SetFontSize(f, size) != 0) break;
        if (TTF_FontHeight(f) <= LINE_HEIGHT) {
            fontSize = size;
            return f;
        }
    }
    if (f != nullptr) TTF_CloseFont(f);
    return nullptr;
}

// The shown language's own font, opened when the language changes.
void chooseOwnFont() {
    if (ownFontLanguage == currentLanguage()) return;
    forgetTexts();
    if (ownFont) TTF_CloseFont(ownFont);
    ownFont = nullptr;
    ownFontLanguage = currentLanguage();
    if (ownFontLanguage != "ja" && ownFontLanguage != "ko" && ownFontLanguage != "zh_CN") return;
    for (const std::string& file : shippedFontFiles("NotoSansCJK-Bold-" + ownFontLanguage + ".otf")) {
        ownFont = TTF_OpenFont(file.c_str(), fontSize);
        if (ownFont) break;
    }
    if (ownFont) {
        // As the game's font: the same pixels with HarfBuzz and without.
        TTF_SetFontHinting(ownFont, TTF_HINTING_MONO);
        TTF_SetFontKerning(ownFont, 0);
    }
}

// The game's font when it has every character of text, else the
// language's own font (which has them all: the build checks it).
TTF_Font* fontFor(const std::wstring& text) {
    if (ownFont == nullptr) return font;
    for (wchar_t c : text) {
        if (!TTF_GlyphIsProvided32(font, static_cast<Uint32>(c))) return ownFont;
    }
    return font;
}

TextMask rasterise(const std::wstring& text) {
    static std::uint64_t renderings = 0;
    TTF_Font* drawing = fontFor(text);
    TextMask mask;
    mask.serial = ++renderings;
    mask.height = TTF_FontHeight(drawing);
    if (text.empty()) return mask;
    const std::string utf8 = toUtf8(text);
    SDL_Surface* s = TTF_RenderUTF8_Solid(drawing, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return mask;
    mask.width = s->w;
    mask.height = s->h;
    mask.bits.assign(static_cast<size_t>(s->w) * s->h, 0);
    SDL_LockSurface(s);
    const auto* pixels = static_cast<const Uint8*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            // An 8-bit palette surface: index 0 is the background.
            mask.bits[static_cast<size_t>(y) * s->w + x] = pixels[y * s->pitch + x] != 0;
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return mask;
}

}  // namespace

bool openFont(std::string* error) {
    if (font) return true;
    if (!ttfStarted) {
        if (TTF_Init() != 0) {
            if (error) *error = fill(tr("cannot start the font renderer: %s"), {TTF_GetError()});
            return false;
        }
        ttfStarted = true;
    }
    for (const std::string& file : fontFiles()) {
        font = openSized(file);
        if (font) break;
    }
    if (!font) {
        const std::string matched = matchedFontFile();
        if (!matched.empty()) font = openSized(matched);
    }
    if (!font) {
        if (error) *error = fill(tr("no usable font: %s"), {missingFontAdvice()});
        return false;
    }
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    // Glyphs stand at their own advances, with no kerning between pairs: as
    // SDL2_ttf built with HarfBuzz places this font, so that a build without
    // HarfBuzz (Windows, the web) draws every caption pixel for pixel alike.
    TTF_SetFontKerning(font, 0);
    forgetTexts();
    return true;
}

void closeFont() {
    forgetTexts();
    if (ownFont) TTF_CloseFont(ownFont);
    ownFont = nullptr;
    ownFontLanguage = "en";
    if (font) TTF_CloseFont(font);
    font = nullptr;
}

const TextMask& renderText(const std::wstring& text) {
    static const TextMask empty;
    if (!font) return empty;
    chooseOwnFont();
    if (lastFound != nullptr && lastFound->first == text) return lastFound->second;
    auto it = cache.find(text);
    if (it == cache.end()) {
        if (cache.size() >= CACHE_LIMIT) forgetTexts();
        it = cache.emplace(text, rasterise(text)).first;
    }
    lastFound = &*it;
    return it->second;
}
