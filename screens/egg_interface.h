// The hidden version page, opened by clicking the menu's wandering title.
#pragma once

#include "../app/screen.h"

// The page's lines, each a centred label; BACK_CAPTION at the bottom.
constexpr PlacedText VERSION_LINES[] = {
    {{0, 100, 600, 150}, L"------ ORLO'S SNAKE 3 ------"},
    {{0, 150, 600, 200}, L"VERSION " SNAKE3_VERSION},
    {{0, 200, 600, 250}, N_(L"For Corvane.")},
    {{0, 250, 600, 300}, N_(L"Sounds comes from the game MARBLEWAY.")},
    {{0, 300, 600, 350}, N_(L"Now use virtual key info.")},
    {{0, 350, 600, 400}, N_(L"Now use absolute delay.")},
    {{0, 400, 600, 450}, N_(L"Now use Unicode.")},
    {{400, 500, 600, 525}, L"Orlo"},
    {{400, 525, 600, 550}, L"2021.9.14"},
};

class EggInterface : public Interface {
public:
    void paint() override;
    int run() override;
    void erase() override;
    void close() override;
};
