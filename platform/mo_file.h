// Reading a compiled gettext catalogue (.mo) as untrusted bytes: every count, offset and length is checked.
#pragma once

#include <string>
#include <unordered_map>

// The messages of a .mo file's bytes, English (the msgid, up to its plural
// form) to translation (its first form), the header and empty translations
// left out. False, with why in *error, for anything but a well-formed
// catalogue (wrong magic number or revision, a table or text outside the
// file, a text not ended by its NUL).
bool readMoFile(const std::string& bytes, std::unordered_map<std::string, std::string>* messages, std::string* error);
