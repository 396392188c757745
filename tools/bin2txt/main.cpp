/*
 * Passes the command line to QuorrelMain, whose result becomes the exit status.
 */
#include "tools/bin2txt/Quorrel.h"

int main(int argc, char** argv) { return tools::QuorrelMain(argc, argv); }
