// snake3: the program's entry point.
#include "app/command_line.h"

int main(int argc, char** argv) { return runCommandLine(argc, argv); }
