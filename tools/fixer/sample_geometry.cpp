#include "tools/fixer/sample_geometry.h"

#include <cstdio>

namespace fendrel_test {

// Panel i spans x = i-1 .. i on vertices 2i-1, 2i (its left edge) and 2i+1, 2i+2 (its right edge);
// a warped panel gets its own raised copy of its last corner.
std::string SampleGeometry(int surfaces, int warp_every) {
  std::string text = "T  Generated row of panels\nF 3\n";
  char line[128];
  int nv = 2 * surfaces + 2;
  for (int i = 0; i <= surfaces; ++i) {
    std::snprintf(line, sizeof line, "V %d %d 0 0\nV %d %d 1 0\n", 2 * i + 1, i, 2 * i + 2, i);
    text += line;
  }
  int raised = nv;
  for (int i = 1; i <= surfaces; ++i) {
    bool warped = warp_every > 0 && i % warp_every == 0;
    if (warped) {
      std::snprintf(line, sizeof line, "V %d %d 1 0.05\n", ++raised, i - 1);
      text += line;
    }
    int d = warped ? raised : 2 * i;
    std::snprintf(line, sizeof line, "S %d %d %d %d %d 0 0 0.9 panel%d\n", i, 2 * i - 1, 2 * i + 1,
                  2 * i + 2, d, i);
    text += line;
  }
  std::snprintf(line, sizeof line, "O %d 1 2 %d %d\nE\n", surfaces + 1, nv, nv - 1);
  return text + line;
}

}  // namespace fendrel_test
