// An independent picture of a scene for the picture check: a per-pixel
// depth buffer over the drawing area, computed in double precision from the
// world coordinates, without any display sequence.
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/scene/display_testkit.h"

namespace disptest {

struct DepthPicture {
  // Per pixel of the whole screen: the expected colour (-1 outside the
  // drawing area), a second colour accepted where the shade lies on a
  // boundary between two greys, and whether the pixel is near an edge (or
  // on a surface within 0.002 of edge-on), so not compared.
  std::vector<int> colour, alternative;
  std::vector<std::uint8_t> near_edge;
};

// What the viewer was told beyond the view point: back faces hidden, zoom
// about a centre (a world point, else the centre of the fitted picture) and
// a shift of the whole picture in pixels (a pan).
struct DepthOptions {
  bool hide_back = false;
  double zoom = 1;
  bool has_centre = false;
  double centre[3] = {0, 0, 0};
  double shift_x = 0, shift_y = 0;
};

// The picture of the scene seen from the view point (parallel projection,
// fitted into the drawing area like the viewer does). Each pixel shows the
// nearest surface whose projection covers the pixel's centre: grey 1-10 by
// the cosine of its normal with the view direction, black when seen from
// behind, background 11 where no surface lies. Of surfaces at one depth
// (within a millionth of the scene's size) a subsurface wins over every
// surface of its chain of bases, and otherwise the one facing the viewer.
// With options: hidden back faces are left out; zoomed, the fitted scale
// is multiplied about the centre.
DepthPicture depth_render(const Scene& scene, double vx, double vy, double vz,
                          const DepthOptions& options = {});

struct Agreement {
  int compared = 0;  // interior pixels of the drawing area
  int agreeing = 0;
  double fraction() const { return compared ? static_cast<double>(agreeing) / compared : 0; }
};

// Compares the interior pixels (more than two pixels from every projected
// edge, and outside every surface within 0.002 of edge-on) of the viewer's
// picture with the depth picture.
Agreement compare_interior(const Picture& viewer_picture, const DepthPicture& depth);

}  // namespace disptest
