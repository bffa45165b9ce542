// Watching a replay on the game screen: paced as it was played, with pause, four times the speed, and a way out.
#pragma once

#include <string>

#include "../platform/translate.h"
#include "replay.h"

class MessageInterface;

// Where a replay is watched from, which decides what follows its end.
enum class WatchFrom {
    GameOver,  // WATCH REPLAY: the game-over screen comes back at once
    BestGame,  // BEST GAME on the menu: BACK returns to it
    File,      // a file or a link: any key or BACK goes on
};

// TRANSLATORS: each button caption fits its 150-pixel button: some 13 capitals.
inline const std::wstring FAST_FORWARD_CAPTION = N_(L"FAST FORWARD");
inline const std::wstring NORMAL_SPEED_CAPTION = N_(L"NORMAL SPEED");

// Plays the replay on the board and the panel (which the caller owns, so
// that it keeps what it shows), as fast as it was played: P, Space, Enter
// or the pad's Start (and PAUSE) pause it; F or the pad's right shoulder
// (and FAST FORWARD) switch between normal speed and four times it; Esc,
// the pad's B or BACK end it at once. Its last board then stays on screen
// with its outcome on the panel. Nothing is saved: the high score, the
// settings and the replay files stay as they are.
void watchReplay(const Replay& replay, MessageInterface& panel, WatchFrom from);


// From the menu or the command line: the replay on a game screen of its
// own, whose board and panel are cleared again after it.
void watchReplayAlone(const Replay& replay, WatchFrom from);
