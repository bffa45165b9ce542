// Storage kept behind the file system the game sees: nothing more on Linux, the browser's IndexedDB on the web.
#pragma once

#include <chrono>
#include <string>

// The web build's player folders live in memory, mirrored to the browser's
// storage; other tabs of the game share that storage. These calls, made by
// the POSIX file calls (platform/posix/host_files.cpp), keep the two in
// step. On Linux the file system is the storage, and each call does nothing.

// Called by HostFolderLock once it holds the folder: waits, at most
// patience, until no other tab of the game is saving, then holds that until
// hostStoreUnlock(). False when another tab kept it past the patience.
bool hostStoreLock(std::chrono::milliseconds patience);

// Called by HostFolderLock after hostStoreLock: what other tabs stored
// since is copied into the player folders (a file is only replaced by a
// newer one; nothing is removed), so that a save merges with it.
void hostStoreRefresh();

// Called when HostFolderLock lets go.
void hostStoreUnlock();

// Called by hostReplaceFile once the new file took its place: the change
// is copied to the storage. False, with why ("the browser refused to store
// it"), when the storage did not take it.
bool hostStoreCommit(std::string* why);
