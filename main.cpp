// snake3: the program's entry point.
#include "app/entry.h"

int main() { return runProgram(); }
