// Sound effects: one WAV at a time, started without waiting.
#pragma once

#include <string>

// Called when a screen, a click or a food wants its sound. Stops the sound
// still playing and starts the WAV at path (a data path, see files.h).
// A missing or unreadable file, or no audio device, is silent.
void playSound(const std::wstring& path);

// Called around playing a replay's game to check it: while muted, playSound
// does nothing at all (no device is opened, no file read).
void muteSounds(bool muted);
