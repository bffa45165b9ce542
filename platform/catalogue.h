// What each system gives the translations (platform/translate.cpp): its preferred languages and the catalogue's look-up.
#pragma once

#include <string>
#include <vector>

// The player's preferred languages, best first, as the system names them
// ("de_DE.UTF-8", "pt-BR"); empty when the system prefers none (or "C").
std::vector<std::string> systemLanguages();

// Opens the catalogue of a shipped language (never "en"), closing the one
// open before. False, with nothing open, when it is missing or unreadable.
bool openCatalogue(const std::string& code);

// English from now on.
void closeCatalogue();

// The open catalogue's translation of an English text (both UTF-8); empty
// when it has none or none is open.
std::string lookUpCatalogue(const std::string& english);

// Where the game reads the catalogues itself (Windows, the web: see
// platform/mo_catalogue.cpp): the folder holding them, from the system's
// language.cpp.
std::string catalogueFolder();

// The name of the game's catalogue files: <folder>/<code>/LC_MESSAGES/snake3.mo.
inline const char* const CATALOGUE_DOMAIN = "snake3";
