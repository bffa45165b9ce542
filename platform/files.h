// Data paths: the game names its files as "RESOURCES\DATA\CUSTOM.QZ3".
#pragma once

#include <cstdint>
#include <string>

// Called before any file is opened: the data path as a host path, relative
// to the working directory, with the host's separator, in UTF-8.
std::string hostPath(const std::wstring& dataPath);

// Wide text as UTF-8.
std::string toUtf8(const std::wstring& text);
