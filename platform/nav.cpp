// The queue of navigation presses, shared by both backends.
#include "nav.h"

namespace {

NavPress queue[NAV_QUEUE_LIMIT];
int head = 0;   // the oldest press
int count = 0;  // presses waiting

}  // namespace

void pushNavPress(NavPress press) {
    if (count == NAV_QUEUE_LIMIT) return;
    queue[(head + count) % NAV_QUEUE_LIMIT] = press;
    ++count;
}

bool takeNavPress(NavPress* press) {
    if (count == 0) return false;
    *press = queue[head];
    head = (head + 1) % NAV_QUEUE_LIMIT;
    --count;
    return true;
}

void clearNavPresses() {
    head = 0;
    count = 0;
}
