// The window manager (module grcons): three fixed screen areas, each with a
// stack of windows whose cell layers survive being covered (they are saved in
// the scratch file GLARION.WDW), console start-up and shutdown, the message
// window on the prompt line, the blinking key wait, the beep and the styled
// field cells of the forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

inline constexpr int AREA_PROMPT = 0;
inline constexpr int AREA_PANEL = 1;
inline constexpr int AREA_DRAW = 2;

inline constexpr int WIN_TEXT = 0;
inline constexpr int WIN_GRAPHICS = 2;

inline constexpr int MAXGRWIN = 7;

// Field styles of gr_draw_cells.
inline constexpr int STYLE_IDLE = 1;      // black on colour 8
inline constexpr int STYLE_ACTIVE = 2;    // black on white
inline constexpr int STYLE_REJECTED = 3;  // white on dark red

struct ScreenArea {
  int left;   // cell columns
  int top;    // units of 8 pixel lines
  int width;  // cells
  int rows;   // cells
};
extern const ScreenArea screen_areas[3];

struct WindowRecord {
  int area = 0;
  int kind = WIN_TEXT;
  int col = 0, row = 0;
  int bg = 0, fg = 0;
  int def_bg = 0, def_fg = 0;
  WindowRecord* covered = nullptr;
  long layers_pos = 0;
  int block_col = 0, block_row = 0, block_ncols = 0, block_nrows = 0;
  long block_pos = 0;
};

// The cell-layer blocks of the three areas ("rtext0".."rtext2"): text layer,
// 2 spare bytes, attribute layer, 2 spare bytes. Allocated by the driver
// before gr_startup (gr_alloc_layers does it), freed by gr_shutdown.
extern std::uint8_t* rtext[3];
std::size_t layer_block_size(int area);  // 164, 816, 3832
void gr_alloc_layers();

// Open-window count and the top window of each area (null when none).
int gr_window_count();
WindowRecord* gr_top_window(int area);

// Start-up and shutdown. how: 0 return, 1 end the program, 2 too many windows.
void gr_startup();
void gr_shutdown(int how);
[[noreturn]] void gr_abort();

void gr_open_window(int area, int kind, int bg, int fg);
void gr_close_window();
void gr_select_area(int area);
void gr_store_cursor();
void gr_set_cursor(int col, int row);
void gr_clear_window();
void gr_redraw_window();
void gr_draw_cells(int count, int style);

int gr_wait_key(int shape);  // shape 0 underline, else bar

// A display loop's hooks into the key waits of its forms. on_key sees each
// key such a wait takes and returns true when it has used the key (the wait
// then goes on); on_mouse is called while mouse events wait; on_wait once
// when a wait begins. The cursor and the selected area are restored after
// each call. The message window's wait calls none of them, and none is
// called again while one runs. Empty functions: no hooks.
struct InputHooks {
  std::function<bool(int key)> on_key;
  std::function<void()> on_mouse;
  std::function<void()> on_wait;
};
void gr_set_input_hooks(InputHooks hooks);
void gr_beep();
void gr_message_window(int mode, const char* const labels[4], std::string_view module, int line,
                       const char* text);
void gr_status_text(const char* str);

// The scratch file's name in the current directory.
inline constexpr const char* SCRATCH_FILE_NAME = "GLARION.WDW";

// The open scratch and message files (null while the console is down). The scratch file is
// GLARION.WDW in the current directory, or, where that cannot be created, an unnamed file beside
// the geometry file, in $TMPDIR, /tmp or memory; gr_scratch_named() tells which.
std::FILE* gr_scratch_file();
bool gr_scratch_named();
std::FILE* gr_message_file();
// Where GLARION.HLP is looked for, in order: the current directory, beside the executable (the
// build), ../share/<package>/ beside it (an install).
std::vector<std::string> gr_message_file_paths();

// Beeps since the program started (for tests of the forms).
int gr_beep_count();

}  // namespace viewer
