/*
 * Hands the command line to RunCaldris and returns its exit status.
 */
#include "tools/heat/Caldris.h"

int main(int argc, char** argv) { return caldris::RunCaldris(argc, argv); }
