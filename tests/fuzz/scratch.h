// What the fuzz targets share: a scratch working folder holding the shipped data files, and writing one of them.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// Called once, from LLVMFuzzerInitialize: a scratch folder (in /dev/shm
// when there is one, so that saving does not wait for a disk) with a copy of
// RESOURCES/DATA, made the working folder.
inline void enterScratchFolder() {
    namespace fs = std::filesystem;
    const char* base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/snake3-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    const fs::path folder = pattern;
    fs::create_directories(folder / "RESOURCES");
    fs::copy(fs::path(SNAKE3_SOURCE_DIR) / "RESOURCES" / "DATA", folder / "RESOURCES" / "DATA");
    fs::current_path(folder);
    unsetenv("SNAKE3_DATA_DIR");
    static const fs::path keep = folder;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(keep, ignored);
    });
}

// Replaces RESOURCES/DATA/<name> in the working folder with the bytes.
inline void writeDataFile(const char* name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(std::string("RESOURCES/DATA/") + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
