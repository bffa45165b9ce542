// The player's display.conf: window or full screen, the window scale and the colours, kept between runs.
#pragma once

#include <string>

// What display.conf says; a key it leaves out keeps its default.
struct DisplayConf {
    int scale = 0;            // 1 ... 4, or 0: the largest that fits
    bool fullscreen = false;  // open in full screen
    bool integerScale = false;  // full screen at whole factors only
    bool contrastColours = false;  // "colours = contrast": the foods as shapes in the contrast palette
};

// Called by the entry and by a backend's full-screen switch: display.conf
// in hostConfigFolder(), ${XDG_CONFIG_HOME:-$HOME/.config}/snake3 (a
// relative XDG_CONFIG_HOME is ignored) or, on Windows, %APPDATA%\snake3;
// empty when there is no home folder.
std::string displayConfPath();

// Called by the entry before the window opens: the file at path read. A
// missing file gives the defaults quietly; "#" starts a comment; lines it cannot read (unknown
// keys, bad values, anything not key = value) are skipped, and *warning
// then holds one line that says which (empty otherwise).
DisplayConf readDisplayConf(const std::string& path, std::string* warning);

// Called by a backend when the player switches between window and full
// screen: writes "fullscreen = yes" or "no" into the file at path, keeping
// every other line as it is (creating the file and its folder when
// missing). The new file replaces the old one whole. False, with the reason
// in *error, when it cannot be written.
bool rememberFullscreen(const std::string& path, bool fullscreen, std::string* error);

// Called by the options screen when the player changes the colours: writes
// "colours = contrast" or "classic" in the same way.
bool rememberColours(const std::string& path, bool contrast, std::string* error);
