#include "viewer/console/vga.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/console/font.h"
#include "viewer/platform/platform.h"

namespace viewer {

const std::uint8_t console_palette[16][3] = {
    {0, 0, 0},    {20, 20, 20}, {24, 24, 24}, {28, 28, 28}, {32, 32, 32}, {36, 36, 36},
    {40, 40, 40}, {44, 44, 44}, {48, 48, 48}, {52, 52, 52}, {56, 56, 56}, {0, 0, 42},
    {44, 0, 0},   {63, 0, 0},   {56, 56, 16}, {63, 63, 63},
};

ConsoleState console;

namespace {

std::uint8_t* pixel_row(int y) { return plat::frame() + y * SCREEN_WIDTH; }

// Pixel origin of a cell of the selected area.
int cell_x(int col) { return (console.left + col) * CELL_WIDTH; }
int cell_y(int row) { return console.top * 8 + row * CELL_HEIGHT; }

std::uint8_t* cell_attr() { return console.attr + console.row * console.width + console.col; }

void fill_rect(int x, int y, int w, int h, int colour) {
  for (int line = y; line < y + h; ++line) std::memset(pixel_row(line) + x, colour & 15, w);
}

int video_mode = VIDEO_MODE_TEXT;
std::string window_title = "Glarion";

}  // namespace

// Pixels off the screen are dropped rather than written past the frame
// buffer; callers keep their drawings on the screen.
void vga_put_pixel(int x, int y, int colour) {
  if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) pixel_row(y)[x] = colour & 15;
}

// A span is one run of bytes of the frame buffer: the whole-byte fill of the
// planar screen becomes a single memset.
void vga_hline(int y, int x1, int x2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  x1 = std::max(x1, 0);
  x2 = std::min(x2, SCREEN_WIDTH - 1);
  if (y < 0 || y >= SCREEN_HEIGHT || x1 > x2) return;
  std::memset(pixel_row(y) + x1, colour & 15, x2 - x1 + 1);
}

void vga_vline(int x, int y1, int y2, int colour) {
  if (y1 > y2) std::swap(y1, y2);
  if (x < 0 || x >= SCREEN_WIDTH) return;
  for (int y = std::max(y1, 0); y <= std::min(y2, SCREEN_HEIGHT - 1); ++y) pixel_row(y)[x] = colour & 15;
}

// Integer line with an error term that starts at 0, not half a step: the
// minor coordinate steps late, and the last pixel is always (x2, y2).
void vga_line(int x1, int y1, int x2, int y2, int colour) {
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  if (dy == 0) return vga_hline(y1, x1, x2, colour);
  if (dx == 0) return vga_vline(x1, y1, y2, colour);
  int x = x1, y = y1, e = 0;
  if (dy <= dx) {
    for (int i = 0; i <= dx; ++i, x += sx) {
      vga_put_pixel(x, y, colour);
      e += dy;
      if (e >= dx) e -= dx, y += sy;
    }
  } else {
    for (int i = 0; i <= dy; ++i, y += sy) {
      vga_put_pixel(x, y, colour);
      e += dx;
      if (e >= dy) e -= dy, x += sx;
    }
  }
}

void vga_fill_cells(int col, int row, int ncols, int nrows, int colour) {
  fill_rect(cell_x(col), cell_y(row), ncols * CELL_WIDTH, nrows * CELL_HEIGHT, colour);
  if (!console.tracking) return;
  for (int r = row; r < row + nrows; ++r)
    for (int c = col; c < col + ncols; ++c) {
      std::uint8_t& a = console.attr[r * console.width + c];
      a = (a & 0xF0) | (colour & 15);
    }
}

void vga_cell_background(int colour) {
  fill_rect(cell_x(console.col), cell_y(console.row), CELL_WIDTH, CELL_HEIGHT, colour);
  if (console.tracking) *cell_attr() = (*cell_attr() & 0xF0) | (colour & 15);
}

// Only the glyph's foreground pixels are written: text is transparent.
void vga_draw_glyph(int code, int colour) {
  const std::uint8_t* rows = glyph_rows(code);
  int x = cell_x(console.col), y = cell_y(console.row);
  for (int r = 0; r < GLYPH_ROWS; ++r) {
    if (rows[r] == 0) continue;
    std::uint8_t* p = pixel_row(y + r) + x;
    for (int bit = 0; bit < 8; ++bit)
      if (rows[r] & (0x80 >> bit)) p[bit] = colour & 15;
  }
  if (!console.tracking) return;
  console.text[console.row * console.width + console.col] = static_cast<std::uint8_t>(code);
  *cell_attr() = ((colour & 15) << 4) | (*cell_attr() & 15);
}

void vga_draw_text(const char* str) {
  for (; *str && console.col < console.width; ++str, ++console.col)
    vga_draw_glyph(static_cast<unsigned char>(*str), console.fg);
}

void vga_draw_text_cells(const char* str) {
  for (; *str && console.col < console.width; ++str, ++console.col) {
    vga_cell_background(console.bg);
    vga_draw_glyph(static_cast<unsigned char>(*str), console.fg);
  }
}

void vga_cursor_mark(int shape, bool lit) {
  int colour = lit ? COLOUR_RED : COLOUR_WHITE;
  int x = cell_x(console.col), y = cell_y(console.row);
  if (shape == 0)
    fill_rect(x, y + 14, CELL_WIDTH, 2, colour);
  else
    fill_rect(x, y + 1, 1, 14, colour);
}

// Planar block layout: for each pixel line, planes 0-3 in turn, ncols bytes
// each; bit k of a pixel's colour is in plane k, bit 7 of a byte leftmost.
void vga_save_block(int col, int row, int ncols, int nrows, std::FILE* file) {
  std::vector<std::uint8_t> block(block_bytes(ncols, nrows));
  std::uint8_t* out = block.data();
  for (int y = row * CELL_HEIGHT; y < (row + nrows) * CELL_HEIGHT; ++y)
    for (int plane = 0; plane < 4; ++plane)
      for (int c = col; c < col + ncols; ++c) {
        const std::uint8_t* p = pixel_row(y) + c * CELL_WIDTH;
        std::uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) byte |= ((p[bit] >> plane) & 1) << (7 - bit);
        *out++ = byte;
      }
  std::fwrite(block.data(), 1, block.size(), file);
}

void vga_restore_block(int col, int row, int ncols, int nrows, std::FILE* file) {
  std::vector<std::uint8_t> block(block_bytes(ncols, nrows));
  std::size_t got = std::fread(block.data(), 1, block.size(), file);
  std::fill(block.begin() + got, block.end(), 0);  // a short read shows as colour 0
  const std::uint8_t* in = block.data();
  for (int y = row * CELL_HEIGHT; y < (row + nrows) * CELL_HEIGHT; ++y) {
    std::memset(pixel_row(y) + col * CELL_WIDTH, 0, ncols * CELL_WIDTH);
    for (int plane = 0; plane < 4; ++plane)
      for (int c = col; c < col + ncols; ++c) {
        std::uint8_t* p = pixel_row(y) + c * CELL_WIDTH;
        std::uint8_t byte = *in++;
        for (int bit = 0; bit < 8; ++bit) p[bit] |= ((byte >> (7 - bit)) & 1) << plane;
      }
  }
}

void vga_init_colour_row() {}

int vid_get_mode() { return video_mode; }

// Entering the graphics mode clears the screen; leaving it closes the
// platform's screen (its frame buffer stays readable for tests).
void vid_set_mode(int mode) {
  if (mode == VIDEO_MODE_VGA) {
    if (!plat::is_open() && !plat::open(window_title)) return;
    std::memset(plat::frame(), 0, SCREEN_WIDTH * SCREEN_HEIGHT);
  } else if (plat::is_open()) {
    plat::close();
  }
  video_mode = mode;
}

void vid_show_cursor() {}

int vid_get_palette_register(int reg) { return reg; }

void vid_get_dac(int index, int& red, int& green, int& blue) {
  plat::get_palette(index, red, green, blue);
}

void vid_set_dac(int index, int red, int green, int blue) {
  plat::set_palette(index, red, green, blue);
}

int vid_vga_present() { return plat::is_open() || plat::open(window_title) ? 0 : 1; }

void vid_set_title(const char* title) { window_title = title; }

double elapsed_seconds(double start) { return plat::ticks() / 100.0 - start; }

}  // namespace viewer
