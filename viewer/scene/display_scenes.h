// Small real scenes for the display tests.
#pragma once

#include "viewer/scene/display_testkit.h"

namespace disptest {

// A closed room 6 x 5 x 3 with inward-facing walls (floor, ceiling, walls
// y = 0, y = 5, x = 0, x = 6), a window subsurface in the wall y = 0 and a
// free-standing block of six obstruction faces inside.
Scene closed_room();
// The same room without its ceiling and its wall x = 0, so the block shows.
Scene open_room();
// The closed room with a table in place of the block: a top of six faces
// on four legs of four side faces each, all obstructions.
Scene closed_room_with_table();
// Six stacked plates, tilted different ways (some facing down), and a
// triangle above them: an open arrangement whose projections overlap.
Scene tilted_plates();

// Where and in what unit a model is built: every point is scaled by unit and
// moved by offset (given in the model's own unit), then rounded to single
// precision, as the viewer holds it.
struct Placement {
  const char* name;
  double unit;
  Point3 offset;
};

// Models of the kinds analysts build, each with its own surfaces facing out.
// A tank: 360 side facets and a fan of 360 triangles on top, standing on a
// ground plate (radius 1, height 2).
Scene tank(const Placement& at);
// A sphere of 1,152 facets (triangle fans at the poles, radius 1) resting
// with its south pole on a ground plate.
Scene sphere_on_plate(const Placement& at);
// A wall with a door mask on it and a door leaf on the mask, a floor and a
// block in front of the wall.
Scene door_in_wall(const Placement& at);
// Fins on a plate, each one two coincident surfaces facing opposite ways.
Scene two_sided_fins(const Placement& at);
// A chip package in metres: substrate, a 2 mm die, and an 80 micrometre lid
// 50 micrometres above the die.
Scene chip_package(const Placement& at);
// A site of about 200 m: ground, buildings, a wall with a board 1 cm in
// front of it (place it at (10000, 20000, 0) for the site as surveyed).
Scene site(const Placement& at);
// A wall with an overhang and fins standing out of it, for views nearly
// along the wall's normal, where overhang and fins are seen nearly edge-on.
Scene overhang_and_fins(const Placement& at);

}  // namespace disptest
