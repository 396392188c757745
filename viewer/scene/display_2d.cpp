// The 2-D display loop: fields 0-2 start drawing all, animated or stepwise,
// 3 continues, 4 clears, 5 quits. The segments are fitted into the drawing
// area once and drawn in surface-number order.
#include <cstdint>

#include "viewer/console/grcons.h"
#include "viewer/console/grfield.h"
#include "viewer/console/hlp.h"
#include "viewer/console/vga.h"
#include "viewer/core/heap.h"
#include "viewer/scene/display.h"
#include "viewer/scene/display_buttons.h"
#include "viewer/scene/draw.h"
#include "viewer/scene/v3chk.h"

namespace viewer {
namespace {

constexpr int FIELD_COUNT = 6;

// PT is addressed from index 1; its block start is kept here too, so that a
// leak checker sees it in use when Ctrl-C ends the program inside the loop.
const void* volatile pt_block;

struct Loop2D {
  const SurfaceRecord2D* srf = nullptr;
  const Vec2* xy = nullptr;
  FieldRecord fields[FIELD_COUNT];
  ScreenPoint* pt = nullptr;
  DrawButtons buttons;

  void start();
  void finish();
};

void Loop2D::start() {
  gr_open_window(AREA_DRAW, WIN_GRAPHICS, COLOUR_BLUE, COLOUR_TEXT);
  gr_open_window(AREA_PANEL, WIN_TEXT, COLOUR_BLUE, COLOUR_TEXT);
  fld_layout(HLP_FORM_2D, fields, FIELD_COUNT);
  buttons.fields = fields;
  buttons.draw = [this](int place, int mode) { draw_surface_2d(srf[place], pt, mode); };
  init_draw_buttons(buttons);
  pt = vector_alloc<ScreenPoint>(1, _nvrt, "PT");
  pt_block = &pt[1];
  fit_to_area(AREA_DRAW, _nvrt, xy, pt);
}

void Loop2D::finish() {
  gr_close_window();
  gr_close_window();
  vector_free(pt, 1, _nvrt, "PT");
  pt_block = nullptr;
}

}  // namespace

void display_2d(const SurfaceRecord2D* srf, const Vec2* xy) {
  Loop2D loop;
  loop.srf = srf;
  loop.xy = xy;
  loop.start();
  run_form(loop.buttons, FIELD_COUNT, [&loop] { run_draw_button(loop.buttons); });
  loop.finish();
}

}  // namespace viewer
