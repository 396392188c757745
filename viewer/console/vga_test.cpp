/*
 * Draws on a headless console and reads the results back: pixels from the frame buffer, and for
 * cell operations also the character and attribute layers of `console`. Expected values are worked
 * out by hand or taken from the font and palette tables. The cell tests select an area and place
 * the cursor first, because glyphs, backgrounds and cursor marks go to the cursor's cell. The
 * keyboard tests build their own console from a key script.
 */
#include "viewer/console/vga.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "viewer/console/console_testing.h"
#include "viewer/console/font.h"
#include "viewer/console/grcons.h"
#include "viewer/console/kbd.h"
#include "viewer/core/misc.h"
#include "viewer/platform/platform.h"

namespace viewer {
namespace {

using testing::count_colour;
using testing::HeadlessConsole;
using testing::pixel;
using Points = std::set<std::pair<int, int>>;

// Pixels of colour c in the 20 x 20 square at the screen's origin.
Points pixels_of(int c) {
  Points p;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (pixel(x, y) == c) p.insert({x, y});
  return p;
}

class VgaTest : public ::testing::Test {
 protected:
  HeadlessConsole console_{""};
  void clear_screen() { std::memset(plat::frame(), 0, SCREEN_WIDTH * SCREEN_HEIGHT); }
};

TEST_F(VgaTest, LinesStepTheMinorCoordinateLate) {
  struct Case { int x1, y1, x2, y2; Points expected; };
  // From (0,0) to (4,1) the error grows by 1 a pixel and reaches dx = 4 only after the fourth, so
  // y steps just for x = 4. Drawn backwards the step is late from the other end, so the two
  // directions cover different pixels.
  const Case cases[] = {
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
      {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 0}}},
      {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
      {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}}},
      {5, 5, 5, 5, {{5, 5}}},
      {3, 10, 3, 6, {{3, 6}, {3, 7}, {3, 8}, {3, 9}, {3, 10}}},
      {7, 2, 2, 2, {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
  };
  for (const Case& c : cases) {
    // Earlier cases use the same colour, so their pixels would otherwise join this case's set.
    clear_screen();
    vga_line(c.x1, c.y1, c.x2, c.y2, 5);
    EXPECT_EQ(c.expected, pixels_of(5)) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST_F(VgaTest, SpansWithinAByteAndAcrossBytes) {
  struct Case { int x1, x2; };
  // Spans inside one group of eight pixels, across groups, reversed, exactly one group (8 to 15)
  // and the full width.
  const Case cases[] = {{9, 9}, {3, 12}, {12, 3}, {8, 15}, {1, 6}, {0, 639}, {5, 600}};
  for (const Case& c : cases) {
    clear_screen();
    vga_hline(100, c.x1, c.x2, 9);
    int lo = std::min(c.x1, c.x2), hi = std::max(c.x1, c.x2);
    EXPECT_EQ(hi - lo + 1, count_colour(0, 100, SCREEN_WIDTH, 1, 9)) << c.x1 << ".." << c.x2;
    EXPECT_EQ(9, pixel(lo, 100));
    EXPECT_EQ(9, pixel(hi, 100));
    EXPECT_EQ(0, count_colour(0, 99, SCREEN_WIDTH, 1, 9) + count_colour(0, 101, SCREEN_WIDTH, 1, 9));
  }
  // Off-screen parts are dropped, never written past the frame buffer.
  clear_screen();
  vga_hline(479, -50, 700, 6);
  vga_hline(480, 0, 639, 6);
  vga_hline(-1, 0, 639, 6);
  vga_vline(-3, 0, 479, 6);
  // Cut to y 470 to 479: ten pixels, of which the one in row 479 is already coloured, so 9 are
  // new.
  vga_vline(639, 470, 900, 6);
  // With dx = 100 and dy = 50 the line puts two pixels in each row. Rows 470 to 479 hold 20, two
  // of them on the filled last row, so 18 are new.
  vga_line(600, 470, 700, 520, 6);
  vga_put_pixel(640, 0, 6);
  EXPECT_EQ(640, count_colour(0, 479, SCREEN_WIDTH, 1, 6));
  EXPECT_EQ(640 + 9 + 18, count_colour(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 6));
  clear_screen();
  vga_vline(7, 30, 20, 4);
  EXPECT_EQ(11, count_colour(7, 0, 1, SCREEN_HEIGHT, 4));
  EXPECT_EQ(4, pixel(7, 20));
  EXPECT_EQ(4, pixel(7, 30));
}

TEST_F(VgaTest, GlyphsAreTransparentAndRecordedInTheLayers) {
  gr_select_area(AREA_PANEL);
  gr_set_cursor(2, 3);
  vga_cell_background(11);
  vga_draw_glyph('A', 14);
  // Drawing a glyph leaves the cursor where it is, so this one lands on top of the 'A' in the same
  // cell.
  vga_draw_glyph('_', 2);
  const int x0 = 2 * 8, y0 = 3 * 16;
  for (int r = 0; r < 16; ++r)
    for (int b = 0; b < 8; ++b) {
      // The checks follow the drawing order: background, then 'A', then '_', the later colour
      // winning where strokes meet.
      int expected = 11;
      if (glyph_rows('A')[r] & (0x80 >> b)) expected = 14;
      if (glyph_rows('_')[r] & (0x80 >> b)) expected = 2;
      EXPECT_EQ(expected, pixel(x0 + b, y0 + r)) << "row " << r << " bit " << b;
    }
  const int cell = 3 * console.width + 2;
  EXPECT_EQ('_', console.text[cell]);
  EXPECT_EQ(16 * 2 + 11, console.attr[cell]);

  vga_draw_glyph(0, 5);  // draws nothing, empties the cell in the text layer
  EXPECT_EQ(0, console.text[cell]);
  EXPECT_EQ(0, count_colour(x0, y0, 8, 16, 5));
  // The foreground nibble is still replaced although no pixel changed: 16 x 5 + 11 = 91.
  EXPECT_EQ(16 * 5 + 11, console.attr[cell]);
}

TEST_F(VgaTest, FillCellsSetsPixelsAndBackgroundNibblesOnly) {
  gr_select_area(AREA_PANEL);
  gr_set_cursor(1, 1);
  vga_draw_glyph('Q', 14);
  vga_fill_cells(1, 1, 3, 2, 4);
  EXPECT_EQ(3 * 8 * 2 * 16, count_colour(8, 16, 24, 32, 4));
  EXPECT_EQ(0, count_colour(8, 16, 24, 32, 14));
  const int cell = console.width + 1;
  // The fill paints over the letter's pixels but leaves its code and foreground nibble, giving 16
  // x 14 + 4 = 228.
  EXPECT_EQ('Q', console.text[cell]);
  EXPECT_EQ(16 * 14 + 4, console.attr[cell]);
  EXPECT_EQ(16 * 10 + 4, console.attr[2 * console.width + 3]);
  // Column 4 is just right of the filled columns 1 to 3 and keeps its old background 11.
  EXPECT_EQ(16 * 10 + 11, console.attr[2 * console.width + 4]);
}

TEST_F(VgaTest, TextStopsAtTheAreasRightEdge) {
  gr_select_area(AREA_PANEL);
  console.fg = 14;
  gr_set_cursor(10, 0);
  vga_draw_text("ABCDEFG");
  // Four letters fit from column 10. The cursor ends at 14, equal to the area's width and so one
  // past its last cell.
  EXPECT_EQ(14, console.col);
  EXPECT_EQ(0, std::memcmp(console.text + 10, "ABCD", 4));
  EXPECT_EQ(0, count_colour(112, 0, 16, 16, 14)) << "nothing drawn right of the panel";

  console.bg = 12;
  gr_set_cursor(0, 2);
  vga_draw_text_cells("xy");
  EXPECT_EQ(2, console.col);
  EXPECT_EQ(16 * 14 + 12, console.attr[2 * console.width]);
  EXPECT_GT(count_colour(0, 32, 16, 16, 12), 0);
}

TEST_F(VgaTest, CursorMarksAreDrawnButNotRecorded) {
  gr_select_area(AREA_PANEL);
  struct Case { int shape; bool lit; int colour; int x, y, w, h; };
  const Case cases[] = {
      {0, true, 13, 0, 14, 8, 2},
      {0, false, 15, 0, 14, 8, 2},
      {1, true, 13, 0, 1, 1, 14},
      {7, false, 15, 0, 1, 1, 14},
  };
  for (const Case& c : cases) {
    // Counts cover the whole cell, so the second case's white underline would otherwise be added
    // to the fourth case's white bar.
    gr_clear_window();
    gr_set_cursor(3, 4);
    const int cell = 4 * console.width + 3;
    std::uint8_t attr = console.attr[cell];
    vga_cursor_mark(c.shape, c.lit);
    const int x0 = 3 * 8, y0 = 4 * 16;
    EXPECT_EQ(c.w * c.h, count_colour(x0 + c.x, y0 + c.y, c.w, c.h, c.colour));
    EXPECT_EQ(c.w * c.h, count_colour(x0, y0, 8, 16, c.colour)) << "only the mark changes";
    EXPECT_EQ(attr, console.attr[cell]);
  }
}

TEST_F(VgaTest, BlockSaveSizesAndRoundTrip) {
  struct Case { int ncols, nrows; long bytes; };
  // Bytes are 16 lines x 4 planes x columns x rows, so 2 x 1 cells take 128.
  const Case cases[] = {{2, 1, 128}, {1, 1, 64}, {80, 30, 153600}, {66, 29, 122496}};
  for (const Case& c : cases) {
    std::FILE* f = std::tmpfile();
    vga_save_block(0, 0, c.ncols, c.nrows, f);
    EXPECT_EQ(c.bytes, std::ftell(f));
    EXPECT_EQ(c.bytes, block_bytes(c.ncols, c.nrows));
    std::fclose(f);
  }
  // Planar layout: colour 5 (planes 0 and 2) in the block's leftmost pixel.
  clear_screen();
  vga_put_pixel(3 * 8, 2 * 16, 5);
  std::FILE* f = std::tmpfile();
  vga_save_block(3, 2, 2, 1, f);
  std::rewind(f);
  std::uint8_t line0[8];
  ASSERT_EQ(8u, std::fread(line0, 1, 8, f));
  // Two columns give two bytes per plane, eight per pixel line. Colour 5 sets bits 0 and 2, so
  // planes 0 and 2 (bytes 0 and 4) get 0x80, the leftmost pixel.
  const std::uint8_t expected[8] = {0x80, 0, 0, 0, 0x80, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(expected, line0, 8));
  std::fclose(f);

  // The pattern fills exactly the block saved below: column 5 and row 2 start at pixel (40, 32),
  // and 10 x 4 cells span 80 x 64 pixels.
  for (int y = 32; y < 96; ++y)
    for (int x = 40; x < 120; ++x) vga_put_pixel(x, y, (x * 7 + y * 3) % 16);
  std::vector<std::uint8_t> before(plat::frame(), plat::frame() + SCREEN_WIDTH * SCREEN_HEIGHT);
  f = std::tmpfile();
  vga_save_block(5, 2, 10, 4, f);
  // Both lines cross the block, so the restore has to clear old pixels as well as set saved ones.
  vga_hline(40, 0, 639, 3);
  vga_hline(60, 0, 639, 12);
  std::rewind(f);
  vga_restore_block(5, 2, 10, 4, f);
  std::fclose(f);
  for (int y = 32; y < 96; ++y)
    for (int x = 40; x < 120; ++x) ASSERT_EQ(before[y * SCREEN_WIDTH + x], pixel(x, y)) << x << "," << y;
}

TEST_F(VgaTest, PaletteIsLoadedAtStartUp) {
  int r, g, b;
  for (int c = 0; c < 16; ++c) {
    plat::get_palette(c, r, g, b);
    EXPECT_EQ(console_palette[c][0], r);
    EXPECT_EQ(console_palette[c][1], g);
    EXPECT_EQ(console_palette[c][2], b);
  }
  // Literal levels, so that a change to the table itself is noticed too.
  plat::get_palette(1, r, g, b);
  EXPECT_EQ(20, r);
  plat::get_palette(10, r, g, b);
  EXPECT_EQ(56, b);
}

TEST(Keyboard, GetKeyWithoutWaitingReturnsZero) {
  HeadlessConsole c("x");
  // The scripted key is not yet waiting here; the call that waits receives it.
  EXPECT_EQ(0, kbd_get_key(0));
  EXPECT_EQ('x', kbd_get_key(1));
}

TEST(Keyboard, CtrlCAtAKeyWaitEndsTheProgramWithStatusZero) {
  for (int wait : {0, 1}) {
    HeadlessConsole c("Ctrl-C");
    // With wait 0, kbd_get_key returns 0 before reading anything unless a key is already queued.
    plat::wait_key(plat::ticks() + 1);  // the scripted key is now waiting
    try {
      kbd_get_key(wait);
      ADD_FAILURE() << "kbd_get_key returned";
    } catch (const ProgramExit& e) {
      // The exit arrives as an exception, which lets the test go on to inspect the state after
      // shutdown.
      EXPECT_EQ(0, e.status);
    }
    EXPECT_EQ(0, error_mode) << "the console was shut down";
    EXPECT_EQ(0, gr_window_count());
    EXPECT_FALSE(plat::is_open()) << "the text screen is back";
    int r, g, b;
    plat::get_palette(1, r, g, b);
    EXPECT_NE(console_palette[1][2], b) << "the palette found at start-up is back";
  }
}

}  // namespace
}  // namespace viewer
