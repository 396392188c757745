/*
 * Drives the form fields with scripted keys on a headless console and checks what they return,
 * store, draw, log and beep. The Form fixture opens a panel, lays out a three-field page and
 * prepares its fields, so a test can call a field operation at once. Most behaviour is held in
 * tables of scripts, with a fresh Form built per row so that no text or unread key carries over.
 * The prompt number and the error count are globals shared between tests, so they are reset or
 * compared as differences.
 */
#include "viewer/console/grfield.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/console/console_testing.h"
#include "viewer/console/grcons.h"
#include "viewer/console/hlp.h"
#include "viewer/console/kbd.h"
#include "viewer/console/vga.h"
#include "viewer/core/misc.h"

namespace viewer {
namespace {

using testing::HeadlessConsole;

// Form 6: an integer field of 7 cells, a button and a quit button; form 7:
// eight buttons; prompt 11.
std::string form_fixture() {
  std::string s =
      "message 6 width 14\ntext\n"
      "| X #######    |\n"
      "|              |\n"
      "| ### button   |\n"
      "| ### quit     |\n"
      "end\n"
      "message 7 width 14\ntext\n";
  // Eight rows with one button each, one short of the nine that the field-count test asks for.
  for (int i = 0; i < 8; ++i) s += "| ###          |\n";
  // The 14 characters of text and 66 blanks fill the declared width of 80.
  s += "end\nmessage 11 width 80\ntext\n|" + std::string(" Type a number") + std::string(66, ' ') +
       "|\nend\n";
  return s;
}

// A panel window with form 6 laid out; the integer field holds `start`.
struct Form {
  // Declared first so that it exists before the constructor body opens the window, and is
  // destroyed last. The fields hold pointers into the console's text and to value, so a Form must
  // stay where it was built.
  HeadlessConsole console;
  FieldRecord f[3];
  std::int16_t value;
  int beeps;
  Form(const std::string& keys, std::int16_t start) : console(keys, true, form_fixture()), value(start) {
    gr_open_window(AREA_PANEL, WIN_TEXT, 11, 10);
    fld_layout(6, f, 3);
    fld_bind_int(f[0], &value, 1);
    fld_init_button(f[1]);
    fld_init_button(f[2]);
    // Taken after the setup, so beeped() counts just the beeps of the operation under test.
    beeps = gr_beep_count();
  }
  std::string text(int i = 0) const {
    // Bounded by the width because a full field has no terminator.
    return std::string(reinterpret_cast<const char*>(f[i].text), strnlen(reinterpret_cast<const char*>(f[i].text), f[i].width));
  }
  int beeped() const { return gr_beep_count() - beeps; }
  // The message lines of the log, without their origin lines.
  std::vector<std::string> messages() const {
    std::vector<std::string> lines;
    std::istringstream log(console.log_text());
    for (std::string line; std::getline(log, line);)
      if (line.find("file/function") == std::string::npos) lines.push_back(line);
    return lines;
  }
  std::uint8_t attr(int field, int cell = 0) const {
    // The attributes lie in the same buffer as the text, 14 * 29 + 2 = 408 entries further on. The
    // first cell of the integer field, at row 0 and column 3, is entry 411.
    return rtext[AREA_PANEL][14 * 29 + 2 + f[field].row * 14 + f[field].col + cell];
  }
};

TEST(Forms, LayoutFindsTheFieldsAndBindingShowsThem) {
  Form form("", -4);
  EXPECT_EQ(3, form.f[0].col);
  EXPECT_EQ(0, form.f[0].row);
  EXPECT_EQ(7, form.f[0].width);
  EXPECT_EQ(1, form.f[1].col);
  EXPECT_EQ(2, form.f[1].row);
  EXPECT_EQ(3, form.f[2].width);
  EXPECT_EQ("-4", form.text());
  // "-4" takes two cells; the third shows that binding cleared the rest of the field.
  EXPECT_EQ(0, form.f[0].text[2]);
  EXPECT_EQ(&form.value, form.f[0].value);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(8, form.attr(0, i)) << "style 1: black on colour 8";
  EXPECT_EQ(0, std::memcmp(form.f[1].text, " \x08 ", 3));
  EXPECT_EQ(8, form.attr(1, 1));
}

TEST(Forms, IntegerFieldScripts) {
  struct Case {
    const char* keys;
    std::int16_t start;
    int result;
    std::int16_t value;
    int beeps;
    std::vector<std::string> messages;
  };
  // Typing starts at the first cell in overwrite mode, so "1 2" over 5 gives 12. The x after a
  // rejected Enter dismisses the message window. In the 10001 row the text survives the rejection
  // with the cursor back at the start, hence End, Backspace, 0 to reach 10000. 40000 does not fit
  // in 16 bits, so it fails as an invalid integer before the range is checked. The row with the
  // Alt keys beeps six times: four keys without effect, then '.' and 'E', which are above limit 1.
  const Case cases[] = {
      {"1 2 Enter", 5, 6, 12, 0, {}},
      {"1 2 Up", 5, 3, 5, 0, {}},
      {"Del Enter x Esc", 5, 5, 5, 0, {" Not a valid integer: \"\""}},
      {"- Enter x Down", 5, 4, 5, 0, {" Not a valid integer: \"-\""}},
      {"5 - 3 Enter x Esc", 7, 5, 7, 0, {" Not a valid integer: \"5-3\""}},
      {"- - 1 Enter x PgUp", 5, 1, 5, 0, {" Not a valid integer: \"--1\""}},
      {"- 0 Enter", 5, 6, 0, 0, {}},
      {"1 0 0 0 1 Enter x End Backspace 0 Enter", 5, 6, 10000, 0, {" Value too large; > 10000"}},
      {"- 1 0 0 0 1 Enter x End Backspace 0 Enter", 5, 6, -10000, 0, {" Value too small; < -10000"}},
      {"4 0 0 0 0 Enter x PgDn", 5, 2, 5, 0, {" Not a valid integer: \"40000\""}},
      {"a Enter", 5, 6, 5, 1, {}},
      {"7 Shift-Tab", 5, 7, 7, 0, {}},
      {"9 Ctrl-Enter", 5, 7, 9, 0, {}},
      {"3 Tab", 5, 6, 3, 0, {}},
      {"3 F11", 5, 6, 3, 0, {}},
      {"3 F12", 5, 5, 5, 0, {}},
      {"Alt-U Alt-V Alt-minus Alt-= . E Enter", -12, 6, -12, 6, {}},
      {"Ins - Enter", 12, 6, -12, 0, {}},
  };
  for (const Case& c : cases) {
    Form form(c.keys, c.start);
    // The counter runs on across rows, so the check below uses the difference.
    const int errors = error_count;
    fld_prompt = 0;
    // Neither bound equals -999, so both are enforced.
    EXPECT_EQ(c.result, fld_edit_int(form.f[0], -10000, 10000, -999)) << c.keys;
    EXPECT_EQ(c.value, form.value) << c.keys;
    // Holds for cancelled edits too: the old value replaces whatever was typed.
    EXPECT_EQ(std::to_string(c.value), form.text()) << c.keys << ": the stored value is shown";
    EXPECT_EQ(8, form.attr(0)) << c.keys << ": style 1 afterwards";
    EXPECT_EQ(c.beeps, form.beeped()) << c.keys;
    EXPECT_EQ(c.messages, form.messages()) << c.keys;
    EXPECT_EQ(errors + static_cast<int>(c.messages.size()), error_count) << c.keys;
  }
}

TEST(Forms, LineEditorScripts) {
  struct Case {
    const char* start;
    const char* keys;
    int limit;
    const char* text;
    int result;
    int beeps;
  };
  // Word moves stop at the start of a word: in "ab cd" Ctrl-Right goes from 0 to 3, then to the
  // end at 5, and Ctrl-Left goes back to 3, then 0. With limit 4, "x ( ." replaces "12" and
  // extends it by one character, while limit 1 refuses the same three keys with a beep each.
  const Case cases[] = {
      {"1234567", "Ins 9 Enter", 1, "9123456", 6, 0},     // insert into a full field drops the last
      {"12", "Backspace Enter", 1, "12", 6, 0},           // nothing before the first cell
      {"12", "End Del Enter", 1, "12", 6, 0},             // nothing at the end
      {"12345", "Right Right Ctrl-End End 9 Enter", 1, "129", 6, 0},
      {"1234567", "End 8 Enter", 1, "1234568", 6, 0},     // the cursor never passes the last cell
      {"1234567", "Right Right Right Right Right Right Right Right 8 Enter", 1, "1234568", 6, 0},
      {"12", "Right Ins 9 Enter", 1, "192", 6, 0},
      {"123", "Right Right Backspace Enter", 1, "13", 6, 0},
      {"123", "Right Del Enter", 1, "13", 6, 0},
      {"123", "End Home 9 Enter", 1, "923", 6, 0},
      {"123", "End Left 9 Enter", 1, "129", 6, 0},
      {"123", "Ins Ins 9 Enter", 1, "923", 6, 0},
      {"ab cd", "Ctrl-Right X Enter", 5, "ab Xd", 6, 0},
      {"ab cd", "End Ctrl-Left X Enter", 5, "ab Xd", 6, 0},
      {"ab cd", "Ctrl-Right Ctrl-Right Ctrl-Left Ctrl-Left X Enter", 5, "Xb cd", 6, 0},
      {"12", "x ( . Enter", 1, "12", 6, 3},               // classes 2-4 above the limit
      {"12", "x ( . Enter", 4, "x(.", 6, 0},
      {"12", "Home Ctrl-Enter", 1, "12", 7, 0},
      {"12", "Up", 1, "12", 3, 0},
      {"12", "Down", 1, "12", 4, 0},
      {"12", "PgUp", 1, "12", 1, 0},
      {"12", "PgDn", 1, "12", 2, 0},
      {"12", "Esc", 1, "12", 5, 0},
      {"12", "Shift-F11", 1, "12", 3, 0},
      {"12", "Ctrl-F11", 1, "12", 4, 0},
      {"12", "Shift-F12 9 Enter", 1, "19", 6, 0},
      {"12", "End Ctrl-F12 9 Enter", 1, "19", 6, 0},
  };
  for (const Case& c : cases) {
    Form form(c.keys, 0);
    // Replaces the bound number with arbitrary text, since the line editor does not care whether
    // it is numeric. A start of seven characters fills the field and leaves no terminator.
    std::memset(form.f[0].text, 0, 7);
    std::memcpy(form.f[0].text, c.start, std::strlen(c.start));
    EXPECT_EQ(c.result, fld_edit_text(form.f[0], c.limit)) << c.start << " / " << c.keys;
    EXPECT_EQ(c.text, form.text()) << c.start << " / " << c.keys;
    EXPECT_EQ(c.beeps, form.beeped()) << c.start << " / " << c.keys;
    // The line editor itself does not return the field to the idle style; fld_edit_int does that
    // by binding it again.
    EXPECT_EQ(15, form.attr(0) & 15) << "the field stays in style 2";
    // The field starts at column 3 and is 7 wide, so column 10 is the first cell outside it.
    EXPECT_EQ(' ', rtext[AREA_PANEL][form.f[0].row * 14 + 10])
        << "the cell after the field is never written";
  }
}

TEST(Forms, ButtonScripts) {
  struct Case { const char* keys; int button, quit, beeps; };
  // The two buttons differ only for the accepting keys and Escape, where the quit button gives 8.
  // The last row has four ignored keys, so each button beeps four times before Enter ends it.
  const Case cases[] = {
      {"Enter", 6, 8, 0},      {"Tab", 6, 8, 0},        {"F11", 6, 8, 0},
      {"Ctrl-Enter", 7, 8, 0}, {"Shift-Tab", 7, 8, 0},  {"Up", 3, 3, 0},
      {"Left", 3, 3, 0},       {"Shift-F11", 3, 3, 0},  {"Ctrl-F12", 3, 3, 0},
      {"Down", 4, 4, 0},       {"Right", 4, 4, 0},      {"Ctrl-F11", 4, 4, 0},
      {"Shift-F12", 4, 4, 0},  {"PgUp", 1, 1, 0},       {"PgDn", 2, 2, 0},
      {"Esc", 2, 8, 0},        {"F12", 2, 8, 0},        {"Home x 5 Del Enter", 6, 8, 4},
  };
  for (const Case& c : cases) {
    // The script is given twice, one copy per button, and the beeps are therefore doubled below.
    Form form(std::string(c.keys) + " " + c.keys, 0);
    fld_prompt = 0;
    EXPECT_EQ(c.button, fld_button(form.f[1])) << c.keys;
    EXPECT_EQ(8, form.attr(1, 1)) << "style 1 again";
    EXPECT_EQ(c.quit, fld_quit_button(form.f[2])) << c.keys;
    EXPECT_EQ(2 * c.beeps, form.beeped()) << c.keys;
  }
}

TEST(Forms, PromptIsShownWhenTheFieldStarts) {
  // One Enter ends the button, the other accepts the unchanged 3.
  Form form("Enter Enter", 3);
  fld_prompt = 11;
  fld_button(form.f[1]);
  EXPECT_EQ(0, std::memcmp(rtext[AREA_PROMPT], " Type a number", 14));
  // Without this call the second comparison could pass on the text left by the button.
  gr_show_prompt(0);
  fld_edit_int(form.f[0], -10000, 10000, -999);
  EXPECT_EQ(0, std::memcmp(rtext[AREA_PROMPT], " Type a number", 14));
  // Global state; left at 11 it would reach later tests that do not set it.
  fld_prompt = 0;
}

TEST(Forms, NextFieldWrapsAround) {
  struct Case { int result, current, next; };
  // Indexes run from 0 to 8. Codes 9 and 10 are not results of a field and must leave the index
  // alone.
  const Case cases[] = {
      {0, 4, 4}, {8, 4, -1}, {1, 4, 0}, {2, 4, 8}, {5, 0, 8}, {3, 4, 3}, {7, 4, 3},
      {4, 4, 5}, {6, 4, 5}, {4, 8, 0}, {6, 8, 0}, {3, 0, 8}, {7, 0, 8}, {9, 4, 4}, {10, 2, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(c.next, fld_next(c.result, c.current, 9)) << c.result << " at " << c.current;
}

TEST(Forms, WrongFieldCountIsFatal) {
  HeadlessConsole c("x", true, form_fixture());
  gr_open_window(AREA_PANEL, WIN_TEXT, 11, 10);
  FieldRecord f[9];
  // A fatal error arrives here as a ProgramExit exception, so the test can inspect the status and
  // the log.
  try {
    fld_layout(7, f, 9);
    FAIL() << "eight fields passed for nine";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(EXIT_FATAL, e.status);
  }
  // Position 0 means that the log begins with this message.
  EXPECT_EQ(0u, c.log_text().find(" Field count, screen 7\n")) << c.log_text();
}

TEST(Forms, CtrlCInAFieldEndsTheProgramWithStatusZero) {
  // The 1 is typed first so that the exit comes in the middle of an edit, with changed text in the
  // field.
  Form form("1 Ctrl-C", 5);
  try {
    fld_edit_int(form.f[0], -10000, 10000, -999);
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(EXIT_NORMAL, e.status);
  }
  EXPECT_EQ(0, error_mode);
}

}  // namespace
}  // namespace viewer
