// The draw buttons shared by the 2-D and 3-D display loops. Continue draws
// on in all or animate mode until done or a key is ready; that key is then
// taken by the button. In step mode every arrival at step draws one more.
#include "viewer/scene/display_buttons.h"

#include "viewer/console/grcons.h"
#include "viewer/console/hlp.h"
#include "viewer/console/kbd.h"
#include "viewer/console/vga.h"
#include "viewer/core/geometry.h"
#include "viewer/platform/platform.h"

namespace viewer {
namespace {

enum Button { ALL, ANIMATE, STEP, CONTINUE, CLEAR, QUIT, BUTTON_COUNT };

FieldRecord& button(DrawButtons& b, int k) { return b.fields[b.first + k]; }

void prepare(DrawButtons& b) {
  if (b.prepare) b.prepare();
}

// The field's three cells in the given style, as while it waits for a key.
void mark(const FieldRecord& f, int style) {
  gr_set_cursor(f.col, f.row);
  gr_draw_cells(3, style);
}

// Draw all and animate: choose the mode and go on to the continue field.
void start_button(DrawButtons& b, int new_mode, int prompt) {
  fld_prompt = prompt;
  b.result = fld_button(b.fields[b.current]);
  if (!field_accepted(b.result)) return;
  b.mode = new_mode;
  b.result = 0;
  b.current = b.first + CONTINUE;
}

void step_button(DrawButtons& b) {
  FieldRecord& f = button(b, STEP);
  fld_prompt = b.mode == DRAW_STEP ? 0 : HLP_PROMPT_STEP;
  if (b.mode == DRAW_STEP && b.next <= _ntot) {
    mark(f, STYLE_ACTIVE);
    gr_select_area(AREA_DRAW);
    b.draw(b.next, DRAW_STEP);
    ++b.next;
    gr_select_area(AREA_PANEL);
  }
  b.result = fld_button(f);
  if (!field_accepted(b.result)) return;
  prepare(b);
  b.result = 0;
  b.mode = DRAW_STEP;
  if (b.next > _ntot) {
    b.mode = DRAW_NONE;
    b.current = b.first + CLEAR;
  }
}

void draw_on(DrawButtons& b, const FieldRecord& f) {
  prepare(b);
  if (b.mode == DRAW_ALL) gr_show_prompt(HLP_PROMPT_CONTINUE);
  mark(f, STYLE_ACTIVE);
  gr_set_cursor(f.col + 1, f.row);
  vga_cursor_mark(0, true);
  gr_select_area(AREA_DRAW);
  while (!kbd_key_ready() && b.next <= _ntot) {
    b.draw(b.next, b.mode);
    ++b.next;
    plat::progress();
  }
  gr_select_area(AREA_PANEL);
}

void continue_button(DrawButtons& b) {
  FieldRecord& f = button(b, CONTINUE);
  fld_prompt = HLP_PROMPT_CONTINUE;
  if (b.mode > DRAW_STEP) draw_on(b, f);
  if (b.next > _ntot) {
    mark(f, STYLE_IDLE);
    b.result = 0;
    b.mode = DRAW_NONE;
    b.current = b.first + CLEAR;
  } else {
    b.result = fld_button(f);
  }
  if (field_accepted(b.result) && b.next < _ntot) {
    b.result = 0;
    b.current = b.first + STEP;
  }
}

// Clears the drawing area; the next drawing starts at the first place.
void clear_button(DrawButtons& b) {
  fld_prompt = HLP_PROMPT_CLEAR;
  b.result = fld_button(button(b, CLEAR));
  if (!field_accepted(b.result)) return;
  gr_select_area(AREA_DRAW);
  gr_clear_window();
  gr_select_area(AREA_PANEL);
  b.next = 1;
}

}  // namespace

bool field_accepted(int result) { return result > FLD_ESCAPE; }

void init_draw_buttons(DrawButtons& b) {
  for (int k = 0; k < BUTTON_COUNT; ++k) fld_init_button(button(b, k));
}

void run_draw_button(DrawButtons& b) {
  switch (b.current - b.first) {
    case ALL:
      start_button(b, DRAW_ALL, HLP_PROMPT_ALL);
      break;
    case ANIMATE:
      start_button(b, DRAW_ANIMATE, HLP_PROMPT_ANIMATE);
      break;
    case STEP:
      step_button(b);
      break;
    case CONTINUE:
      continue_button(b);
      break;
    case CLEAR:
      clear_button(b);
      break;
    default:
      fld_prompt = HLP_PROMPT_QUIT;
      b.result = fld_quit_button(button(b, QUIT));
      break;
  }
}

void run_form(DrawButtons& b, int field_count, const std::function<void()>& run_field) {
  while (b.current >= 0) {
    run_field();
    b.current = fld_next(b.result, b.current, field_count);
  }
}

}  // namespace viewer
