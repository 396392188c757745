// VF files that Tolvane and Caldris must refuse, shared by their end-to-end tests (not linked into
// any program): the file's bytes and the FATAL line the run must end with, for a file named in.vf.
#pragma once

#include <string>
#include <vector>

namespace tools::testing {

struct BadVFFile {
  const char* what;
  std::string bytes;
  std::string fatal;  // the console line, newline included
};

inline std::vector<BadVFFile> BadVFFiles() {
  const std::string binary_header = "BIG RUN 1 1 0 699991" + std::string(10, ' ') + "\r\n";
  return {
      {"40 bytes claiming 600,000 surfaces", "ENCL RUN1 0 1 0 600000\n1 1 1 1 1 1 1 1 \n",
       "FATAL VF file in.vf is 40 bytes, too small for the 600000 surfaces of its header "
       "(at least 360002999999 bytes)\n"},
      {"a few bytes claiming 40,000 surfaces", "ENCL RUN1 0 1 0 40000\n1 2 3 4\n",
       "FATAL VF file in.vf is 30 bytes, too small for the 40000 surfaces of its header "
       "(at least 1600199999 bytes)\n"},
      {"binary, 40 bytes claiming 699,991 surfaces", binary_header + "12345678",
       "FATAL Binary VF file in.vf is 40 bytes, not 1959955200284 for 699991 surfaces\n"},
      {"NaN as an area", "X Y 0 1 0 2\nNaN 1\n0 1\n1 0\n0.5 0.5\n",
       "FATAL VF file in.vf: area 1 is not a finite single-precision number\n"},
      {"inf as a view factor", "X Y 0 1 0 2\n1 1\n0 1\ninf 0\n0.5 0.5\n",
       "FATAL VF file in.vf: view factor (2,1) is not a finite single-precision number\n"},
      {"a header that counts fewer surfaces than the file holds",
       "X Y 0 1 0 2\n1 1 1\n0 0.5 0.5\n0.5 0 0.5\n0.5 0.5 0\n0.9 0.9 0.9\n",
       "FATAL VF file in.vf has numbers after emittance 2, the last value for the 2 surfaces of its header\n"},
      {"a header of 1 surface before the values of 2", "X Y 0 1 0 1\n1\n0\n0.5\n0.5\n",
       "FATAL VF file in.vf has numbers after emittance 1, the last value for the 1 surface of its header\n"},
      {"binary, 40 bytes for 1 surface", "ONE X 1 1 0 1" + std::string(17, ' ') + "\r\n" + std::string(8, '\0'),
       "FATAL Binary VF file in.vf is 40 bytes, not 44 for 1 surface\n"},
      {"1e39 (beyond single precision) as a view factor", "X Y 0 1 0 2\n1 1\n0 1e39\n1 0\n0.5 0.5\n",
       "FATAL VF file in.vf: view factor (1,2) is not a finite single-precision number\n"},
  };
}

}  // namespace tools::testing
