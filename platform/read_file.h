// Reading a data file or a sound without ever blocking: regular files only, and only up to a bound.
#pragma once

#include <cstddef>
#include <string>

// Called by the settings loaders, the save (to merge with what is on disk)
// and the sound loader. Reads the host file at path into text. Opening
// never blocks (a FIFO with no writer), and anything but a regular file (a
// folder, a FIFO, a device) is refused. A file larger than limit is read
// only up to limit when truncate is true, and refused otherwise. False,
// with why ("missing", "not a regular file", "larger than N bytes", or the
// system's reason), when it can't be read.
bool readRegularFile(const std::string& path, std::size_t limit, bool truncate, std::string& text, std::string& why);
