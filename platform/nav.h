// Navigation presses: the keys and pad buttons that move a screen's highlight over its buttons and press them.
#pragma once

// What a press asks for; each comes from a key or pad button going down
// (a key's auto-repeat is not a press).
enum class NavPress {
    Previous,  // Shift+Tab, Up; the pad's up
    Next,      // Tab, Down; the pad's down
    Left,      // Left; the pad's left
    Right,     // Right; the pad's right
    Accept,    // Enter, keypad Enter, Space; the pad's A
    Back,      // Esc; the pad's B
    Pause,     // P
    Start,     // the pad's Start
    Speed,     // F; the pad's right shoulder: a replay's speed
};

// At most this many presses wait; later ones are dropped.
constexpr int NAV_QUEUE_LIMIT = 16;

// Called by a backend when a key or pad button that navigates goes down.
void pushNavPress(NavPress press);
// Called by the screens once per pass: the oldest waiting press, false when
// none waits.
bool takeNavPress(NavPress* press);
// Called when a screen starts or comes back, and by the play loop in every
// pass: presses meant for another screen are dropped.
void clearNavPresses();
