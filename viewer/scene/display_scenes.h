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

}  // namespace disptest
