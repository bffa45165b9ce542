// Text between UTF-8 and Windows' UTF-16: called wherever Windows code hands the game's UTF-8 to a wide call or takes a wide result back.
#pragma once

#include <cstddef>
#include <string>

// UTF-8 as UTF-16 (invalid bytes become U+FFFD).
std::wstring widened(const std::string& text);
// UTF-16 as UTF-8 (a lone surrogate becomes U+FFFD).
std::string narrowed(const wchar_t* text, std::size_t length);
std::string narrowed(const std::wstring& text);
