// The window manager's interaction on the prompt line: the blinking key
// wait, the beep, the message window and status texts.
#include <cstdio>
#include <cstring>

#include "viewer/console/grcons.h"
#include "viewer/console/grcons_internal.h"
#include "viewer/console/kbd.h"
#include "viewer/console/vga.h"
#include "viewer/core/misc.h"
#include "viewer/platform/platform.h"

namespace viewer {

namespace {

int beeps = 0;
InputHooks hooks;
bool hooks_busy = false;  // a hook runs, or the message window waits

// Runs a hook with the console's cursor and area kept as they were.
template <class Call>
auto run_hook(const Call& call) {
  hooks_busy = true;
  gr_store_cursor();
  const ConsoleState saved = console;
  struct Restore {
    const ConsoleState& saved;
    ~Restore() {
      console = saved;
      hooks_busy = false;
    }
  } restore{saved};
  return call();
}

// Mouse events wait for a form wait with a mouse hook; where no loop has
// one (the 2-D display), they are dropped.
void mouse_hook() {
  if (hooks_busy || !plat::mouse_ready()) return;
  if (hooks.on_mouse)
    run_hook(hooks.on_mouse);
  else
    plat::flush_mouse();
}

// Polls for a key until `ticks` have passed since start; the platform
// sleeps in between. Returns the key, or 0 when the time ran out.
int poll_key_until(std::uint32_t start, std::uint32_t ticks) {
  for (;;) {
    mouse_hook();
    if (int key = kbd_get_key(0)) return key;
    if (plat::ticks() - start >= ticks) return 0;
    plat::wait_key(start + ticks);
  }
}

void write_to_log(int mode, const char* const labels[4], std::string_view module, int line,
                  const char* text) {
  if (!log_file || log_file == stdout) return;
  std::fputs(text, log_file);
  char origin[128];
  join_text(origin, sizeof origin, labels[mode], "      file/function: ", module, ",    line: ",
            int_text(line), "                 ", "\n");
  std::fputs(origin, log_file);
  flush_log();
}

}  // namespace

int gr_beep_count() { return beeps; }

void gr_set_input_hooks(InputHooks h) { hooks = std::move(h); }

namespace {

// The mark is lit (colour 13) for 0.2 s and dark (colour 15) for 0.1 s.
int wait_one_key(int shape) {
  int key = kbd_get_key(0);
  std::uint32_t t0 = plat::ticks();
  while (key == 0) {
    vga_cursor_mark(shape, true);
    key = poll_key_until(t0, 20);
    std::uint32_t t1 = plat::ticks();
    if (key) break;
    vga_cursor_mark(shape, false);
    key = poll_key_until(t1, 10);
    t0 = plat::ticks();
  }
  vga_cursor_mark(shape, false);
  return key;
}

}  // namespace

int gr_wait_key(int shape) {
  if (hooks.on_wait && !hooks_busy) run_hook(hooks.on_wait);
  for (;;) {
    const int key = wait_one_key(shape);
    if (!hooks.on_key || hooks_busy || !run_hook([key] { return hooks.on_key(key); })) return key;
  }
}

void gr_beep() {
  ++beeps;
  plat::tone(880, 50);
}

void gr_message_window(int mode, const char* const labels[4], std::string_view module, int line,
                       const char* text) {
  if (mode == MSG_FATAL) note_fatal_message();
  // Without a window nobody sees the screen, and the run ends before any picture: the message
  // that ends it goes to the console as well, as before the screen opened.
  if (mode == MSG_FATAL && plat::options().backend == plat::Backend::Headless) {
    std::FILE* out = console_out ? console_out : stdout;
    std::fputs(text, out);
    std::fprintf(out, "%s      file/function: %.*s,    line: %d\n", labels[mode], static_cast<int>(module.size()),
                 module.data(), line);
    std::fflush(out);
  }
  gr_open_window(AREA_PROMPT, WIN_TEXT, COLOUR_DARK_RED, COLOUR_TEXT);
  vga_draw_text(labels[mode]);
  vga_draw_text(text);
  write_to_log(mode, labels, module, line, text);
  gr_set_cursor(SCREEN_COLS - 1, 0);
  vga_cell_background(COLOUR_WHITE);
  {
    // A message that ends the run is not acknowledged for the script: the picture shows it.
    struct NoHooks {
      bool before = hooks_busy;
      bool acknowledging = plat::acknowledgement_wait();
      explicit NoHooks(bool ending) {
        hooks_busy = true;
        plat::set_acknowledgement_wait(!ending);
      }
      ~NoHooks() {
        hooks_busy = before;
        plat::set_acknowledgement_wait(acknowledging);
      }
    } no_hooks(mode == MSG_FATAL);
    gr_wait_key(0);
  }
  gr_close_window();
  if (mode == MSG_FATAL) gr_shutdown(1);
}

void gr_status_text(const char* str) {
  std::size_t n = std::strlen(str);
  const int width = screen_areas[AREA_PROMPT].width;
  if (n < static_cast<std::size_t>(width) + 2 && std::memcmp(rtext[AREA_PROMPT], str, n + 1) == 0)
    return;
  gr_store_cursor();
  gr_select_area(AREA_PROMPT);
  gr_clear_window();
  vga_draw_text_cells(str);
  gr_select_area(console.current->area);
}

}  // namespace viewer
