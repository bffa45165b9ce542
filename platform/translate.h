// The player's language: the game's texts looked up in the language's catalogue (po/), English when there is none.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// Marks an English text for the catalogues (xgettext's keyword) where it is
// defined; tr() translates it where it is shown.
#define N_(text) text

// The languages the game ships catalogues for, by their gettext codes
// ("de", "pt_BR", "zh_CN"), English ("en") first.
const std::vector<std::string>& shippedLanguages();

// The language shown now: a code of shippedLanguages().
const std::string& currentLanguage();

// Called once at start, before any text is shown: the language that code
// names ("de", "pt_BR"; also "pt-BR" or "de_DE.UTF-8"), or, when code is
// empty, the first of the system's preferred languages that the game ships
// (English when none is). False, and English, when code names no shipped
// language or its catalogue cannot be read.
bool setLanguage(const std::string& code);

// The first of the named languages ("de_AT.UTF-8@euro", "pt-BR", "fr") that
// the game ships, as its code; empty when none is. A name matches its own
// code, or else the code of its language alone ("de_AT" matches "de").
std::string shippedLanguageOf(const std::vector<std::string>& names);

// The shown language's text for an English one (wide, as drawn on screen);
// the English text itself when the catalogue has none.
const std::wstring& tr(const std::wstring& english);
// The same for a text in UTF-8 (the terminal's lines).
std::string tr(const char* english);

// A text with each "%s" replaced by the next of values, in order, and "%%"
// by "%": safe whatever a catalogue holds, unlike printf.
std::string fill(const std::string& pattern, std::initializer_list<std::string> values);

// UTF-8 as wide text; a malformed sequence becomes U+FFFD.
std::wstring fromUtf8(const std::string& text);
