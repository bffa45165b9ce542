// Keyboard focus of the game window.
#pragma once

// Called by the play loop once per pass (and once to forget an old loss when
// play starts or resumes): true once after the window lost the keyboard
// focus since the previous call.
bool takeFocusLost();
