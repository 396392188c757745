// The 3-D display loop. Fields 0-2 hold the view point, 3-5 start drawing
// all, animated or stepwise, 6 continues, 7 clears, 8 quits. A changed view
// point marks the sequence stale; it is recomputed when drawing next starts,
// without clearing what is already drawn.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "viewer/console/grcons.h"
#include "viewer/console/grfield.h"
#include "viewer/console/hlp.h"
#include "viewer/console/vga.h"
#include "viewer/core/heap.h"
#include "viewer/platform/platform.h"
#include "viewer/scene/display.h"
#include "viewer/scene/display_buttons.h"
#include "viewer/scene/draw.h"
#include "viewer/scene/sequence.h"
#include "viewer/scene/v3chk.h"

namespace viewer {
namespace {

// Fields 0-2 hold the view point, the draw buttons follow.
constexpr int FIELD_COUNT = 9;
constexpr int F_DRAW_ALL = 3;

// The loop's arrays are addressed from index 1, so their pointers lie before
// the blocks; the block starts are kept here as well, so that a leak checker
// still sees them in use when Ctrl-C or a fatal message ends the program
// inside the loop.
const void* volatile loop_blocks[3];

// The starting view point: the --view option when given (rounded to whole
// numbers within the field limits), else (-4, -3, 2).
ViewPoint starting_view_point() {
  const auto& v = plat::options().view_point;
  if (!v) return DEFAULT_VIEW_POINT;
  auto component = [](float f) {
    double r = std::nearbyint(std::clamp(static_cast<double>(f), -1.0 * VIEW_LIMIT, 1.0 * VIEW_LIMIT));
    return static_cast<std::int16_t>(r);
  };
  return ViewPoint{component((*v)[0]), component((*v)[1]), component((*v)[2])};
}

struct Loop3D {
  SurfaceRecord3D* srf = nullptr;
  const Vec3* xyz = nullptr;
  FieldRecord fields[FIELD_COUNT];
  std::int16_t view[3] = {0, 0, 0};
  ViewMatrix M{};
  Vec3* xyzt = nullptr;
  ScreenPoint* pt = nullptr;
  std::int32_t* seq = nullptr;
  bool stale = true;
  DrawButtons buttons;

  void start();
  void finish();
  void run_field();
  void view_field();
  void recompute_if_stale();
};

void Loop3D::start() {
  gr_open_window(AREA_DRAW, WIN_GRAPHICS, COLOUR_BLUE, COLOUR_TEXT);
  gr_open_window(AREA_PANEL, WIN_TEXT, COLOUR_BLUE, COLOUR_TEXT);
  // A --view at the origin is refused with its message; the default stands.
  ViewPoint vp = starting_view_point();
  for (int k = 0; k < 4; ++k) M.m[k][k] = 1;
  if (set_view(vp, M) < 0) {
    vp = DEFAULT_VIEW_POINT;
    set_view(vp, M);
  }
  view[0] = vp.x;
  view[1] = vp.y;
  view[2] = vp.z;
  fld_layout(HLP_FORM_3D, fields, FIELD_COUNT);
  for (int k = 0; k < F_DRAW_ALL; ++k) fld_bind_int(fields[k], &view[k], 1);
  buttons.fields = fields;
  buttons.first = F_DRAW_ALL;
  buttons.prepare = [this] { recompute_if_stale(); };
  buttons.draw = [this](int place, int mode) { draw_surface_3d(seq[place], srf, pt, mode); };
  init_draw_buttons(buttons);
  xyzt = vector_alloc<Vec3>(1, _nvrt, "XYZT");
  pt = vector_alloc<ScreenPoint>(1, _nvrt, "PT");
  seq = vector_alloc<std::int32_t>(1, _ntot + 1, "SEQ");
  loop_blocks[0] = &xyzt[1];
  loop_blocks[1] = &pt[1];
  loop_blocks[2] = &seq[1];
}

void Loop3D::finish() {
  gr_close_window();
  gr_close_window();
  vector_free(seq, 1, _ntot + 1, "SEQ");
  vector_free(pt, 1, _nvrt, "PT");
  vector_free(xyzt, 1, _nvrt, "XYZT");
  for (const void* volatile& block : loop_blocks) block = nullptr;
}

void Loop3D::recompute_if_stale() {
  if (stale) buttons.next = compute_sequence(M, xyz, xyzt, pt, srf, seq);
  stale = false;
}

// Fields 0-2: a refused view point (the origin) keeps the field active.
void Loop3D::view_field() {
  fld_prompt = HLP_PROMPT_VIEW;
  int& result = buttons.result;
  result = fld_edit_int(fields[buttons.current], -VIEW_LIMIT, VIEW_LIMIT, NO_LIMIT);
  if (!field_accepted(result)) return;
  int r = set_view(ViewPoint{view[0], view[1], view[2]}, M);
  if (r == 1) stale = true;
  if (r == -1) result = 0;
}

void Loop3D::run_field() {
  if (buttons.current < F_DRAW_ALL) {
    view_field();
  } else {
    run_draw_button(buttons);
  }
}

}  // namespace

void display_3d(SurfaceRecord3D* srf, const Vec3* xyz) {
  Loop3D loop;
  loop.srf = srf;
  loop.xyz = xyz;
  loop.start();
  run_form(loop.buttons, FIELD_COUNT, [&loop] { loop.run_field(); });
  loop.finish();
}

}  // namespace viewer
