// snake3 --verify FILE run by node: the web build's own game code on the headless backend, reading host files (NODERAWFS), for tools/check_replays.sh.
#include "app/command_line.h"

int main(int argc, char** argv) { return runCommandLine(argc, argv); }
