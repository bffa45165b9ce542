// The gamepad: what only a pad does. Its sticks and buttons reach the game through keys.h (steering, Start as P, B as Esc) and nav.h (the highlight).
#pragma once

// Called by the play loop when a game starts: with on (MASTER SNAKE), the
// left stick's diagonals count as the diagonal keys; otherwise the stick
// counts as the nearest of the four straight directions.
void setPadDiagonals(bool on);

// Called when the snake dies: a short rumble on every pad that can.
void rumblePads();
