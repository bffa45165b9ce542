// The common base of everything that occupies cells of the board: the snake and the foods.
#pragma once

#include <cstdint>

class Element {
public:
    // The code written into the board for the element's cells.
    std::int32_t cellCode = 0;

    virtual ~Element() = default;
    // Take the rule values from the settings and set the starting state.
    virtual void init() = 0;
    // Paint the element's cells in its colour.
    virtual void draw() = 0;
    // Paint the element's cells black.
    virtual void erase() = 0;
};
