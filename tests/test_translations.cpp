// The translations: the .mo reader on good and broken catalogues, the choice of the language, and the look-up of the shown texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/host_files.h"
#include "platform/mo_file.h"
#include "platform/translate.h"
#include "screens/main_interface.h"

namespace {

// A .mo file of the given messages, as msgfmt lays it out (header, the two
// tables, then the texts), in either byte order.
std::string moFile(const std::map<std::string, std::string>& messages, bool bigEndian = false) {
    std::string out;
    // Appends 32 bits one byte at a time: 0x950412DE becomes DE 12 04 95 in little-endian order
    // and 95 04 12 DE in big-endian order.
    auto word = [&out, bigEndian](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out += static_cast<char>((v >> shift) & 0xFF);
        }
    };
    const auto count = static_cast<std::uint32_t>(messages.size());
    // The header is seven words, 28 bytes, and a table entry is two words, 8 bytes. With two
    // messages the tables start at 28 and 44 and the texts at 60.
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * count;
    std::uint32_t text = translations + 8 * count;
    word(0x950412DE);
    word(0);
    word(count);
    word(originals);
    word(translations);
    // A size of zero says there is no hash table, so the offset after it has nothing to point at
    // and simply names the start of the texts.
    word(0);
    word(text);
    std::string texts;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries[2];
    for (int side = 0; side < 2; ++side) {
        // The map iterates in sorted order, which the format requires of the originals, and both
        // sides use the same order, so entry i of one table belongs to entry i of the other.
        for (const auto& [english, translated] : messages) {
            const std::string& s = side == 0 ? english : translated;
            // The stored length leaves out the closing NUL, but the running offset below counts
            // it. A NUL inside a plural message is part of the length.
            entries[side].push_back({static_cast<std::uint32_t>(s.size()), text});
            texts += s + '\0';
            text += static_cast<std::uint32_t>(s.size()) + 1;
        }
    }
    for (const auto& side : entries) {
        for (const auto& [length, offset] : side) {
            word(length);
            word(offset);
        }
    }
    return out + texts;
}

// Overwrites in little-endian order, so it suits catalogues built with moFile's default. The four
// bytes must already exist.
void putWord(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(MoFile, ReadsMessagesInEitherByteOrderWithoutTheHeader) {
    // The header entry and the untranslated message must be dropped, and a plural message keeps
    // its first form on both sides. The explicit lengths, 8 + 1 + 8 = 17 and 10 + 1 + 9 = 20,
    // carry the inner NUL into the strings.
    const std::map<std::string, std::string> messages = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"},
        {"QUIT", "BEENDEN"},
        {"Score:", "Очки:"},
        {"untranslated", ""},
        {std::string("one food\0%s foods", 17), std::string("ein Futter\0%s Futter", 20)},
    };
    for (bool bigEndian : {false, true}) {
        std::unordered_map<std::string, std::string> read;
        std::string error;
        ASSERT_TRUE(readMoFile(moFile(messages, bigEndian), &read, &error)) << error;
        EXPECT_EQ(read, (std::unordered_map<std::string, std::string>{
                            {"QUIT", "BEENDEN"}, {"Score:", "Очки:"}, {"one food", "ein Futter"}}));
    }
}

TEST(MoFile, RefusesEveryBrokenCatalogueWithoutReadingOutside) {
    // 86 bytes long, with BACK sorted first: its length is at byte 28, its offset at byte 32, and
    // its text at byte 60. The patches below rely on these positions.
    const std::string good = moFile({{"QUIT", "BEENDEN"}, {"BACK", "ZURÜCK"}});
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", ""});
    cases.push_back({"cut in its header", good.substr(0, 20)});
    // Header and tables stay whole; the last text loses its final two letters and its NUL.
    cases.push_back({"cut in its texts", good.substr(0, good.size() - 3)});
    std::string bytes = good;
    putWord(bytes, 0, 0x12345678);
    cases.push_back({"wrong magic number", bytes});
    bytes = good;
    putWord(bytes, 4, 0x00020000);
    cases.push_back({"unknown revision", bytes});
    bytes = good;
    // In 32-bit arithmetic 28 + 8 * 0xFFFFFFFF wraps to 20, which would look as if it lay inside
    // the file.
    putWord(bytes, 8, 0xFFFFFFFF);
    cases.push_back({"a count larger than the file", bytes});
    bytes = good;
    // Two entries take 16 bytes, and 0xFFFFFFF0 + 16 wraps to 0, so a 32-bit end check would let
    // this table through.
    putWord(bytes, 12, 0xFFFFFFF0);
    cases.push_back({"its table outside the file", bytes});
    bytes = good;
    putWord(bytes, 28 + 4, static_cast<std::uint32_t>(good.size()));
    cases.push_back({"a text starting past the end", bytes});
    bytes = good;
    // The text starts at 60, and 60 + 0xFFFFFFFF wraps to 59 in 32 bits.
    putWord(bytes, 28, 0xFFFFFFFF);
    cases.push_back({"a length that wraps around", bytes});
    bytes = good;
    // With length 2 the byte expected to be NUL is the C of BACK.
    putWord(bytes, 28, 2);
    cases.push_back({"a text with no NUL at its end", bytes});
    for (const Case& c : cases) {
        // Starts with an entry so that the check below proves a refusal empties the map instead of
        // leaving old messages behind.
        std::unordered_map<std::string, std::string> read = {{"stale", "entry"}};
        std::string error;
        EXPECT_FALSE(readMoFile(c.bytes, &read, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(read.empty()) << c.what;
    }
}

// The shipped catalogues, read by the game's own reader (Windows, the web)
// and through the system's look-up (the C library's gettext on Linux), say
// the same for every message, and hold every text of the game.
TEST(Translations, TheReaderAndTheLookUpAgreeOnEveryShippedCatalogue) {
    const std::filesystem::path locale = std::filesystem::path(hostExecutablePath()).parent_path() / "locale";
    std::unordered_map<std::string, std::string> english;
    for (const std::string& code : shippedLanguages()) {
        // English is the language of the message keys themselves, so no catalogue is read for it.
        if (code == "en") continue;
        std::ifstream file(locale / code / "LC_MESSAGES" / "snake3.mo", std::ios::binary);
        // A file that cannot be opened yields no bytes, which the reader refuses, so the assertion
        // below names the language.
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        std::unordered_map<std::string, std::string> read;
        std::string error;
        ASSERT_TRUE(readMoFile(bytes, &read, &error)) << code << ": " << error;
        // Holds the first catalogue read, as the yardstick for the rest. The reader drops
        // untranslated messages, so one left empty shows up as a smaller count.
        if (english.empty()) english = read;
        EXPECT_EQ(read.size(), english.size()) << code << " lacks translations";
        ASSERT_TRUE(setLanguage(code)) << code;
        EXPECT_EQ(currentLanguage(), code);
        for (const auto& [from, to] : read) {
            EXPECT_EQ(tr(from.c_str()), to) << code << ": " << from;
            // The same message again through the wide-text overload, which adds the UTF-8
            // conversions in both directions.
            EXPECT_EQ(toUtf8(tr(fromUtf8(from))), to) << code << ": " << from;
        }
    }
    // The language is global state, so it is put back for the tests that follow.
    setLanguage("en");
}

TEST(Translations, ALanguageIsChosenByItsCodeAndEnglishIsTheFallback) {
    ASSERT_TRUE(setLanguage("de"));
    EXPECT_EQ(tr(QUIT_CAPTION), L"BEENDEN");
    EXPECT_EQ(tr(L"Orlo"), L"Orlo");  // not in the catalogue: as it is
    EXPECT_EQ(tr("a whole number from %s to %s"), "eine ganze Zahl von %s bis %s");
    // A hyphen is accepted, and the language is then reported in its underscore form.
    ASSERT_TRUE(setLanguage("pt-BR"));
    EXPECT_EQ(currentLanguage(), "pt_BR");
    EXPECT_EQ(tr(QUIT_CAPTION), L"SAIR");
    // An unknown code does not leave the previous language standing: it returns false and switches
    // from Portuguese to English.
    EXPECT_FALSE(setLanguage("xx"));
    EXPECT_EQ(currentLanguage(), "en");
    EXPECT_EQ(tr(QUIT_CAPTION), L"QUIT");
    EXPECT_TRUE(setLanguage("en"));
    EXPECT_EQ(tr(QUIT_CAPTION), L"QUIT");
}

TEST(Translations, TheSystemsLanguageNamesMatchTheShippedLanguages) {
    const struct {
        // In order of preference: names that match nothing are passed over, so "xx", "fr_CA", "de"
        // gives "fr". An empty code means that no shipped language fits.
        std::vector<std::string> names;
        std::string code;
    } cases[] = {
        {{"de_AT.UTF-8@euro"}, "de"},
        {{"pt-BR"}, "pt_BR"},
        {{"pt_br.utf8"}, "pt_BR"},
        {{"pt_PT"}, ""},        // only Brazilian Portuguese is shipped
        {{"pt"}, ""},
        {{"zh-Hans-CN"}, "zh_CN"},
        {{"zh"}, "zh_CN"},
        {{"zh_TW"}, ""},        // Traditional Chinese is not Simplified
        {{"zh-Hant"}, ""},
        {{"EN-us"}, "en"},
        {{"C"}, ""},
        {{""}, ""},
        {{"xx", "fr_CA", "de"}, "fr"},
        {{"en_GB", "de"}, "en"},  // English named first wins
        {{"sr@latin", "ja_JP"}, "ja"},
    };
    for (const auto& c : cases) {
        std::string names;
        for (const std::string& n : c.names) names += n + " ";
        EXPECT_EQ(shippedLanguageOf(c.names), c.code) << names;
    }
}

TEST(Translations, FillReplacesOnlyItsOwnPlaceholders) {
    EXPECT_EQ(fill("%s '%s': %s", {"--scale", "9", "bad"}), "--scale '9': bad");
    EXPECT_EQ(fill("100%% of %s", {"it"}), "100% of it");
    // Too few values, too many, and what printf would act on: kept as text.
    EXPECT_EQ(fill("%s and %s", {"one"}), "one and ");
    EXPECT_EQ(fill("%s", {"one", "two"}), "one");
    // Just the %s takes the value; %n, %d, %x and the lone percent sign at the end come out
    // unchanged.
    EXPECT_EQ(fill("%n%d%x%s%", {"v"}), "%n%d%xv%");
}

TEST(Translations, Utf8BecomesWideTextAndBack) {
    // The samples need one to four bytes per character in UTF-8. The snake lies beyond 16 bits, so
    // where wchar_t is 16 bits wide it takes two units.
    for (const std::string text : {"START", "ZURÜCK", "Очки:", "ΠΑΥΣΗ", "蛇王", "한국어", "🐍 !"}) {
        EXPECT_EQ(toUtf8(fromUtf8(text)), text);
    }
    // Malformed: a lone continuation byte, a cut sequence, an overlong form,
    // a surrogate; each becomes U+FFFD, and what follows is kept.
    EXPECT_EQ(fromUtf8("a\x80" "b"), L"a\xFFFD" L"b");
    // The first two bytes of a three-byte character give one replacement, not one per byte.
    EXPECT_EQ(fromUtf8("a\xE4\xB8"), L"a\xFFFD");
    // C0 can never start a valid sequence, so the AF after it stands alone and each byte gets its
    // own replacement. The surrogate below is well formed as three bytes and gets one for the
    // whole.
    EXPECT_EQ(fromUtf8("\xC0\xAF" "x"), L"\xFFFD\xFFFD" L"x");
    EXPECT_EQ(fromUtf8("\xED\xA0\x80" "y"), L"\xFFFD" L"y");
}

}  // namespace
