// The gamepad over SDL's GameController API.
#include "../pad.h"

void setPadDiagonals(bool /*on*/) {}

void rumblePads() {}
