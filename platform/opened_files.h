// Files the player hands the running game: dropped on its window, or opened from a link in the page.
#pragma once

#include <string>

// Called by a backend when a file is dropped on the window (or the page
// hands one over): its host path waits for the game. At most
// OPENED_FILE_LIMIT wait; later ones are dropped.
void pushOpenedFile(const std::string& path);
// Called by the main menu in every pass: the oldest file waiting, false
// when none waits.
bool takeOpenedFile(std::string* path);
constexpr int OPENED_FILE_LIMIT = 4;
