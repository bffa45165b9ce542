// snake3_soak: the autoplay bot plays thousands of games on the headless backend and reports its figures.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "autoplay.h"

namespace fs = std::filesystem;

// Parses the options, plays the soak in a scratch working folder and turns the outcome into the
// exit code: 0 when no invariant broke, 1 when one did or the folder could not be made, 2 for a
// bad argument. The level files must be copied and the working folder changed before runSoak,
// which looks for RESOURCES/DATA there. The failure callback only prints and sets a flag, so the
// figures are still printed afterwards.
int main(int argc, char** argv) {
    SoakOptions options;
    options.games = 10000;
    options.maxSteps = 5000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--games" && i + 1 < argc) {
            options.games = std::atoll(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--max-steps" && i + 1 < argc) {
            options.maxSteps = std::atoll(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: snake3_soak [--games N] [--seed S] [--max-steps N]\n");
            return 2;
        }
    }

    // The level files, copied into a scratch working folder.
    char pattern[] = "/tmp/snake3-soak-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("snake3_soak: mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    fs::create_directories(folder / "RESOURCES");
    fs::copy(fs::path(SNAKE3_SOURCE_DIR) / "RESOURCES" / "DATA", folder / "RESOURCES" / "DATA",
             fs::copy_options::recursive);
    fs::current_path(folder);
    unsetenv("SNAKE3_DATA_DIR");

    bool failed = false;
    const SoakFigures figures = runSoak(options, [&](const std::string& what) {
        std::fprintf(stderr, "snake3_soak: %s\n", what.c_str());
        failed = true;
    });
    std::printf("seed %u, at most %lld steps a game\n%s", options.seed, static_cast<long long>(options.maxSteps),
                figures.describe().c_str());
    // Steps out of the scratch folder first, since some systems refuse to remove a process's
    // working folder.
    fs::current_path("/");
    fs::remove_all(folder);
    return failed ? 1 : 0;
}
