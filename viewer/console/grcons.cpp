/*
 * Keeps a stack of windows for each of three fixed screen areas. Opening a window over another
 * saves the covered one's cell layers, and the pixels of a graphics window, in the scratch file;
 * closing reads them back and repaints. The global console holds the live cursor, colours and
 * layer pointers, which gr_store_cursor copies into the current window's record and gr_select_area
 * loads from an area's top window. The layers must be allocated before a window is opened.
 */
#include "viewer/console/grcons.h"

#include <cstring>

#include "viewer/console/grcons_internal.h"
#include "viewer/console/vga.h"
#include "viewer/core/heap.h"
#include "viewer/core/misc.h"

namespace viewer {

// The top is in units of 8 pixel lines although a cell is 16 lines high: 58 * 8 = 464.
const ScreenArea screen_areas[3] = {
    {0, 58, 80, 1},   // AREA_PROMPT: pixel lines 464-479
    {0, 0, 14, 29},   // AREA_PANEL: pixels 0-111 x 0-463
    {14, 0, 66, 29},  // AREA_DRAW: pixels 112-639 x 0-463
};

std::uint8_t* rtext[3] = {nullptr, nullptr, nullptr};
WindowStack windows;
ConsoleFiles files;

namespace {

const char* const layer_names[3] = {"rtext0", "rtext1", "rtext2"};

int cells(int area) { return screen_areas[area].width * screen_areas[area].rows; }

// A covered window's save: the area's whole cell block, then (for a
// graphics window) its pixel block; the write position only moves forward.
void save_covered(WindowRecord& w) {
  std::FILE* f = files.scratch;
  w.layers_pos = files.write_pos;
  // The file position may be elsewhere after a restore, and a stream needs a seek between reading
  // and writing.
  std::fseek(f, files.write_pos, SEEK_SET);
  std::fwrite(rtext[w.area], 1, layer_block_size(w.area), f);
  files.write_pos = std::ftell(f);
  if (w.kind == WIN_GRAPHICS) {
    w.block_pos = files.write_pos;
    vga_save_block(w.block_col, w.block_row, w.block_ncols, w.block_nrows, f);
    files.write_pos = std::ftell(f);
  }
  std::fflush(f);
}

// Repaints the layers first and then lays the saved pixels over them, because a graphics window's
// lines are not in the layers. The area must already be selected, since gr_redraw_window works on
// the console's current layers.
void restore_covered(WindowRecord& w) {
  std::FILE* f = files.scratch;
  std::fseek(f, w.layers_pos, SEEK_SET);
  std::size_t got = std::fread(rtext[w.area], 1, layer_block_size(w.area), f);
  // After a short read the rest of the block becomes empty cells instead of keeping the closed
  // window's contents.
  std::memset(rtext[w.area] + got, 0, layer_block_size(w.area) - got);
  gr_redraw_window();
  if (w.kind == WIN_GRAPHICS) {
    std::fseek(f, w.block_pos, SEEK_SET);
    vga_restore_block(w.block_col, w.block_row, w.block_ncols, w.block_nrows, f);
  }
  w.layers_pos = w.block_pos = 0;
}

// A drawing window keeps its pixels when covered: its rectangle is its area.
void set_pixel_block(WindowRecord& w) {
  if (w.kind != WIN_GRAPHICS) return;
  const ScreenArea& a = screen_areas[w.area];
  w.block_col = a.left;
  // Converts units of 8 pixel lines to rows of 16.
  w.block_row = a.top / 2;
  w.block_ncols = a.width;
  w.block_nrows = a.rows;
}

}  // namespace

// One byte per cell and 2 spare bytes, for each of two layers: the panel needs 2 * (14 * 29 + 2) =
// 816.
std::size_t layer_block_size(int area) { return 2 * (cells(area) + 2); }

void gr_alloc_layers() {
  for (int a = 0; a < 3; ++a)
    rtext[a] = static_cast<std::uint8_t*>(alloc_named(layer_block_size(a), layer_names[a]));
}

void free_layers() {
  for (int a = 2; a >= 0; --a)
    if (rtext[a])
      rtext[a] = static_cast<std::uint8_t*>(free_named(rtext[a], layer_block_size(a), layer_names[a]));
}

int gr_window_count() { return windows.count; }
std::FILE* gr_scratch_file() { return files.scratch; }
bool gr_scratch_named() { return files.scratch != nullptr && files.scratch_named; }
std::FILE* gr_message_file() { return files.messages; }
WindowRecord* gr_top_window(int area) { return windows.top[area]; }

void reset_window_stack() { windows = WindowStack{}; console.current = &windows.entry[0]; }

// Borrows the console state to paint at the area's origin and puts all of it back, so the selected
// area, cursor and colours are unchanged.
void paint_area(int area, int colour) {
  const ScreenArea& a = screen_areas[area];
  ConsoleState saved = console;
  console.left = a.left;
  console.top = a.top;
  console.tracking = false;
  vga_fill_cells(0, 0, a.width, a.rows, colour);
  console = saved;
}

void gr_open_window(int area, int kind, int bg, int fg) {
  // Entry 0 is reserved, so the seven windows use entries 1 to 7 and the eighth request stops
  // here.
  if (windows.count + 1 > MAXGRWIN) gr_shutdown(2);
  ++windows.count;
  WindowRecord* covered = windows.top[area];
  if (covered) {
    // The live cursor and colours have to reach the current window's record before gr_select_area
    // below replaces them.
    gr_store_cursor();
    save_covered(*covered);
  }
  WindowRecord& n = windows.entry[windows.count];
  n = WindowRecord{};
  n.covered = covered;
  n.area = area;
  n.kind = kind;
  n.fg = n.def_fg = fg;
  n.bg = n.def_bg = bg;
  set_pixel_block(n);
  // Set before gr_select_area, which takes the new window's colours from the top record; the
  // clearing below then uses them.
  windows.top[area] = &n;
  console.current = &n;
  gr_select_area(area);
  if (kind == WIN_TEXT) {
    gr_clear_window();
  } else {
    // With no text codes in the layer, a later repaint draws no glyphs over the background.
    std::memset(console.text, 0, cells(area));
    vga_fill_cells(0, 0, console.width, console.rows, console.def_bg);
  }
}

// Closes the window opened last, whichever area is selected. That window is always the top of its
// area, so the one it covered becomes the top again and is restored; without one the area turns
// black.
void gr_close_window() {
  if (windows.count == 0) error_msg(MSG_FATAL, "grcons", __LINE__, "Closing level 0 window", "");
  WindowRecord* n = console.current;
  WindowRecord* w = n->covered;
  windows.top[n->area] = w;
  if (w) {
    gr_select_area(n->area);
    restore_covered(*w);
  } else {
    paint_area(n->area, COLOUR_BLACK);
  }
  --windows.count;
  console.current = &windows.entry[windows.count];
  // After the last window closes, current is entry 0, whose area has no top window, so nothing is
  // selected.
  if (windows.top[console.current->area]) gr_select_area(console.current->area);
}

void gr_select_area(int area) {
  const ScreenArea& a = screen_areas[area];
  console.left = a.left;
  console.top = a.top;
  console.width = a.width;
  console.rows = a.rows;
  console.text = rtext[area];
  // The attributes follow the text layer and its 2 spare bytes, for the panel at byte 14 * 29 + 2
  // = 408.
  console.attr = rtext[area] + cells(area) + 2;
  // An area without a window keeps the cursor and colours now in the console.
  if (const WindowRecord* w = windows.top[area]) {
    console.col = w->col;
    console.row = w->row;
    console.fg = w->fg;
    console.bg = w->bg;
    console.def_fg = w->def_fg;
    console.def_bg = w->def_bg;
  }
  console.tracking = true;
}

void gr_store_cursor() {
  WindowRecord* w = console.current;
  // Keeps entry 0 all zero while no window is open.
  if (!w || windows.count == 0) return;
  w->col = console.col;
  w->row = console.row;
  w->fg = console.fg;
  w->bg = console.bg;
  w->def_fg = console.def_fg;
  w->def_bg = console.def_bg;
}

void gr_set_cursor(int col, int row) {
  console.col = col;
  console.row = row;
}

void gr_clear_window() {
  int n = console.width * console.rows;
  std::memset(console.text, 0, n);
  vga_fill_cells(0, 0, console.width, console.rows, console.def_bg);
  // Foreground in the high four bits, background in the low: 10 on 11 gives 171.
  std::memset(console.attr, 16 * console.def_fg + console.def_bg, n);
  console.col = console.row = 0;
}

// Repaints from the layers without recording: the layers are what it reads.
void gr_redraw_window() {
  console.tracking = false;
  // The cursor doubles as the loop counter because the cell calls paint where it stands, so it is
  // saved here and put back at the end.
  int col = console.col, row = console.row;
  for (console.row = 0; console.row < console.rows; ++console.row)
    for (console.col = 0; console.col < console.width; ++console.col) {
      int cell = console.row * console.width + console.col;
      vga_cell_background(console.attr[cell] & 15);
      if (console.text[cell]) vga_draw_glyph(console.text[cell], console.attr[cell] >> 4);
    }
  console.col = col;
  console.row = row;
  console.tracking = true;
}

// Draws characters already in the text layer, from the cursor up to the right edge at most. Styles
// 1 to 3 bring their own colours; another value, such as 0, uses those in force. Afterwards the
// column is as before, but the colours are the window's defaults.
void gr_draw_cells(int count, int style) {
  static const std::uint8_t style_colours[4][2] = {{0, 0}, {0, 8}, {0, 15}, {15, 12}};
  if (style >= 1 && style <= 3) {
    console.fg = style_colours[style][0];
    console.bg = style_colours[style][1];
  }
  int col = console.col;
  for (int i = 0; i < count && console.col < console.width; ++i, ++console.col) {
    vga_cell_background(console.bg);
    vga_draw_glyph(console.text[console.row * console.width + console.col], console.fg);
  }
  console.col = col;
  console.fg = console.def_fg;
  console.bg = console.def_bg;
}

}  // namespace viewer
