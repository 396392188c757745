/*
 * Exercises the window manager on the headless backend: stacking and closing windows, the message
 * window, key waits, input hooks, shutdown and failing start-ups. The WindowManager tests build a
 * HeadlessConsole with a key script and compare pixels, layer bytes, the log and the scratch
 * file's size with expected values; an end of the program reaches them as ProgramExit. The StartUp
 * tests call gr_startup themselves, because they need a directory, message file or display that is
 * missing or unusable. A script must hold a key for each wait that its test goes through.
 */
#include "viewer/console/grcons.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "viewer/console/console_testing.h"
#include "viewer/console/vga.h"
#include "viewer/core/geometry.h"
#include "viewer/core/misc.h"
#include "viewer/platform/platform.h"

namespace viewer {
namespace {

using testing::ConsoleCapture;
using testing::count_colour;
using testing::HeadlessConsole;
using testing::pixel;
using testing::pixels;

// First pixel line of the prompt row, 58 units of 8 lines.
constexpr int kPromptY = 464;

// Copies an area's whole block, text, attributes and spare bytes, so one comparison covers both
// layers.
std::string layers(int area) {
  return std::string(reinterpret_cast<const char*>(rtext[area]), layer_block_size(area));
}

// Gives -1 when the file does not exist, which differs from an empty file.
long file_size(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? st.st_size : -1;
}

// The origin line that the message window writes to the log.
std::string origin_line(const char* label, const char* module, int line) {
  return std::string(label) + "      file/function: " + module + ",    line: " +
         std::to_string(line) + "                 \n";
}

TEST(WindowManager, LayerBlocksAndAreas) {
  // One text and one attribute byte per cell plus 4 spare bytes: 2 * (80 + 2) = 164 for the prompt
  // line and 2 * (66 * 29 + 2) = 3832 for the drawing area.
  EXPECT_EQ(164u, layer_block_size(AREA_PROMPT));
  EXPECT_EQ(816u, layer_block_size(AREA_PANEL));
  EXPECT_EQ(3832u, layer_block_size(AREA_DRAW));
  HeadlessConsole c("");
  EXPECT_EQ(3, gr_window_count());
  // Base windows: blue areas, the attribute layer at 16 x 10 + 11.
  EXPECT_EQ(SCREEN_WIDTH * SCREEN_HEIGHT, count_colour(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 11));
  for (int a = 0; a < 3; ++a) {
    gr_select_area(a);
    EXPECT_EQ(16 * 10 + 11, console.attr[0]) << a;
  }
  gr_select_area(AREA_DRAW);
  EXPECT_EQ(14, console.left);
  EXPECT_EQ(66, console.width);
  gr_select_area(AREA_PROMPT);
  EXPECT_EQ(58, console.top);
}

TEST(WindowManager, SeventhWindowOpensAndAnEighthEndsTheProgram) {
  HeadlessConsole c("");
  // The three base windows and these four make seven, the value of MAXGRWIN.
  for (int i = 0; i < 4; ++i) gr_open_window(AREA_PANEL, WIN_TEXT, 11, 10);
  EXPECT_EQ(MAXGRWIN, gr_window_count());
  ConsoleCapture out;
  try {
    gr_open_window(AREA_PANEL, WIN_TEXT, 11, 10);
    FAIL() << "an eighth window opened";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(EXIT_FATAL, e.status);
  }
  // The console is already down when the message is printed, so the text appears in the captured
  // output and needs no key.
  EXPECT_EQ(0, error_mode) << "shut down before the message";
  EXPECT_EQ(0, gr_window_count());
  EXPECT_EQ(0u, out.text().find(" Too many windows: > MAXGRWIN\n"
                                " *** fatal ***       file/function: grcons,    line: "))
      << out.text();
}

TEST(WindowManager, ClosingLevelZeroIsFatalInTheMessageWindow) {
  // Without base windows the count is 0 from the start; the key x answers the fatal message
  // window.
  HeadlessConsole c("x", false);
  int line = 0;
  try {
    gr_close_window();
    FAIL() << "closing with no window open returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(EXIT_FATAL, e.status);
  }
  std::string log = c.log_text();
  ASSERT_EQ(0u, log.find(" Closing level 0 window\n")) << log;
  // The number comes from __LINE__ in grcons.cpp, so it is taken from the log instead of being
  // fixed here. The + 6 steps over "line: ".
  line = std::atoi(log.c_str() + log.find("line: ") + 6);
  EXPECT_EQ(" Closing level 0 window\n" + origin_line(" *** fatal *** ", "grcons", line), log);
  EXPECT_EQ(0, error_mode);
}

TEST(WindowManager, PromptLineIsRestoredExactlyAfterAMessageWindow) {
  // One key for each of the two messages below.
  HeadlessConsole c("x y");
  gr_select_area(AREA_PROMPT);
  // Colours other than the window's defaults, so that a restore which merely cleared the line
  // would be noticed.
  console.fg = 14;
  console.bg = 3;
  vga_draw_text_cells("before the message");
  gr_select_area(AREA_PANEL);
  gr_set_cursor(4, 7);
  // Goes into the record of the current window, the drawing area's, although the panel is
  // selected; the cursor checks below read the same position back.
  gr_store_cursor();
  const std::string screen = pixels(0, kPromptY, SCREEN_WIDTH, 16);
  const std::string cells = layers(AREA_PROMPT);
  const int errors = error_count;

  error_msg(MSG_WARNING, "grcons", 123, "Watch the view point", "");
  error_msg(MSG_ERROR, "v3chk", 45, "Surface sort failed", "");

  EXPECT_TRUE(screen == pixels(0, kPromptY, SCREEN_WIDTH, 16));
  EXPECT_EQ(cells, layers(AREA_PROMPT));
  // Of the two messages only the one sent with MSG_ERROR is counted.
  EXPECT_EQ(errors + 1, error_count);
  EXPECT_EQ(3, gr_window_count());
  EXPECT_EQ(4, console.col) << "the current window's cursor comes back";
  EXPECT_EQ(7, console.row);
  EXPECT_EQ(" Watch the view point\n" + origin_line("*** warning ***", "grcons", 123) +
                " Surface sort failed\n" + origin_line(" *** error *** ", "v3chk", 45),
            c.log_text());
  // Two prompt-line saves of 164 bytes; an offset is never used twice.
  EXPECT_EQ(2 * 164, file_size("GLARION.WDW"));
}

TEST(WindowManager, MessageWindowShowsLabelAndTextOnDarkRed) {
  HeadlessConsole c("shot:msg.png x");
  error_msg(MSG_NOTE, "grcons", 1, "Hello", "");
  // The picture was taken while the message window waited for its key.
  testing::Picture shot = testing::read_png("msg.png");
  ASSERT_EQ(SCREEN_WIDTH, shot.width);
  const std::uint32_t dark_red = testing::rgb_of(12), white = testing::rgb_of(15);
  const std::uint32_t grey = testing::rgb_of(10), blue = testing::rgb_of(11);
  EXPECT_EQ(dark_red, shot.at(0, kPromptY));
  // 79 * 8 + 4 = 636 is in the middle of the prompt line's last cell.
  EXPECT_EQ(white, shot.at(79 * 8 + 4, kPromptY + 8)) << "the last cell is white";
  EXPECT_EQ(blue, shot.at(300, 200));
  // "  *** note *** " then " Hello": the 'H' is cell 16, its stems in light grey.
  for (int y = kPromptY + 3; y <= kPromptY + 11; ++y) EXPECT_EQ(grey, shot.at(16 * 8, y)) << y;
}

TEST(WindowManager, ClosingABaseWindowPaintsItsAreaBlackAndKeepsItsLayers) {
  HeadlessConsole c("");
  gr_select_area(AREA_DRAW);
  console.fg = 14;
  gr_set_cursor(5, 5);
  vga_draw_text("kept");
  const std::string kept = layers(AREA_DRAW);
  gr_close_window();  // the drawing area's base window, opened last
  // 66 cells of 8 pixels are 528 columns, and 29 rows of 16 are 464 lines.
  EXPECT_EQ(528 * 464, count_colour(112, 0, 528, 464, 0));
  EXPECT_EQ(112 * 464, count_colour(0, 0, 112, 464, 11)) << "the panel is untouched";
  // The black paint goes to the screen only, so the text layer still holds the word after the
  // close.
  EXPECT_EQ(kept, layers(AREA_DRAW));
  EXPECT_EQ(nullptr, gr_top_window(AREA_DRAW));
  EXPECT_EQ(2, gr_window_count());
}

TEST(WindowManager, CoveredWindowsComeBackFromTheScratchFile) {
  HeadlessConsole c("");
  gr_open_window(AREA_DRAW, WIN_GRAPHICS, 11, 10);
  // A line exists only as pixels, so a repaint from the layers could not bring it back; this makes
  // the test depend on the saved pixel block.
  vga_line(120, 10, 600, 400, 15);
  gr_select_area(AREA_PANEL);
  console.fg = 14;
  gr_set_cursor(1, 1);
  vga_draw_text("panel");
  const std::string drawing = pixels(112, 0, 528, 464);
  const std::string panel = pixels(0, 0, 112, 464);
  // Not zero, because opening the graphics window already saved the base window's layers.
  const long before = file_size("GLARION.WDW");

  gr_open_window(AREA_PANEL, WIN_TEXT, 12, 15);
  gr_open_window(AREA_DRAW, WIN_TEXT, 3, 15);
  // The panel's text window adds its 816 layer bytes. The covered drawing window is a graphics
  // window, so it adds 3832 layer bytes and its pixel block.
  EXPECT_EQ(before + 816 + 3832 + block_bytes(66, 29), file_size("GLARION.WDW"));
  EXPECT_EQ(528 * 464, count_colour(112, 0, 528, 464, 3));
  EXPECT_EQ(112 * 464, count_colour(0, 0, 112, 464, 12));

  // Windows close in the reverse order of opening: this one uncovers the drawing, the next the
  // panel.
  gr_close_window();
  EXPECT_TRUE(drawing == pixels(112, 0, 528, 464)) << "the drawing's pixels are restored";
  gr_close_window();
  EXPECT_TRUE(panel == pixels(0, 0, 112, 464));
  // The three base windows and the graphics window remain.
  EXPECT_EQ(4, gr_window_count());
  EXPECT_EQ(0, gr_top_window(AREA_PANEL)->layers_pos) << "offsets are cleared after use";
}

TEST(WindowManager, StatusTextRepaintsOnlyWhenItChanges) {
  HeadlessConsole c("");
  gr_status_text(" Surface #    1");
  // The text has 15 characters, so the 16th byte compared is the 0 of the next cell, which shows
  // that the rest of the line was cleared.
  EXPECT_EQ(0, std::memcmp(rtext[AREA_PROMPT], " Surface #    1", 16));
  vga_put_pixel(200, kPromptY + 3, 5);  // a mark a repaint would remove
  gr_status_text(" Surface #    1");
  EXPECT_EQ(5, pixel(200, kPromptY + 3));
  gr_status_text(" Surface #    2");
  // The mark at x = 200 is in cell 25, past the end of the text, so its return to blue shows that
  // the whole line was repainted.
  EXPECT_EQ(11, pixel(200, kPromptY + 3));
  EXPECT_EQ(AREA_DRAW, console.current->area);
  EXPECT_EQ(66, console.width) << "the current window's area is selected again";

  gr_status_text("");
  EXPECT_EQ(0, rtext[AREA_PROMPT][0]);
  EXPECT_EQ(SCREEN_WIDTH * 16, count_colour(0, kPromptY, SCREEN_WIDTH, 16, 11));
  // The same mark again, this time on a line that is already empty.
  vga_put_pixel(200, kPromptY + 3, 5);
  gr_status_text("");
  EXPECT_EQ(5, pixel(200, kPromptY + 3)) << "an empty prompt line is not cleared again";
}

TEST(WindowManager, StyledCellsAreRecordedAndColoursReset) {
  HeadlessConsole c("");
  gr_select_area(AREA_PANEL);
  // gr_draw_cells takes its characters from the text layer, so they are put there first.
  std::memcpy(console.text, "abcdef", 6);
  struct Case { int style; int fg, bg; };
  // Styles 1 to 3 must ignore the 14 on 5 set in the loop, while style 0 must use it.
  const Case cases[] = {{1, 0, 8}, {2, 0, 15}, {3, 15, 12}, {0, 14, 5}};
  for (const Case& k : cases) {
    console.fg = 14;
    console.bg = 5;
    gr_set_cursor(1, 0);
    gr_draw_cells(3, k.style);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(16 * k.fg + k.bg, console.attr[i]) << "style " << k.style;
    // Cell 4 is just past the three cells drawn and keeps the window's attribute.
    EXPECT_EQ(16 * 10 + 11, console.attr[4]);
    EXPECT_EQ(k.bg, pixel(8, 0)) << "style " << k.style;
    EXPECT_EQ(1, console.col);
    // Back to the window's defaults, light grey 10 on blue 11, and not to the 14 on 5 set before
    // the call.
    EXPECT_EQ(10, console.fg);
    EXPECT_EQ(11, console.bg);
  }
  // A repaint from the layers shows the same cells.
  gr_redraw_window();
  const std::string panel = pixels(0, 0, 112, 464);
  // Spoils the picture without changing the cells, so the next repaint has to remove it.
  vga_hline(5, 0, 111, 2);
  gr_redraw_window();
  EXPECT_TRUE(panel == pixels(0, 0, 112, 464));
}

TEST(WindowManager, WaitKeyReturnsTheKeyAndLeavesTheMarkDark) {
  HeadlessConsole c("q Tab");
  gr_select_area(AREA_PANEL);
  gr_set_cursor(2, 2);
  EXPECT_EQ('q', gr_wait_key(0));
  // The underline takes the last two of the cell's 16 lines over its full width, 2 * 8 = 16
  // pixels. The cell at column 2, row 2 starts at pixel (16, 32).
  EXPECT_EQ(16, count_colour(16, 32 + 14, 8, 2, 15));
  gr_set_cursor(4, 2);
  EXPECT_EQ(9, gr_wait_key(1));
  // The bar is one pixel wide at the left edge of column 4, x = 32, and leaves out the cell's
  // first and last line: 14 pixels from y = 33.
  EXPECT_EQ(14, count_colour(32, 33, 1, 14, 15));
}

// The mark on a white (active) field: lit in colour 13 for 0.2 s, then dark
// in colour 15 (gone on the white field) for 0.1 s, over and over; the key
// ends the wait at once and leaves the mark dark.
TEST(WindowManager, WaitKeyBlinksRedForTwoTenthsAndWhiteForOne) {
  // The waits are in hundredths of a second. Pictures at 19 and 21 stand on either side of the
  // change to dark at 20, those at 29 and 31 around the return to lit at 30, and the one at 51 is
  // in the second dark phase, 50 to 60. The first line and the next add up to 19 + 2 + 8 + 2 + 20
  // + 4 = 55, when Enter comes.
  HeadlessConsole c(
      "wait:19 shot:u19.png wait:2 shot:u21.png wait:8 shot:u29.png wait:2 shot:u31.png"
      " wait:20 shot:u51.png wait:4 Enter"
      " wait:5 shot:b5.png wait:20 shot:b25.png wait:10 shot:b35.png x");
  gr_select_area(AREA_PANEL);
  gr_set_cursor(2, 3);
  gr_draw_cells(2, STYLE_ACTIVE);  // cells 2 and 3 of row 3: pixels 16-31 x 48-63
  const std::uint32_t red = testing::rgb_of(13), white = testing::rgb_of(15);
  // Read just before the wait, so that the difference measures the wait alone.
  const std::uint32_t start = plat::ticks();
  EXPECT_EQ(13, gr_wait_key(0));
  EXPECT_EQ(start + 55, plat::ticks()) << "the key came 0.55 s into the wait";
  EXPECT_EQ(0, count_colour(16, 48, 8, 16, 13)) << "the mark is left dark";
  struct Shot { const char* file; bool lit; };
  for (const Shot& s : {Shot{"u19.png", true}, Shot{"u21.png", false}, Shot{"u29.png", false},
                        Shot{"u31.png", true}, Shot{"u51.png", false}}) {
    testing::Picture p = testing::read_png(s.file);
    ASSERT_EQ(SCREEN_WIDTH, p.width) << s.file;
    // Row 3 starts at y = 48, so y >= 62 picks the two lines of the underline. The field holds no
    // text, and so each other pixel must be white.
    for (int y = 48; y < 64; ++y)
      for (int x = 16; x < 24; ++x)
        ASSERT_EQ(y >= 62 && s.lit ? red : white, p.at(x, y)) << s.file << " " << x << "," << y;
  }
  // The bar is tested in the second cell of the field, whose left edge is x = 24. This wait starts
  // its own blink, so its pictures at 5, 25 and 35 are lit, dark and lit again.
  gr_set_cursor(3, 3);
  EXPECT_EQ('x', gr_wait_key(1));
  for (const Shot& s : {Shot{"b5.png", true}, Shot{"b25.png", false}, Shot{"b35.png", true}}) {
    testing::Picture p = testing::read_png(s.file);
    ASSERT_EQ(SCREEN_WIDTH, p.width) << s.file;
    for (int y = 48; y < 64; ++y)
      for (int x = 24; x < 32; ++x)
        ASSERT_EQ(x == 24 && y >= 49 && y <= 62 && s.lit ? red : white, p.at(x, y))
            << s.file << " " << x << "," << y;
  }
}

// A display loop's hooks see the keys and mouse events of the form waits,
// may use a key up, and leave cursor and area as they were; the message
// window's wait passes them by.
TEST(WindowManager, InputHooksAtFormWaitsButNotInTheMessageWindow) {
  // on_key uses up x, so the wait goes on; the click leads to on_mouse; Esc answers the message
  // raised there; y is declined by on_key and ends the wait.
  HeadlessConsole c("x click:200,100 Esc y");
  std::vector<int> keys;
  int mouse_calls = 0, waits = 0;
  gr_set_input_hooks({[&](int key) {
                        keys.push_back(key);
                        // The hooks move the area and cursor on purpose, so that the checks at the
                        // end can show both being put back.
                        gr_select_area(AREA_DRAW);
                        gr_set_cursor(1, 1);
                        return key == 'x';
                      },
                      [&] {
                        // on_mouse is called while events wait, so it takes them all. mouse_calls
                        // counts the events read, not the calls.
                        plat::MouseEvent e;
                        while (plat::read_mouse(e)) ++mouse_calls;
                        gr_select_area(AREA_PROMPT);
                        // A message from a hook waits for its key without the hooks.
                        error_msg(MSG_WARNING, "grcons", 1, "From a hook", "");
                      },
                      [&] { ++waits; }});
  gr_select_area(AREA_PANEL);
  gr_set_cursor(4, 7);
  EXPECT_EQ('y', gr_wait_key(0));
  // The hooks refer to local variables of this test and must be gone before it returns.
  gr_set_input_hooks({});
  EXPECT_EQ((std::vector<int>{'x', 'y'}), keys) << "Esc went to the message window";
  EXPECT_EQ(2, mouse_calls) << "press and release";
  // The message window's own wait inside on_mouse does not add to the count.
  EXPECT_EQ(1, waits);
  EXPECT_EQ(4, console.col);
  EXPECT_EQ(7, console.row);
  EXPECT_EQ(screen_areas[AREA_PANEL].left, console.left);
}

TEST(WindowManager, BeepCountsAndTakesItsTime) {
  HeadlessConsole c("");
  int beeps = gr_beep_count();
  std::uint32_t t = plat::ticks();
  gr_beep();
  EXPECT_EQ(beeps + 1, gr_beep_count());
  // A tick is a hundredth of a second, so 50 ms are 5 ticks.
  EXPECT_EQ(t + 5, plat::ticks()) << "50 ms on the virtual clock";
}

TEST(WindowManager, CtrlCAtAFatalMessageStillEndsWithStatusTwo) {
  // Ctrl-C at an ordinary key wait ends the program with status 0; while a fatal message is shown,
  // the fatal status has to win.
  HeadlessConsole c("Ctrl-C");
  try {
    error_msg(MSG_FATAL, "grcons", 9, "Broken", "");
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(EXIT_FATAL, e.status);
  }
}

TEST(WindowManager, ShutdownFreesTheLayersAndRestoresTheScreen) {
  HeadlessConsole c("");
  gr_shutdown(0);
  // The zero also tells the destructor of c not to shut down again.
  EXPECT_EQ(0, error_mode);
  EXPECT_FALSE(plat::is_open());
  for (int a = 0; a < 3; ++a) EXPECT_EQ(nullptr, rtext[a]);
  EXPECT_EQ(SCREEN_WIDTH * SCREEN_HEIGHT, count_colour(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0))
      << "every base window painted its area black";
  EXPECT_EQ(nullptr, gr_scratch_file());
}

// A current directory that cannot take GLARION.WDW: an unnamed file beside the geometry file (or,
// without one, in $TMPDIR) does the same work, and nothing is left anywhere.
TEST(StartUp, ScratchFileThatCannotBeCreatedGoesBesideTheGeometryFileUnnamed) {
  const std::filesystem::path cwd = std::filesystem::current_path();
  const char* saved_tmpdir = std::getenv("TMPDIR");
  // Copied now, because a later setenv may invalidate the pointer from getenv; after that,
  // saved_tmpdir only tells whether the variable was set.
  const std::string old_tmpdir = saved_tmpdir ? saved_tmpdir : "";
  const std::string dir = testing::enter_temp_dir();
  mkdir("GLARION.WDW", 0755);  // a folder of that name cannot be opened as a file
  mkdir("data", 0755);
  mkdir("tmp", 0755);
  setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
  std::vector<std::string> args{"--headless"};
  std::string error;
  plat::parse_options(args, error);
  set_exit_sink(throwing_exit_sink);
  // The first round has a geometry file in data, the second has none and must fall back to
  // $TMPDIR.
  for (const char* name : {"data/room.vs", ""}) {
    SCOPED_TRACE(name);
    // Has to be set before gr_startup, which picks the scratch file's folder from it.
    std::snprintf(input_name, sizeof input_name, "%s", name);
    gr_alloc_layers();
    gr_startup();
    EXPECT_FALSE(gr_scratch_named());
    char where[PATH_MAX] = "";
    // The file has no name to look up, but on Linux the link of its descriptor still tells the
    // folder it was made in.
    std::string fd_link = "/proc/self/fd/" + std::to_string(fileno(gr_scratch_file()));
    // readlink adds no terminating 0; the zeroed buffer and the - 1 provide it.
    EXPECT_LT(0, readlink(fd_link.c_str(), where, sizeof where - 1));
    EXPECT_EQ(0u, std::string(where).find(dir + (*name ? "/data/" : "/tmp/"))) << where;

    for (int a = 0; a < 3; ++a) gr_open_window(a, WIN_TEXT, 11, 10);
    gr_select_area(AREA_PANEL);
    gr_set_cursor(1, 1);
    vga_draw_text("panel");
    const std::string panel = pixels(0, 0, 112, 464);
    // Covers the panel, which sends its layers through the unnamed file; the close below must read
    // them back.
    gr_open_window(AREA_PANEL, WIN_TEXT, 12, 15);
    EXPECT_EQ(112 * 464, count_colour(0, 0, 112, 464, 12));
    gr_close_window();
    EXPECT_TRUE(panel == pixels(0, 0, 112, 464)) << "the panel came back from the scratch file";
    gr_shutdown(0);
    // An unnamed file disappears when it is closed, so both folders must be empty after the
    // shutdown.
    for (const char* folder : {"data", "tmp"}) EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;
    EXPECT_TRUE(std::filesystem::is_directory("GLARION.WDW"));
  }
  // The input name, exit sink, environment and working directory belong to the whole process, so
  // they are put back for the tests that follow. The directory is left before it is removed.
  input_name[0] = '\0';
  set_exit_sink(nullptr);
  if (saved_tmpdir) setenv("TMPDIR", old_tmpdir.c_str(), 1); else unsetenv("TMPDIR");
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(dir);
}

// Run as a copy of this test program alone in a folder: no GLARION.HLP in
// the working directory nor beside the executable.
TEST(StartUp, MessageFileIsRequired) {
  // The test starts a copy of itself, and this variable selects the child's part. If gr_startup
  // returned, the child would end with status 0 and the parent's check for EXIT_FATAL would fail.
  if (std::getenv("CONSOLE_TEST_WITHOUT_HLP")) {
    std::vector<std::string> args{"--headless"};
    std::string error;
    plat::parse_options(args, error);
    gr_startup();
    std::exit(0);  // not reached: the start-up must end the program
  }
  const std::filesystem::path cwd = std::filesystem::current_path();
  const std::string dir = testing::enter_temp_dir();
  // Only the new directory is wanted here; the shell command below changes into it on its own.
  std::filesystem::current_path(cwd);
  // /proc/self/exe is the running test program. Copied alone, it has no message file beside it.
  std::filesystem::copy_file("/proc/self/exe", dir + "/alone");
  const std::string command = "cd " + dir + " && CONSOLE_TEST_WITHOUT_HLP=1 ./alone"
                              " --gtest_filter=StartUp.MessageFileIsRequired > out.txt 2>&1";
  const int status = std::system(command.c_str());
  const std::string out = testing::read_file(dir + "/out.txt");
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(EXIT_FATAL, WEXITSTATUS(status)) << out;
  EXPECT_NE(std::string::npos, out.find(" GLARION.HLP file is required.\n"
                                        " *** fatal ***       file/function: grcons,    line: "))
      << out;
  EXPECT_TRUE(std::filesystem::exists(dir + "/GLARION.WDW")) << "the scratch file is made first";
  std::filesystem::remove_all(dir);
}

TEST(StartUp, NoDisplayIsReportedAsVgaGraphicsRequired) {
  // EXPECT_EXIT runs the block in a child process, so the removed variables and the changed
  // directory do not reach other tests. Its pattern is matched against standard error, which is
  // why console_out is pointed there.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        console_out = stderr;
        testing::enter_temp_dir();
        std::vector<std::string> args;
        std::string error;
        plat::parse_options(args, error);
        gr_startup();
      },
      ::testing::ExitedWithCode(EXIT_FATAL), " VGA graphics required\n \\*\\*\\* fatal");
}

}  // namespace
}  // namespace viewer
