// The queue of files handed to the running game, shared by every backend.
#include "opened_files.h"

#include <deque>

namespace {
std::deque<std::string> waiting;
}  // namespace

void pushOpenedFile(const std::string& path) {
    if (static_cast<int>(waiting.size()) < OPENED_FILE_LIMIT) waiting.push_back(path);
}

bool takeOpenedFile(std::string* path) {
    if (waiting.empty()) return false;
    *path = waiting.front();
    waiting.pop_front();
    return true;
}
