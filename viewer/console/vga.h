// Drawing on the 640 x 480 16-colour screen: pixels, spans, lines, character
// cells in the built-in 8 x 16 font, cursor marks and block save/restore, the
// video services of console start-up and shutdown, and the run-time clock.
// Pixel operations take absolute screen coordinates; cell operations work in
// the screen area selected in `console` (see grcons.h). Nothing clips: the
// callers keep coordinates on the screen and inside the selected area.
#pragma once

#include <cstdint>
#include <cstdio>

namespace viewer {

inline constexpr int SCREEN_WIDTH = 640;
inline constexpr int SCREEN_HEIGHT = 480;
inline constexpr int CELL_WIDTH = 8;
inline constexpr int CELL_HEIGHT = 16;
inline constexpr int SCREEN_COLS = 80;  // cell columns
inline constexpr int SCREEN_ROWS = 30;  // cell rows

// Colours of the console palette (loaded by gr_startup).
inline constexpr int COLOUR_BLACK = 0;
inline constexpr int COLOUR_TEXT = 10;       // light grey: the console's text
inline constexpr int COLOUR_FIELD_IDLE = 8;  // idle field background
inline constexpr int COLOUR_FIELD_MARK = 6;  // field marker background
inline constexpr int COLOUR_BLUE = 11;       // window background
inline constexpr int COLOUR_DARK_RED = 12;   // message window, rejected field
inline constexpr int COLOUR_RED = 13;        // cursor mark while lit, highlight
inline constexpr int COLOUR_YELLOW = 14;
inline constexpr int COLOUR_WHITE = 15;      // active field, cursor mark while dark

// The 6-bit DAC levels (red, green, blue) of colours 0-15.
extern const std::uint8_t console_palette[16][3];

struct WindowRecord;

// The selected screen area and its cursor, colours and cell layers.
struct ConsoleState {
  int left = 0;   // cell columns from the screen's left edge
  int top = 0;    // units of 8 pixel lines from the screen's top
  int width = 0;  // cells
  int rows = 0;   // cells
  int col = 0, row = 0;  // cursor cell, relative to the area
  std::uint8_t fg = 0, bg = 0;
  std::uint8_t def_fg = 0, def_bg = 0;
  std::uint8_t* text = nullptr;  // width x rows character codes, 0 = empty cell
  std::uint8_t* attr = nullptr;  // width x rows attributes, 16 x fg + bg
  bool tracking = false;         // cell operations record what they draw
  WindowRecord* current = nullptr;  // most recently opened window (grcons)
};

extern ConsoleState console;

// Pixel operations (absolute coordinates, colour 0-15).
void vga_put_pixel(int x, int y, int colour);
void vga_hline(int y, int x1, int x2, int colour);  // x1, x2 in either order
void vga_vline(int x, int y1, int y2, int colour);  // y1, y2 in either order
void vga_line(int x1, int y1, int x2, int y2, int colour);

// Cell operations in the selected area.
void vga_fill_cells(int col, int row, int ncols, int nrows, int colour);
void vga_cell_background(int colour);
void vga_draw_glyph(int code, int colour);
void vga_draw_text(const char* str);
void vga_draw_text_cells(const char* str);
void vga_cursor_mark(int shape, bool lit);  // shape 0 underline, else bar

// Blocks of absolute cells (column 0-79, row 0-29) in the planar layout:
// per pixel line, planes 0-3, ncols bytes each (bit 7 = leftmost pixel).
inline constexpr long block_bytes(int ncols, int nrows) {
  return static_cast<long>(nrows) * CELL_HEIGHT * 4 * ncols;
}
void vga_save_block(int col, int row, int ncols, int nrows, std::FILE* file);
void vga_restore_block(int col, int row, int ncols, int nrows, std::FILE* file);
// Kept for the start-up order; the frame buffer needs no latch colour row.
void vga_init_colour_row();

// Video services. Mode 0x12 is the graphics screen (the platform backend
// open); any other mode is the text screen (backend closed).
inline constexpr int VIDEO_MODE_TEXT = 0x03;
inline constexpr int VIDEO_MODE_VGA = 0x12;
int vid_get_mode();
void vid_set_mode(int mode);
void vid_show_cursor();
int vid_get_palette_register(int reg);
void vid_get_dac(int index, int& red, int& green, int& blue);
void vid_set_dac(int index, int red, int green, int blue);
int vid_vga_present();  // 0 when a screen can be opened, else 1
// Window title used when the screen opens ("Glarion" until set).
void vid_set_title(const char* title);

// Seconds of the run-time clock (100 ticks a second) minus start.
double elapsed_seconds(double start);

}  // namespace viewer
