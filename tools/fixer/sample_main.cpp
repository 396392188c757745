// Writes a generated geometry file for timing Fendrel by hand:
//   fendrel_sample FILE SURFACES     (every tenth panel warped)
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tools/fixer/sample_geometry.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) < 1) {
    std::fputs("usage: fendrel_sample FILE SURFACES\n", stderr);
    return 1;
  }
  std::ofstream(argv[1], std::ios::binary) << fendrel_test::SampleGeometry(std::atoi(argv[2]), 10);
  return 0;
}
