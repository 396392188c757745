// The 3-D display loop. Fields 0-2 hold the view point, 3-5 start drawing
// all, animated or stepwise, 6 continues, 7 clears, 8 quits. A changed view
// point marks the sequence stale; it is recomputed when drawing next starts,
// without clearing what is already drawn.
//
// While a form waits for a key, the mouse and three keys that the forms
// leave unused explore the model: F2 hides or shows back faces, F3 cycles
// the colour mode, F4 goes back to the fitted picture; the wheel zooms about
// the pointer, a drag with the middle button (or Shift and the left) pans, a
// drag with the left button turns the view point (its fields follow), and a
// click names the surface under the pointer. Each redraws the whole picture
// on a cleared area, as draw all would.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "viewer/console/grcons.h"
#include "viewer/console/grfield.h"
#include "viewer/console/hlp.h"
#include "viewer/console/kbd.h"
#include "viewer/console/vga.h"
#include "viewer/core/heap.h"
#include "viewer/platform/platform.h"
#include "viewer/scene/display.h"
#include "viewer/scene/display_buttons.h"
#include "viewer/scene/draw.h"
#include "viewer/scene/explore.h"
#include "viewer/scene/sequence.h"
#include "viewer/scene/v3chk.h"

namespace viewer {
namespace {

// Fields 0-2 hold the view point, the draw buttons follow.
constexpr int FIELD_COUNT = 9;
constexpr int F_DRAW_ALL = 3;

// Keys of the exploring aids (F2, F3, F4: the forms give them no meaning).
constexpr int KEY_TOGGLE_BACK = 188;
constexpr int KEY_COLOUR_MODE = 189;
constexpr int KEY_FITTED = 190;
// A press and release closer than this (in pixels, each way) is a click.
constexpr int CLICK_SLOP = 2;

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
  return ViewPoint{whole_view_component((*v)[0]), whole_view_component((*v)[1]),
                   whole_view_component((*v)[2])};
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
  bool legend_due = false;  // a drawing ended since the legend was last shown
  // A pick's highlight: the drawing and prompt areas as they were before it.
  bool picked = false;
  std::vector<std::uint8_t> before_pick;
  std::vector<std::uint8_t> prompt_layer;
  struct Press {
    bool down = false;
    plat::MouseButton button = plat::MouseButton::None;
    int x = 0, y = 0;
    bool shift = false;
  } press;

  void start();
  void finish();
  void run_field();
  void view_field();
  void recompute_if_stale();
  void place() { place_on_screen(M, _nvrt, xyz, xyzt, pt); }
  void prepare_view();
  void redraw();
  bool on_key(int key);
  void on_mouse();
  void on_wait();
  void release(const Press& p, int x, int y, bool& need_redraw);
  void pick(int x, int y);
  void clear_pick();
  void orbit_by(int dx, int dy);
};

bool in_drawing_area(int x, int y) { return drawing_area().contains(x, y); }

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
  buttons.prepare = [this] {
    recompute_if_stale();
    place();
  };
  buttons.draw = [this](int place, int mode) {
    draw_surface_3d(seq[place], srf, pt, mode);
    if (place == _ntot) legend_due = true;
  };
  init_draw_buttons(buttons);
  xyzt = vector_alloc<Vec3>(1, _nvrt, "XYZT");
  pt = vector_alloc<ScreenPoint>(1, _nvrt, "PT");
  seq = vector_alloc<std::int32_t>(1, _ntot + 1, "SEQ");
  loop_blocks[0] = &xyzt[1];
  loop_blocks[1] = &pt[1];
  loop_blocks[2] = &seq[1];
  start_exploring(srf, xyz);
  gr_set_input_hooks({[this](int key) { return on_key(key); }, [this] { on_mouse(); },
                      [this] { on_wait(); }});
}

void Loop3D::finish() {
  gr_set_input_hooks({});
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

// The view made ready for a mouse or key action: a new order is computed
// with a note on the prompt line, after which the focused field's prompt
// comes back, as when the point is typed and drawn.
void Loop3D::prepare_view() {
  const bool computing = stale;
  buttons.prepare();
  if (computing && fld_prompt > 0) gr_show_prompt(fld_prompt);
}

// Clears the drawing area and draws every surface, until done or a key is
// ready (continue then draws on).
void Loop3D::redraw() {
  clear_pick();
  prepare_view();
  gr_select_area(AREA_DRAW);
  gr_clear_window();
  buttons.next = 1;
  while (!kbd_key_ready() && buttons.next <= _ntot) {
    buttons.draw(buttons.next, DRAW_ALL);
    ++buttons.next;
    plat::progress();
  }
  buttons.mode = buttons.next > _ntot ? DRAW_NONE : DRAW_ALL;
  gr_select_area(AREA_PANEL);
  if (legend_due) on_wait();
}

void Loop3D::on_wait() {
  if (!legend_due) return;
  legend_due = false;
  show_colour_legend();
}

bool Loop3D::on_key(int key) {
  clear_pick();
  static const char* const mode_lines[] = {" Colours by view cosine", "", "",
                                           " Colours by flatness: red = not flat"};
  switch (key) {
    case KEY_TOGGLE_BACK:
      explore.hide_back = !explore.hide_back;
      redraw();
      gr_status_text(explore.hide_back ? " Back faces hidden" : " Back faces shown");
      return true;
    case KEY_COLOUR_MODE:
      explore.colour_mode = (explore.colour_mode + 1) % COLOUR_MODES;
      redraw();
      if (*mode_lines[explore.colour_mode]) gr_status_text(mode_lines[explore.colour_mode]);
      return true;
    case KEY_FITTED:
      reset_zoom();
      redraw();
      return true;
    default:
      return false;
  }
}

void Loop3D::on_mouse() {
  clear_pick();
  bool need_redraw = false;
  plat::MouseEvent e;
  while (plat::read_mouse(e)) {
    switch (e.kind) {
      case plat::MouseEvent::Kind::Wheel:
        if (!in_drawing_area(e.x, e.y)) break;
        prepare_view();
        zoom_about(e.notches, e.x, e.y, M, xyz, xyzt);
        need_redraw = true;
        break;
      case plat::MouseEvent::Kind::Press:
        // A press whose release never came (let go outside the window) is forgotten.
        press = {true, e.button, e.x, e.y, e.shift};
        break;
      case plat::MouseEvent::Kind::Release:
        if (press.down && e.button == press.button) {
          press.down = false;
          release(press, e.x, e.y, need_redraw);
        }
        break;
    }
  }
  if (need_redraw) redraw();
}

// A button let go at x, y after the press p: a click picks, a drag with the
// left button turns the view, one with the middle button or Shift and the
// left pans.
void Loop3D::release(const Press& p, int x, int y, bool& need_redraw) {
  if (!in_drawing_area(p.x, p.y)) return;
  const int dx = x - p.x, dy = y - p.y;
  const bool moved = std::abs(dx) > CLICK_SLOP || std::abs(dy) > CLICK_SLOP;
  const bool left = p.button == plat::MouseButton::Left;
  if (p.button == plat::MouseButton::Middle || (left && p.shift)) {
    if (!moved) return;
    prepare_view();
    pan_by(dx, dy, M, xyz, xyzt);
    need_redraw = true;
  } else if (left && moved) {
    orbit_by(dx, dy);
    need_redraw = false;
  } else if (left) {
    if (need_redraw) redraw();
    need_redraw = false;
    pick(p.x, p.y);
  }
}

// The new view point goes into the fields, then as if typed there and
// draw all chosen. Only while no view point field is being edited: the
// field's editor would put back its own value.
void Loop3D::orbit_by(int dx, int dy) {
  if (buttons.current < F_DRAW_ALL) {
    gr_status_text(" Leave the view point field (Enter) to turn the view with the mouse");
    return;
  }
  const ViewPoint vp = orbit(ViewPoint{view[0], view[1], view[2]}, dx, dy);
  view[0] = vp.x;
  view[1] = vp.y;
  view[2] = vp.z;
  gr_select_area(AREA_PANEL);
  for (int k = 0; k < F_DRAW_ALL; ++k) fld_bind_int(fields[k], &view[k], 1);
  if (set_view(vp, M) == 1) stale = true;
  redraw();
}

// Names the surface drawn last at x, y on the bottom line and outlines it
// in the highlight colour, until the next key or mouse action.
void Loop3D::pick(int x, int y) {
  const std::uint8_t* f = plat::frame();
  before_pick.assign(f, f + plat::kScreenWidth * plat::kScreenHeight);
  const std::uint8_t* layer = rtext[AREA_PROMPT];
  prompt_layer.assign(layer, layer + layer_block_size(AREA_PROMPT));
  picked = true;
  const int s = surface_at(x, y, seq, buttons.next - 1, srf, pt);
  if (s == 0) {
    gr_status_text(" No surface drawn at this point");
    return;
  }
  const SurfaceRecord3D& r = srf[s];
  ScreenPoint points[5];
  surface_points(r, pt, points);
  gr_select_area(AREA_DRAW);
  draw_outline(r.nv, points, HIGHLIGHT_COLOUR);
  gr_select_area(AREA_PANEL);
  show_surface_line(r);
}

// Puts back the drawing and the prompt line as they were before the pick.
void Loop3D::clear_pick() {
  if (!picked) return;
  picked = false;
  std::uint8_t* f = plat::frame();
  const ClipRect a = drawing_area();
  for (int y = a.top; y <= a.bottom; ++y)
    std::memcpy(f + y * plat::kScreenWidth + a.left, before_pick.data() + y * plat::kScreenWidth + a.left,
                a.right - a.left + 1);
  const int p0 = 8 * screen_areas[AREA_PROMPT].top;
  std::memcpy(f + p0 * plat::kScreenWidth, before_pick.data() + p0 * plat::kScreenWidth,
              static_cast<std::size_t>(plat::kScreenHeight - p0) * plat::kScreenWidth);
  std::memcpy(rtext[AREA_PROMPT], prompt_layer.data(), prompt_layer.size());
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
