// Key state: which of the game's keys are held down right now, and which physical keys stand for each.
#pragma once

// The keys the game reads, by their position on the keyboard (the letters
// are where they sit on a QWERTY layout, whatever the layout is).
enum class Key { Escape, W, E, D, C, S, X, Z, A, Q, P };

// Called by pollKeys in every pass of the menu and the game: true while the
// key is held, or any other physical key that counts as it (the arrows and
// the keypad), as of the last time the window's events were read (every
// pacing wait reads them).
bool keyDown(Key key);

// Key presses, for play: each time a game key goes down, in the order they
// came, so that a tap shorter than a pass counts and a key pressed while
// another is held is seen. A key's auto-repeat is not a press.
//
// Called by a backend when a key goes down, and when a pad's d-pad or
// stick or a swipe starts to hold a game key.
void pushKeyPress(Key key);
// Called by the play loop in every pass: the oldest waiting press, false
// when none waits.
bool takeKeyPress(Key* key);
// Called when play starts or resumes: presses made before count for nothing.
void clearKeyPresses();
// At most this many presses wait; later ones are dropped.
constexpr int KEY_PRESS_LIMIT = 16;
// Called by a backend whose keys come as a set held (the pads, a swipe),
// with the set before and after a change, one bit per Key: a press of each
// key held now that was not held before.
void pushPressesOfNewKeys(unsigned before, unsigned now);

// The physical keys the game listens to: the letters of Key by position,
// the four arrows and the keypad's digits around 5. The first eleven are
// the keys of Key, in the same order.
enum class PhysicalKey {
    Escape, W, E, D, C, S, X, Z, A, Q, P,
    Up, Down, Left, Right,
    Keypad1, Keypad2, Keypad3, Keypad4, Keypad6, Keypad7, Keypad8, Keypad9,
};
constexpr int PHYSICAL_KEY_COUNT = static_cast<int>(PhysicalKey::Keypad9) + 1;

// The physical key that carries the game key's own letter (or Esc).
constexpr PhysicalKey ownKey(Key key) { return static_cast<PhysicalKey>(static_cast<int>(key)); }

// The game key a physical key counts as: an arrow or a keypad digit counts
// as the letter in the same direction from S (keypad 8 and Up as W, keypad
// 9 as E, ..., keypad 2 and Down as S).
Key gameKeyOf(PhysicalKey physical);

// Called by a backend's keyDown: true when any physical key that counts as
// key is held, as held() tells.
bool anyBoundKeyHeld(Key key, bool (*held)(PhysicalKey));
