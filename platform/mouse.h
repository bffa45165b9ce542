// The window's mouse message queue.
#pragma once

#include <cstdint>

// Message kinds. The numbers are Windows' own window messages (WM_MOUSEMOVE
// 0x200, WM_LBUTTONDOWN 0x201, ... WM_MOUSEWHEEL 0x20A), which the game's
// screens and its tests compare kinds with; the backends make them from
// their own events.
constexpr std::uint32_t MOUSE_MOVE = 512;
constexpr std::uint32_t MOUSE_LEFT_DOWN = 513;
constexpr std::uint32_t MOUSE_LEFT_UP = 514;
constexpr std::uint32_t MOUSE_RIGHT_DOWN = 516;
constexpr std::uint32_t MOUSE_RIGHT_UP = 517;
constexpr std::uint32_t MOUSE_MIDDLE_DOWN = 519;
constexpr std::uint32_t MOUSE_MIDDLE_UP = 520;
constexpr std::uint32_t MOUSE_WHEEL = 522;

// Flag bits: which modifiers and buttons were down.
constexpr std::uint8_t MOUSE_FLAG_CTRL = 1;
constexpr std::uint8_t MOUSE_FLAG_SHIFT = 2;
constexpr std::uint8_t MOUSE_FLAG_LEFT = 4;
constexpr std::uint8_t MOUSE_FLAG_MIDDLE = 8;
constexpr std::uint8_t MOUSE_FLAG_RIGHT = 16;

// One mouse message; x and y are window client pixels (the drawing origin
// does not apply).
struct MouseMessage {
    std::uint32_t kind;
    std::uint8_t flags;
    std::int16_t x;
    std::int16_t y;
    std::int16_t wheel;
};

// At most this many messages wait; later ones are dropped.
constexpr int MOUSE_QUEUE_LIMIT = 63;

// Called by pumpMouse: is a message waiting?
bool peekMouseMessage();
// Called by pumpMouse after a true peek: removes and returns the oldest
// message (a zeroed message if none waits).
MouseMessage getMouseMessage();
