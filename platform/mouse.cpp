// The window's mouse message queue: filled by a backend, read by the screens.
#include <deque>

#include "backend.h"
#include "mouse.h"

namespace {

std::deque<MouseMessage> mouseQueue;

}  // namespace

void pushMouseMessage(const MouseMessage& message) {
    if (static_cast<int>(mouseQueue.size()) < MOUSE_QUEUE_LIMIT) mouseQueue.push_back(message);
}

void clearMouseQueue() { mouseQueue.clear(); }

bool peekMouseMessage() { return !mouseQueue.empty(); }

MouseMessage getMouseMessage() {
    if (mouseQueue.empty()) return MouseMessage{};
    MouseMessage m = mouseQueue.front();
    mouseQueue.pop_front();
    return m;
}
