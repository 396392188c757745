// Reading a PNG picture back in tests: the pictures the viewer writes, as
// 0xRRGGBB pixels row by row; empty (width 0) when the file cannot be read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::png_test {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const { return rgb[y * width + x]; }
};

Picture read_png(const std::string& path);

}  // namespace plat::png_test
