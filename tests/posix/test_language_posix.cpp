// The player's language on Linux and other POSIX systems: LANGUAGE, LC_ALL, LC_MESSAGES and LANG, read as gettext reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/catalogue.h"
#include "platform/translate.h"
#include "screens/main_interface.h"

namespace {

// Checks how the locale variables become a list of languages, and which shipped language is then
// shown. Every test changes the environment of the whole process, so the fixture notes the four
// variables first and puts them back afterwards, then returns the program to English for the tests
// that follow.
class LanguageVariables : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : NAMES) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty text, so that
            // TearDown can restore either state exactly.
            saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved_.size(); ++i) set(NAMES[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        setLanguage("en");
    }
    // A null value removes the variable, which lets the tables and TearDown say "unset" and
    // "empty" as two different things.
    static void set(const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    static constexpr const char* NAMES[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Runs parallel to NAMES: entry i is the old value of NAMES[i].
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(LanguageVariables, TheLocaleVariablesAndLanguageListAsGettextReadsThem) {
    // A null field is an unset variable. Empty values count as unset: with LANGUAGE and
    // LC_MESSAGES both "", the answer comes from LANG, pl_PL. An empty entry inside the list is
    // skipped, so "ja::ko" gives ja and ko.
    const struct {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        std::vector<std::string> wanted;
    } cases[] = {
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", {"de_DE.UTF-8"}},
        {"fr:de", nullptr, nullptr, "en_US.UTF-8", {"fr", "de"}},
        {"ja::ko", nullptr, nullptr, "C.UTF-8", {"ja", "ko"}},
        {nullptr, nullptr, "it_IT.UTF-8", "de_DE.UTF-8", {"it_IT.UTF-8"}},
        {nullptr, "ru_RU.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", {"ru_RU.UTF-8"}},
        {"", nullptr, "", "pl_PL", {"pl_PL"}},
        // The C locale keeps the program's own texts, LANGUAGE or not.
        {"de", "C", nullptr, "de_DE.UTF-8", {}},
        {"de", nullptr, nullptr, "POSIX", {}},
        {"de", nullptr, nullptr, nullptr, {}},
    };
    for (const auto& c : cases) {
        set("LANGUAGE", c.language);
        set("LC_ALL", c.all);
        set("LC_MESSAGES", c.messages);
        set("LANG", c.lang);
        EXPECT_EQ(systemLanguages(), c.wanted) << (c.language ? c.language : "-") << " " << (c.all ? c.all : "-") << " "
                                               << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(LanguageVariables, TheFirstShippedLanguageOfTheListIsShown) {
    set("LC_ALL", nullptr);
    set("LC_MESSAGES", nullptr);
    set("LANG", "C.UTF-8");
    set("LANGUAGE", "sv:pt_BR:de");
    // The list is tried in order and sv is passed over, so pt_BR is taken before de. LANG is
    // C.UTF-8 here, which does not switch LANGUAGE off as plain C does.
    ASSERT_TRUE(setLanguage(""));
    EXPECT_EQ(currentLanguage(), "pt_BR");
    EXPECT_EQ(tr(QUIT_CAPTION), L"SAIR");
    // A locale the system has not installed still names the language.
    set("LANGUAGE", nullptr);
    set("LANG", "uk_UA.UTF-8");
    ASSERT_TRUE(setLanguage(""));
    EXPECT_EQ(tr(QUIT_CAPTION), L"ВИХІД");
    set("LC_ALL", "C");
    // LANG still names Ukrainian, but LC_ALL outranks it; C gives an empty list, and the program
    // falls back to its own English.
    ASSERT_TRUE(setLanguage(""));
    EXPECT_EQ(currentLanguage(), "en");
    EXPECT_EQ(tr(QUIT_CAPTION), L"QUIT");
    // --language wins over the C locale.
    ASSERT_TRUE(setLanguage("el"));
    EXPECT_EQ(tr(QUIT_CAPTION), L"ΕΞΟΔΟΣ");
}

}  // namespace
