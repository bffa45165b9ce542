// The hidden version page, opened by clicking the menu's wandering title.
#pragma once

#include "../app/screen.h"

class EggInterface : public Interface {
public:
    void paint() override;
    int run() override;
    void erase() override;
    void close() override;
};
