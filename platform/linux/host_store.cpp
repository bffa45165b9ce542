// The storage behind the player folders on Linux: the file system itself, so nothing more to do.
#include "../host_store.h"

bool hostStoreLock(std::chrono::milliseconds) { return true; }

void hostStoreRefresh() {}

void hostStoreUnlock() {}

bool hostStoreCommit(std::string*) { return true; }
