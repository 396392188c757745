// The six buttons both display loops end their forms with: draw all,
// animate, step, continue, clear and quit. The loops keep their own fields
// before these and say how one surface of the drawing order is drawn.
#pragma once

#include <functional>

#include "viewer/console/grfield.h"
#include "viewer/scene/draw.h"

namespace viewer {

struct DrawButtons {
  FieldRecord* fields = nullptr;  // the whole form; the buttons start at `first`
  int first = 0;
  int current = 0;                // the field being edited; negative after quit
  int result = 0;                 // the field's result, for fld_next
  int mode = DRAW_NONE;
  int next = 1;                   // the next place in the drawing order
  std::function<void()> prepare;  // before drawing starts or a step is accepted
  std::function<void(int place, int mode)> draw;  // draws one place of the order
};

bool field_accepted(int result);
void init_draw_buttons(DrawButtons& b);
// Runs the button field b.current (b.first or above).
void run_draw_button(DrawButtons& b);
// Edits the form's fields until quit: run_field edits b.current, the
// focus then moves by fld_next.
void run_form(DrawButtons& b, int field_count, const std::function<void()>& run_field);

}  // namespace viewer
