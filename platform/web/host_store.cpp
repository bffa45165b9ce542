// The storage behind the player folders on the web: IndexedDB through Emscripten's IDBFS, one saving tab at a time by the Web Locks API.
#include "../host_store.h"

#include <emscripten.h>

// The work is done by the page's script (platform/web/page/pre.js, Module.snake3Store);
// each call below waits for it, and the game's loops wait with it.

EM_ASYNC_JS(int, snake3StoreLock, (double patienceMs), { return await Module.snake3Store.lock(patienceMs); });

EM_ASYNC_JS(void, snake3StoreRefresh, (), { await Module.snake3Store.refresh(); });

EM_JS(void, snake3StoreUnlock, (), { Module.snake3Store.unlock(); });

EM_ASYNC_JS(int, snake3StoreCommit, (), { return await Module.snake3Store.commit(); });

bool hostStoreLock(std::chrono::milliseconds patience) {
    return snake3StoreLock(static_cast<double>(patience.count())) != 0;
}

void hostStoreRefresh() { snake3StoreRefresh(); }

void hostStoreUnlock() { snake3StoreUnlock(); }

bool hostStoreCommit(std::string* why) {
    if (snake3StoreCommit() != 0) return true;
    *why = "the browser refused to store it (storage blocked or full)";
    return false;
}
