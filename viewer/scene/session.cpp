/*
 * Runs one viewing session, with the 2-D and 3-D paths sharing the same console set-up and
 * shutdown.
 */
#include "viewer/scene/session.h"

#include <string>

#include "viewer/console/grcons.h"
#include "viewer/console/vga.h"
#include "viewer/core/geometry.h"
#include "viewer/scene/display.h"
#include "viewer/scene/v3chk.h"

namespace viewer {

void run_scene() {
  const bool two_d = input_form == FORM_2D;
  // Must precede any display: it needs the world-space normals in dc, which surface_view_fields
  // overwrites with view-space ones.
  if (!two_d) classify_front_sides(SRF3, XYZ);
  gr_alloc_layers();
  std::string window_title = std::string("Glarion - ") + input_name;
  vid_set_title(window_title.c_str());
  gr_startup();
  for (int area = AREA_PROMPT; area <= AREA_DRAW; ++area)
    gr_open_window(area, WIN_TEXT, COLOUR_BLUE, COLOUR_TEXT);
  if (two_d)
    display_2d(SRF2, XY);
  else
    display_3d(SRF3, XYZ);
  gr_shutdown(0);
}

}  // namespace viewer
