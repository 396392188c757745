// Test and benchmark support: a generated geometry file of many panels.
#pragma once

#include <string>

namespace fendrel_test {

// A 3-D vertex-form file of `surfaces` unit panels in a row, every `warp_every`-th one with a
// raised corner, followed by one obstruction and the end line.
std::string SampleGeometry(int surfaces, int warp_every);

}  // namespace fendrel_test
