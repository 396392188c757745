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
#include "viewer/console/kbd.h"
#include "viewer/console/vga.h"
#include "viewer/core/heap.h"
#include "viewer/platform/platform.h"
#include "viewer/scene/display.h"
#include "viewer/scene/draw.h"
#include "viewer/scene/sequence.h"
#include "viewer/scene/v3chk.h"

namespace viewer {
namespace {

constexpr int FIELD_COUNT = 9;
constexpr int F_DRAW_ALL = 3, F_ANIMATE = 4, F_STEP = 5, F_CONTINUE = 6, F_CLEAR = 7, F_QUIT = 8;

bool accepted(int result) { return result > FLD_ESCAPE; }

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
  int current = 0;
  int result = 0;
  bool stale = true;
  int mode = DRAW_NONE;
  int next = 1;

  void start();
  void finish();
  void run_field();
  void view_field();
  void start_button(int new_mode, int prompt);
  void step_field();
  void continue_field();
  void clear_field();
  void recompute_if_stale();
  void mark_active(const FieldRecord& f);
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
  for (int k = 0; k < 3; ++k) fld_bind_int(fields[k], &view[k], 1);
  for (int k = F_DRAW_ALL; k < FIELD_COUNT; ++k) fld_init_button(fields[k]);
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
  if (stale) next = compute_sequence(M, xyz, xyzt, pt, srf, seq);
  stale = false;
}

// The field's three cells in the active style, as while it waits for a key.
void Loop3D::mark_active(const FieldRecord& f) {
  gr_set_cursor(f.col, f.row);
  gr_draw_cells(3, STYLE_ACTIVE);
}

// Fields 0-2: a refused view point (the origin) keeps the field active.
void Loop3D::view_field() {
  fld_prompt = HLP_PROMPT_VIEW;
  result = fld_edit_int(fields[current], -VIEW_LIMIT, VIEW_LIMIT, NO_LIMIT);
  if (!accepted(result)) return;
  int r = set_view(ViewPoint{view[0], view[1], view[2]}, M);
  if (r == 1) stale = true;
  if (r == -1) result = 0;
}

// Fields 3 and 4: choose the mode and go on to the continue field.
void Loop3D::start_button(int new_mode, int prompt) {
  fld_prompt = prompt;
  result = fld_button(fields[current]);
  if (!accepted(result)) return;
  mode = new_mode;
  result = 0;
  current = F_CONTINUE;
}

// Field 5: in step mode every arrival draws one more surface first.
void Loop3D::step_field() {
  FieldRecord& f = fields[F_STEP];
  fld_prompt = mode == DRAW_STEP ? 0 : HLP_PROMPT_STEP;
  if (mode == DRAW_STEP && next <= _ntot) {
    mark_active(f);
    gr_select_area(AREA_DRAW);
    draw_surface_3d(seq[next], srf, pt, DRAW_STEP);
    ++next;
    gr_select_area(AREA_PANEL);
  }
  result = fld_button(f);
  if (!accepted(result)) return;
  recompute_if_stale();
  result = 0;
  mode = DRAW_STEP;
  if (next > _ntot) {
    mode = DRAW_NONE;
    current = F_CLEAR;
  }
}

// Field 6: draws on in all or animate mode until done or a key is ready;
// that key is then taken by the button.
void Loop3D::continue_field() {
  FieldRecord& f = fields[F_CONTINUE];
  fld_prompt = HLP_PROMPT_CONTINUE;
  if (mode > DRAW_STEP) {
    recompute_if_stale();
    if (mode == DRAW_ALL) gr_show_prompt(HLP_PROMPT_CONTINUE);
    mark_active(f);
    gr_set_cursor(f.col + 1, f.row);
    vga_cursor_mark(0, true);
    gr_select_area(AREA_DRAW);
    while (!kbd_key_ready() && next <= _ntot) {
      draw_surface_3d(seq[next], srf, pt, mode);
      ++next;
      plat::progress();
    }
    gr_select_area(AREA_PANEL);
  }
  if (next > _ntot) {
    gr_set_cursor(f.col, f.row);
    gr_draw_cells(3, STYLE_IDLE);
    result = 0;
    mode = DRAW_NONE;
    current = F_CLEAR;
  } else {
    result = fld_button(f);
  }
  if (accepted(result) && next < _ntot) {
    result = 0;
    current = F_STEP;
  }
}

// Field 7: clears the drawing area; the next drawing starts at SEQ[1].
void Loop3D::clear_field() {
  fld_prompt = HLP_PROMPT_CLEAR;
  result = fld_button(fields[F_CLEAR]);
  if (!accepted(result)) return;
  gr_select_area(AREA_DRAW);
  gr_clear_window();
  gr_select_area(AREA_PANEL);
  next = 1;
}

void Loop3D::run_field() {
  switch (current) {
    case 0:
    case 1:
    case 2:
      view_field();
      break;
    case F_DRAW_ALL:
      start_button(DRAW_ALL, HLP_PROMPT_ALL);
      break;
    case F_ANIMATE:
      start_button(DRAW_ANIMATE, HLP_PROMPT_ANIMATE);
      break;
    case F_STEP:
      step_field();
      break;
    case F_CONTINUE:
      continue_field();
      break;
    case F_CLEAR:
      clear_field();
      break;
    default:
      fld_prompt = HLP_PROMPT_QUIT;
      result = fld_quit_button(fields[F_QUIT]);
      break;
  }
}

}  // namespace

void display_3d(SurfaceRecord3D* srf, const Vec3* xyz) {
  Loop3D loop;
  loop.srf = srf;
  loop.xyz = xyz;
  loop.start();
  while (loop.current >= 0) {
    loop.run_field();
    loop.current = fld_next(loop.result, loop.current, FIELD_COUNT);
  }
  loop.finish();
}

}  // namespace viewer
