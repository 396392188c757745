// The 2-D display loop: fields 0-2 start drawing all, animated or stepwise,
// 3 continues, 4 clears, 5 quits. The segments are fitted into the drawing
// area once and drawn in surface-number order.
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
#include "viewer/scene/v3chk.h"

namespace viewer {
namespace {

constexpr int FIELD_COUNT = 6;
constexpr int F_DRAW_ALL = 0, F_ANIMATE = 1, F_STEP = 2, F_CONTINUE = 3, F_CLEAR = 4, F_QUIT = 5;

bool accepted(int result) { return result > FLD_ESCAPE; }

// PT is addressed from index 1; its block start is kept here too, so that a
// leak checker sees it in use when Ctrl-C ends the program inside the loop.
const void* volatile pt_block;

struct Loop2D {
  const SurfaceRecord2D* srf = nullptr;
  const Vec2* xy = nullptr;
  FieldRecord fields[FIELD_COUNT];
  ScreenPoint* pt = nullptr;
  int current = 0;
  int result = 0;
  int mode = DRAW_NONE;
  int next = 1;

  void start();
  void finish();
  void run_field();
  void start_button(int new_mode, int prompt);
  void step_field();
  void continue_field();
  void clear_field();
};

void Loop2D::start() {
  gr_open_window(AREA_DRAW, WIN_GRAPHICS, COLOUR_BLUE, COLOUR_TEXT);
  gr_open_window(AREA_PANEL, WIN_TEXT, COLOUR_BLUE, COLOUR_TEXT);
  fld_layout(HLP_FORM_2D, fields, FIELD_COUNT);
  for (FieldRecord& f : fields) fld_init_button(f);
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

void Loop2D::start_button(int new_mode, int prompt) {
  fld_prompt = prompt;
  result = fld_button(fields[current]);
  if (!accepted(result)) return;
  mode = new_mode;
  result = 0;
  current = F_CONTINUE;
}

// Field 2: in step mode every arrival draws one more segment first.
void Loop2D::step_field() {
  FieldRecord& f = fields[F_STEP];
  fld_prompt = mode == DRAW_STEP ? 0 : HLP_PROMPT_STEP;
  if (mode == DRAW_STEP && next <= _ntot) {
    gr_set_cursor(f.col, f.row);
    gr_draw_cells(3, STYLE_ACTIVE);
    gr_select_area(AREA_DRAW);
    draw_surface_2d(srf[next], pt, DRAW_STEP);
    ++next;
    gr_select_area(AREA_PANEL);
  }
  result = fld_button(f);
  if (!accepted(result)) return;
  result = 0;
  mode = DRAW_STEP;
  if (next > _ntot) {
    mode = DRAW_NONE;
    current = F_CLEAR;
  }
}

// Field 3: draws on in all or animate mode until done or a key is ready;
// that key is then taken by the button.
void Loop2D::continue_field() {
  FieldRecord& f = fields[F_CONTINUE];
  fld_prompt = HLP_PROMPT_CONTINUE;
  if (mode > DRAW_STEP) {
    if (mode == DRAW_ALL) gr_show_prompt(HLP_PROMPT_CONTINUE);
    gr_set_cursor(f.col, f.row);
    gr_draw_cells(3, STYLE_ACTIVE);
    gr_set_cursor(f.col + 1, f.row);
    vga_cursor_mark(0, true);
    gr_select_area(AREA_DRAW);
    while (!kbd_key_ready() && next <= _ntot) {
      draw_surface_2d(srf[next], pt, mode);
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

void Loop2D::clear_field() {
  fld_prompt = HLP_PROMPT_CLEAR;
  result = fld_button(fields[F_CLEAR]);
  if (!accepted(result)) return;
  gr_select_area(AREA_DRAW);
  gr_clear_window();
  gr_select_area(AREA_PANEL);
  next = 1;
}

void Loop2D::run_field() {
  switch (current) {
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

void display_2d(const SurfaceRecord2D* srf, const Vec2* xy) {
  Loop2D loop;
  loop.srf = srf;
  loop.xy = xy;
  loop.start();
  while (loop.current >= 0) {
    loop.run_field();
    loop.current = fld_next(loop.result, loop.current, FIELD_COUNT);
  }
  loop.finish();
}

}  // namespace viewer
