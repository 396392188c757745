/*
 * Checks how messages reach the screen, using a headless console and a small message source made
 * by fixture(). The tests show prompts and panel pages, then look at the text and attribute cells
 * and at single pixels. Fatal messages surface as a thrown ProgramExit, so the tests can catch
 * them and read the log. The last test uses the built message file instead and checks the page
 * shapes that the forms rely on.
 */
#include "viewer/console/hlp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "viewer/console/console_testing.h"
#include "viewer/console/grcons.h"
#include "viewer/console/grfield.h"
#include "viewer/console/vga.h"
#include "viewer/core/misc.h"

namespace viewer {
namespace {

using testing::HeadlessConsole;

// Pads to the full width, as the compiler refuses a line that is too short. The text must not be
// longer than 80, or the unsigned difference wraps around.
std::string row80(const std::string& text) { return "|" + text + std::string(80 - text.size(), ' ') + "|\n"; }
std::string row14(const std::string& text) { return "|" + text + std::string(14 - text.size(), ' ') + "|\n"; }

// Messages of the fixture: 11 a two-line prompt; 12 a prompt with colours;
// 13 a prompt 79 wide; 20 a three-line panel page of kind 0; 21 a panel
// page with colours; 22 a panel page 31 lines long.
std::string fixture() {
  // The number, the width and the row helper have to agree; 80 fits the prompt line and 14 the
  // panel.
  std::string s = "message 11 width 80\ntext\n" + row80("first line") + row80("second line") + "end\n";
  s += "message 12 width 80\ncolour R = 12 on 0\ntext\n" + row80("RED  #x") +
       "colours\n" + row80("R    RR") + "end\n";
  s += "message 13 width 79\ntext\n|" + std::string(79, 'w') + "|\nend\n";
  s += "message 20 width 14\ntext\n" + row14("title") + row14("a #b#") + row14("end") + "end\n";
  s += "message 21 width 14\ncolour Y = 14 on 3\ntext\n" + row14("Yy") + "colours\n" + row14("Y") + "end\n";
  s += "message 22 width 14\ntext\n";
  for (int i = 0; i < 31; ++i) s += row14("line " + std::to_string(i));
  s += "end\n";
  return s;
}

// Foreground 10 on background 11, so 171, the value mark_cells gives a cell whose attribute is 0.
const std::uint8_t kDefault = 16 * 10 + 11;

TEST(MessageFile, PromptShowsItsFirstLineOnly) {
  HeadlessConsole c("", true, fixture());
  gr_show_prompt(11);
  EXPECT_EQ(0, std::memcmp(rtext[AREA_PROMPT], "first line  ", 12));
  EXPECT_EQ(AREA_DRAW, console.current->area);
  EXPECT_EQ(66, console.width) << "the current window's area is selected again";
  gr_select_area(AREA_PROMPT);
  // The blanks after the text have the default too, since the message has no attribute block.
  for (int i = 0; i < 80; ++i) EXPECT_EQ(kDefault, console.attr[i]);
}

TEST(MessageFile, AttributeBlockColoursAndFieldCells) {
  HeadlessConsole c("", true, fixture());
  gr_show_prompt(12);
  gr_select_area(AREA_PROMPT);
  EXPECT_EQ(192, console.attr[0]) << "attribute 16 x 12 + 0 kept";
  EXPECT_EQ(kDefault, console.attr[1]) << "attribute 0 is the window default";
  EXPECT_EQ(' ', console.text[5]);
  // The grid leaves this cell blank, yet it gets 6 and not the default, because "#" is tested
  // first.
  EXPECT_EQ(6, console.attr[5]) << "a # cell is a field cell whatever its attribute";
  EXPECT_EQ(192, console.attr[6]);
  // The R drawn in colour 12 on colour 0.
  EXPECT_EQ(0, testing::pixel(0, 464));
  // Cells are 8 by 16 pixels, so the prompt line starts at y = 29 * 16 = 464; the letter's own
  // pixels begin a few rows below that.
  EXPECT_EQ(12, testing::pixel(0, 464 + 3));
  EXPECT_EQ(6, testing::pixel(5 * 8, 464));
}

TEST(MessageFile, PageReplacesTheWholeArea) {
  HeadlessConsole c("", true, fixture());
  gr_select_area(AREA_PANEL);
  gr_set_cursor(3, 20);
  console.fg = 14;
  // Written in colour 14 on row 20, well below the three lines of message 20, so only clearing the
  // whole area can remove it.
  vga_draw_text("old text");
  MessageEntry entry;
  gr_read_message(20, entry);
  EXPECT_EQ(14, entry.width);
  EXPECT_EQ(3, entry.lines);
  EXPECT_EQ(0, entry.kind);
  // Row 1 was "a #b#": the marks in columns 2 and 4 became blanks and carry the field colour.
  EXPECT_EQ(0, std::memcmp(console.text + 14, "a  b ", 5));
  EXPECT_EQ(6, console.attr[14 + 2]);
  EXPECT_EQ(6, console.attr[14 + 4]);
  // Rows 3 to 28 lie beyond the message: their text stays 0, but they still get the default
  // attribute.
  for (int i = 3 * 14; i < 29 * 14; ++i) {
    ASSERT_EQ(0, console.text[i]) << i;
    ASSERT_EQ(kDefault, console.attr[i]) << i;
  }
  EXPECT_EQ(0, testing::count_colour(0, 3 * 16, 112, 26 * 16, 14)) << "the old text is gone";

  gr_read_message(22, entry);
  gr_load_page(entry, 1);
  EXPECT_EQ(0, std::memcmp(console.text, "line 29", 7));
  EXPECT_EQ(0, std::memcmp(console.text + 14, "line 30", 7));
  EXPECT_EQ(0, console.text[2 * 14]);
}

TEST(MessageFile, PromptClearedByZeroKeepsThePanelCursor) {
  HeadlessConsole c("", true, fixture());
  gr_open_window(AREA_PANEL, WIN_TEXT, 11, 10);
  gr_set_cursor(5, 9);
  // Both calls select the prompt area for a while; the cursor set in the panel must survive each
  // of them.
  gr_show_prompt(11);
  gr_show_prompt(0);
  EXPECT_EQ(0, rtext[AREA_PROMPT][0]);
  EXPECT_EQ(AREA_PANEL, console.current->area);
  EXPECT_EQ(5, console.col);
  EXPECT_EQ(9, console.row);
}

// A message whose width differs from its area's is fatal, named by number.
TEST(MessageFile, WrongWidthIsFatalWithTheMessageNumber) {
  struct Case { int message; bool form; const char* text; const char* module; };
  // Messages 13 and 20 are 79 and 14 wide on the 80-cell prompt line. Number 99 has no index
  // entry: in the layout hlp_layout gives the fixture, byte 2 + 7 * 99 = 695 is a blank in the
  // text of message 22, which reads as width 32. Message 11 is too wide for the panel, and there
  // the form code reports it.
  const Case cases[] = {
      {13, false, " Bad message: 13\n", "grcons"},
      {20, false, " Bad message: 20\n", "grcons"},
      {99, false, " Bad message: 99\n", "grcons"},
      {11, true, " Bad message: 11\n", "grfield"},
  };
  for (const Case& k : cases) {
    // A new console for each case, because the one before was ended by its fatal message.
    HeadlessConsole c("x", true, fixture());
    FieldRecord fields[1];
    try {
      if (k.form) {
        gr_open_window(AREA_PANEL, WIN_TEXT, 11, 10);
        fld_layout(k.message, fields, 1);
      } else {
        gr_show_prompt(k.message);
      }
      ADD_FAILURE() << k.message << " was shown";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(EXIT_FATAL, e.status);
    }
    std::string log = c.log_text();
    // Position 0 means that the log starts with this message and nothing was reported before it.
    EXPECT_EQ(0u, log.find(k.text)) << log;
    EXPECT_NE(std::string::npos, log.find(std::string("file/function: ") + k.module + ",")) << log;
  }
}

// The built GLARION.HLP beside the executable: the form pages and prompts
// the display loops use, with their widths and field layout.
TEST(MessageFile, ShippedPagesHoldTheFormFields) {
  HeadlessConsole c("");
  for (int n : {11, 12, 13, 14, 16, 17, 18}) {
    EXPECT_EQ(80, gr_message_entry(n).width) << n;
    gr_show_prompt(n);
    // The area is zeroed before a message is loaded, so a nonzero cell must come from the file.
    EXPECT_NE(0, rtext[AREA_PROMPT][1]) << "prompt " << n << " has text";
  }
  gr_open_window(AREA_PANEL, WIN_TEXT, 11, 10);
  FieldRecord f[9];
  fld_layout(HLP_FORM_3D, f, 9);
  // The first three fields take typed numbers and need room for them; the other six are buttons of
  // three cells.
  for (int i = 0; i < 3; ++i) EXPECT_GE(f[i].width, 7) << "view point field " << i;
  for (int i = 3; i < 9; ++i) EXPECT_EQ(3, f[i].width) << "button " << i;
  for (int i = 1; i < 9; ++i) EXPECT_GT(f[i].row, f[i - 1].row) << "one field a row, in order";
  fld_layout(HLP_FORM_2D, f, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(3, f[i].width) << "button " << i;
}

}  // namespace
}  // namespace viewer
