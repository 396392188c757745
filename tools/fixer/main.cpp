/*
 * Hands the command line unchanged to RunFendrel, whose result becomes the exit status.
 */
#include "tools/fixer/fendrel.h"

int main(int argc, char** argv) { return fendrel::RunFendrel(argc, argv); }
