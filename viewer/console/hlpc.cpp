// Build-time tool: compiles the readable message source into GLARION.HLP.
// Usage: hlpc source.txt GLARION.HLP
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/console/hlp_compile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: hlpc source.txt GLARION.HLP\n";
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<std::uint8_t> out;
  std::string error;
  if (!viewer::hlp_compile(text.str(), out, error)) {
    std::cerr << argv[1] << ": " << error << "\n";
    return 1;
  }
  // Written beside the target and renamed over it, so a failure keeps the old file.
  std::string tmp = std::string(argv[2]) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), argv[2]) != 0) {
    std::remove(tmp.c_str());
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
