// The help page and the credits page.
#pragma once

#include "../app/screen.h"

class HelpInterface : public Interface {
public:
    void paint() override;
    int run() override;
    void erase() override;
    void close() override;
};

class CreditsInterface : public Interface {
public:
    void paint() override;
    int run() override;
    void erase() override;
    void close() override;
};
