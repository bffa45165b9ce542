// Bounded, non-blocking reads of regular files, for the data files and the sounds.
#include "read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Opens the path first and checks the file through its descriptor, so the file checked is the one
// read, then fills a buffer that grows up to the bound; each failure leaves text empty and a
// reason in why, which success does not touch.
bool readRegularFile(const std::string& path, std::size_t limit, bool truncate, std::string& text, std::string& why) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = errno == ENOENT ? "missing" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return false;
    }
    if (!truncate && static_cast<unsigned long long>(st.st_size) > limit) {
        why = "larger than " + std::to_string(limit) + " bytes";
        ::close(fd);
        return false;
    }
    // One byte more than the bound tells a file that grew while it was read.
    const std::size_t room = truncate ? limit : limit + 1;
    // The spare byte lets the read that finds the end run without growing the buffer: 100 bytes
    // under a limit of 1000 get 101.
    text.resize(std::min<std::size_t>(room, static_cast<std::size_t>(st.st_size) + 1));
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) {
            if (text.size() >= room) break;
            // Reached when the file holds more than fstat reported: a reported size of 0 starts at
            // 1 byte, then grows to 4098 if room allows.
            text.resize(std::min(room, text.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd, &text[size], text.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            text.clear();
            return false;
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Only possible without truncate, where room is limit + 1.
    if (size > limit) {
        why = "larger than " + std::to_string(limit) + " bytes";
        text.clear();
        return false;
    }
    // Cuts off the unread tail of the buffer.
    text.resize(size);
    return true;
}
