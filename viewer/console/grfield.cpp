/*
 * Runs entry forms of integer fields and buttons in the selected console area and turns keystrokes
 * into result codes that pick the next field. fld_layout finds the fields of a loaded page;
 * fld_bind_int or fld_init_button must follow, since layout leaves the text pointer null. One
 * 256-entry table gives a key either a character class or an action, and the line editor and the
 * buttons share it. An integer edit works directly in the screen cells and stores the typed number
 * only once it is accepted. fld_next then converts the result code to a field index.
 */
#include "viewer/console/grfield.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "viewer/console/grcons.h"
#include "viewer/console/hlp.h"
#include "viewer/console/kbd.h"
#include "viewer/console/vga.h"
#include "viewer/core/lineinput.h"
#include "viewer/core/misc.h"

namespace viewer {

namespace {

// Actions of the form key table.
enum Action {
  // Numbering starts at 10 to keep actions apart from the character classes 1-5 that share the
  // table; values must fit in a byte.
  ACT_ACCEPT = 10, ACT_ACCEPT_BACK, ACT_UP, ACT_DOWN, ACT_RIGHT, ACT_LEFT, ACT_PGUP, ACT_PGDN,
  ACT_HOME, ACT_END, ACT_BACKSPACE, ACT_DEL, ACT_INS, ACT_WORD_RIGHT, ACT_WORD_LEFT,
  ACT_CLEAR_END, ACT_ALT_U, ACT_ALT_V, ACT_ESCAPE, ACT_STEP_DOWN, ACT_STEP_UP,
  ACT_NONE = 99
};

constexpr bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_alnum(int c) { return is_letter(c) || (c >= '0' && c <= '9'); }

// The order of the tests matters: E, P and V are letters too and would fall into class 4 if
// is_letter came first. Classes are cumulative for the caller's limit: 1 admits digits and minus,
// 2 adds '.', 'E' and 'e', and 5 admits the whole printable range.
constexpr std::uint8_t character_class(int c) {
  if ((c >= '0' && c <= '9') || c == '-') return 1;
  if (c == '.' || c == 'E' || c == 'e') return 2;
  if (std::string_view(" ()*+/^PVpv").find(static_cast<char>(c)) != std::string_view::npos) return 3;
  return is_letter(c) ? 4 : 5;
}

constexpr std::array<std::uint8_t, 256> make_key_table() {
  std::array<std::uint8_t, 256> t{};
  for (auto& a : t) a = ACT_NONE;
  for (int c = 32; c <= 126; ++c) t[c] = character_class(c);
  struct Binding { int key; Action action; };
  const Binding bindings[] = {
      {KEY_ENTER, ACT_ACCEPT}, {KEY_TAB, ACT_ACCEPT}, {KEY_F11, ACT_ACCEPT},
      {KEY_CTRL_ENTER, ACT_ACCEPT_BACK}, {KEY_SHIFT_TAB, ACT_ACCEPT_BACK},
      {KEY_UP, ACT_UP}, {KEY_SHIFT_F11, ACT_UP}, {KEY_DOWN, ACT_DOWN}, {KEY_CTRL_F11, ACT_DOWN},
      {KEY_RIGHT, ACT_RIGHT}, {KEY_SHIFT_F12, ACT_RIGHT}, {KEY_LEFT, ACT_LEFT},
      {KEY_CTRL_F12, ACT_LEFT}, {KEY_PGUP, ACT_PGUP}, {KEY_PGDN, ACT_PGDN}, {KEY_HOME, ACT_HOME},
      {KEY_END, ACT_END}, {KEY_BACKSPACE, ACT_BACKSPACE}, {KEY_DEL, ACT_DEL}, {KEY_INS, ACT_INS},
      {KEY_CTRL_RIGHT, ACT_WORD_RIGHT}, {KEY_CTRL_LEFT, ACT_WORD_LEFT},
      {KEY_CTRL_END, ACT_CLEAR_END}, {KEY_ALT_U, ACT_ALT_U}, {KEY_ALT_V, ACT_ALT_V},
      {KEY_ESC, ACT_ESCAPE}, {KEY_F12, ACT_ESCAPE}, {KEY_ALT_MINUS, ACT_STEP_DOWN},
      {KEY_ALT_EQUALS, ACT_STEP_UP},
  };
  // Written after the classes so that a binding wins over a class stored for the same code. Key
  // codes index the table directly and must stay below 256.
  for (const Binding& b : bindings) t[b.key] = b.action;
  return t;
}

int field_length(const FieldRecord& f) {
  // The bound is needed because a full field has no terminator; an open-ended strlen would run
  // into the cells after it.
  return static_cast<int>(strnlen(reinterpret_cast<const char*>(f.text), f.width));
}

std::string field_string(const FieldRecord& f) {
  return std::string(reinterpret_cast<const char*>(f.text), field_length(f));
}

// The pointer refers to the text layer of the area selected now, so that area must be selected
// again whenever the field is edited. The cursor is left on the first cell, where the callers
// start drawing.
void to_first_cell(FieldRecord& f) {
  gr_set_cursor(f.col, f.row);
  f.text = console.text + f.row * console.width + f.col;
}

// The line editor's state; the text lives in the field's cells and never
// reaches past them (a full field has no terminator inside it).
struct Editor {
  FieldRecord& f;
  // Characters in use, 0 to f.width, terminator not counted.
  int len;
  // Cursor offset from the first cell. It can reach f.width after a key; fld_edit_text pulls it
  // back before the next cell access.
  int pos = 0;
  bool insert = false;

  void type_insert(int key) {
    // A full field gives up its last character to make room: "1234567" with 9 inserted at 0
    // becomes "9123456".
    if (len == f.width) f.text[--len] = 0;
    // Runs from the right so that no cell is overwritten before it is copied. Starting at len + 1
    // moves the terminator too, unless the field has just become full.
    for (int i = std::min(len + 1, f.width - 1); i > pos; --i) f.text[i] = f.text[i - 1];
    f.text[pos] = static_cast<std::uint8_t>(key);
    ++len;
    gr_draw_cells(len - pos, STYLE_ACTIVE);
    ++pos;
  }
  void type_overwrite(int key) {
    if (pos == len) {
      ++len;
      // Appending needs a new terminator, except in the last cell, where the field's width marks
      // the end.
      if (pos + 1 < f.width) f.text[pos + 1] = 0;
    }
    f.text[pos] = static_cast<std::uint8_t>(key);
    vga_cell_background(COLOUR_WHITE);
    vga_draw_glyph(key, COLOUR_BLACK);
    ++pos;
  }
  void delete_at_cursor() {
    // The cell beyond the field counts as 0, so deleting from a full field restores a terminator
    // without reading outside it.
    for (int i = pos; i < len; ++i) f.text[i] = i + 1 < f.width ? f.text[i + 1] : 0;
    // Drawn with the old length so that the vacated last cell is repainted; at the end of the text
    // this covers zero cells.
    gr_draw_cells(len - pos, STYLE_ACTIVE);
    if (pos < len) --len;
  }
  void clear_to_end() {
    for (int i = pos; i < len; ++i) f.text[i] = 0;
    gr_draw_cells(len - pos, STYLE_ACTIVE);
    len = pos;
  }
  void word_right() {
    while (pos < len && is_alnum(f.text[pos])) ++pos;
    while (pos < len && !is_alnum(f.text[pos])) ++pos;
  }
  void word_left() {
    while (pos > 0 && !is_alnum(f.text[pos - 1])) --pos;
    while (pos > 0 && is_alnum(f.text[pos - 1])) --pos;
  }

  // Acts on one key that is not typed; returns a result code or 0.
  int act(int action) {
    switch (action) {
      case ACT_RIGHT: if (pos < len) ++pos; return 0;
      case ACT_LEFT: if (pos > 0) --pos; return 0;
      case ACT_HOME: pos = 0; return 0;
      case ACT_END: pos = len; return 0;
      case ACT_BACKSPACE:
        if (pos == 0) return 0;
        --pos;
        // delete_at_cursor draws from the console cursor, which would otherwise lag one cell
        // behind pos until the next key.
        --console.col;
        delete_at_cursor();
        return 0;
      case ACT_DEL: delete_at_cursor(); return 0;
      case ACT_INS: insert = !insert; return 0;
      case ACT_WORD_RIGHT: word_right(); return 0;
      case ACT_WORD_LEFT: word_left(); return 0;
      case ACT_CLEAR_END: clear_to_end(); return 0;
      case ACT_ACCEPT: return FLD_ACCEPT;
      case ACT_ACCEPT_BACK: return FLD_ACCEPT_PREVIOUS;
      case ACT_UP: return FLD_PREVIOUS;
      case ACT_DOWN: return FLD_NEXT;
      case ACT_PGUP: return FLD_FIRST;
      case ACT_PGDN: return FLD_LAST;
      case ACT_ESCAPE: return FLD_ESCAPE;
      // Reached by characters above the limit, by unbound keys and by the Alt bindings, which have
      // no effect in a line.
      default: gr_beep(); return 0;
    }
  }
};

// Result of a button key, or 0 (beep) for a key the button ignores.
int button_result(int action, bool quit) {
  switch (action) {
    case ACT_ACCEPT: return quit ? FLD_END : FLD_ACCEPT;
    case ACT_ACCEPT_BACK: return quit ? FLD_END : FLD_ACCEPT_PREVIOUS;
    case ACT_UP: case ACT_LEFT: return FLD_PREVIOUS;
    case ACT_DOWN: case ACT_RIGHT: return FLD_NEXT;
    case ACT_PGUP: return FLD_FIRST;
    case ACT_PGDN: return FLD_LAST;
    // On an ordinary button Escape moves to the last field of the form; on a quit button it ends
    // the form.
    case ACT_ESCAPE: return quit ? FLD_END : FLD_LAST;
    default: return 0;
  }
}

int run_button(FieldRecord& f, bool quit) {
  if (fld_prompt != 0) gr_show_prompt(fld_prompt);
  gr_set_cursor(f.col, f.row);
  gr_draw_cells(3, STYLE_ACTIVE);
  // Waits with the cursor on the middle cell; the matching decrement below puts it back so that
  // the idle redraw starts at the first cell.
  ++console.col;
  int result = 0;
  while (result == 0) {
    result = button_result(form_key_table[gr_wait_key(0)], quit);
    if (result == 0) gr_beep();
  }
  --console.col;
  gr_draw_cells(3, STYLE_IDLE);
  return result;
}

// Checks a typed value; on a rejection shows the field in style 3 and
// reports the error (the message window waits for a key). True if accepted.
bool accept_value(FieldRecord& f, std::int16_t min, std::int16_t max, std::int16_t nolimit,
                  std::int16_t& v) {
  std::string text = field_string(f);
  if (parse_int16(text, v) != 0) {
    gr_draw_cells(f.width, STYLE_REJECTED);
    std::string message = "Not a valid integer: \"" + text + "\"";
    error_msg(MSG_ERROR, "grfield", __LINE__, message, "");
    return false;
  }
  // A bound equal to nolimit is switched off. With nolimit -999, the bounds -10000 and 10000 both
  // apply.
  if (min != nolimit && v < min) {
    gr_draw_cells(f.width, STYLE_REJECTED);
    error_msg(MSG_ERROR, "grfield", __LINE__, "Value too small; < ", int_text(min), "");
    return false;
  }
  if (max != nolimit && v > max) {
    gr_draw_cells(f.width, STYLE_REJECTED);
    error_msg(MSG_ERROR, "grfield", __LINE__, "Value too large; > ", int_text(max), "");
    return false;
  }
  return true;
}

}  // namespace

int fld_prompt = 0;
extern const std::array<std::uint8_t, 256> form_key_table = make_key_table();


void fld_layout(int message, FieldRecord* fields, int count) {
  MessageEntry entry = gr_message_entry(message);
  // Columns and rows are computed from a linear cell index, which holds only if the page is as
  // wide as the area.
  if (entry.width != console.width)
    error_msg(MSG_FATAL, "grfield", __LINE__, "Bad message: ", int_text(message), "");
  gr_load_page(entry, 0);
  const int cells = console.width * console.rows;
  int found = 0;
  for (int i = 0; i < cells; ++i) {
    if (console.attr[i] != COLOUR_FIELD_MARK) continue;
    int start = i;
    while (i + 1 < cells && console.attr[i + 1] == COLOUR_FIELD_MARK) ++i;
    // Surplus fields are counted but not stored, so the array is never overrun and the mismatch is
    // still reported below. In a 14-wide page a run starting at cell 29 gives column 1, row 2.
    // Runs are not split at row ends, so marked cells touching across a row edge form one field.
    if (found < count) {
      fields[found] = FieldRecord{};
      fields[found].col = start % console.width;
      fields[found].row = start / console.width;
      fields[found].width = i - start + 1;
    }
    ++found;
  }
  if (found != count)
    error_msg(MSG_FATAL, "grfield", __LINE__, "Field count, screen ", int_text(message), "");
}

// Keeps the pointer, so the variable must outlive the field's use. With show at 0 or less the
// field starts blank and the variable is not read.
void fld_bind_int(FieldRecord& f, std::int16_t* var, int show) {
  to_first_cell(f);
  std::memset(f.text, 0, f.width);
  f.value = var;
  if (show > 0) {
    // Room for the longest 16-bit value, "-32768", and its terminator.
    char digits[8];
    int n = std::snprintf(digits, sizeof digits, "%d", *var);
    std::memcpy(f.text, digits, std::min(n, f.width));
  }
  gr_draw_cells(f.width, STYLE_IDLE);
}

void fld_init_button(FieldRecord& f) {
  to_first_cell(f);
  f.text[0] = ' ';
  f.text[1] = 8;  // the small square of a button
  f.text[2] = ' ';
  gr_draw_cells(3, STYLE_IDLE);
}

int fld_edit_text(FieldRecord& f, int limit) {
  Editor ed{f, field_length(f)};
  gr_set_cursor(f.col, f.row);
  gr_draw_cells(f.width, STYLE_ACTIVE);
  int result = 0;
  while (result == 0) {
    // Recomputed for each key, so editing steps need only keep pos right.
    console.col = f.col + ed.pos;
    int key = gr_wait_key(ed.insert ? 1 : 0);
    vga_draw_glyph(f.text[ed.pos], COLOUR_BLACK);
    int a = form_key_table[key];
    // Classes above the limit fall through to act, which beeps for them.
    if (a >= 1 && a <= 5 && a <= limit) {
      if (ed.insert)
        ed.type_insert(key);
      else
        ed.type_overwrite(key);
    } else {
      result = ed.act(a);
    }
    // In a full field the cursor rests on the last cell, so further typing replaces that
    // character.
    if (ed.pos >= f.width) ed.pos = f.width - 1;
  }
  // accept_value draws from the cursor and relies on it being back at the first cell.
  console.col = f.col;
  return result;
}

int fld_edit_int(FieldRecord& f, std::int16_t min, std::int16_t max, std::int16_t nolimit) {
  if (fld_prompt != 0) gr_show_prompt(fld_prompt);
  const std::int16_t old = *f.value;
  std::int16_t v = old;
  int r;
  for (;;) {
    // After a rejection the typed text stays for correction, but a new editor starts at the first
    // cell with insert off.
    r = fld_edit_text(f, 1);
    // Codes below FLD_ACCEPT leave without checking the text, so a half-typed number cannot trap
    // the user.
    if (r < FLD_ACCEPT) break;
    if (accept_value(f, min, max, nolimit, v)) break;
  }
  *f.value = r >= FLD_ACCEPT ? v : old;
  // Redraws from the variable, which drops the abandoned text or normalizes the accepted one: "-0"
  // becomes "0".
  fld_bind_int(f, f.value, 1);
  return r;
}

int fld_button(FieldRecord& f) { return run_button(f, false); }
int fld_quit_button(FieldRecord& f) { return run_button(f, true); }

// Returns -1 to leave the form. Unknown codes keep the current field. With 9 fields, FLD_NEXT at 8
// gives 9 and wraps to 0, and FLD_PREVIOUS at 0 gives -1 and wraps to 8.
int fld_next(int r, int current, int count) {
  if (r == 0) return current;
  if (r == FLD_END) return -1;
  int next = current;
  if (r == FLD_FIRST) next = 0;
  else if (r == FLD_LAST || r == FLD_ESCAPE) next = count - 1;
  else if (r == FLD_PREVIOUS || r == FLD_ACCEPT_PREVIOUS) next = current - 1;
  else if (r == FLD_NEXT || r == FLD_ACCEPT) next = current + 1;
  if (next < 0) next = count - 1;
  if (next >= count) next = 0;
  return next;
}

}  // namespace viewer
