/*
 * Hands the command line to RunTolvane and exits with its result.
 */
#include "tools/emittance/Tolvane.h"

int main(int argc, char** argv) { return tolvane::RunTolvane(argc, argv); }
