/*
 * Looks messages up by number in the open message file and shows them in the selected screen area.
 * An index entry gives the shape and place of a message; one page of its cells is then loaded into
 * the cells of console, adjusted and redrawn. The target area must be selected first, since its
 * width and rows decide how a message is cut into pages.
 */
#include "viewer/console/hlp.h"

#include <algorithm>
#include <cstring>

#include "viewer/console/grcons.h"
#include "viewer/console/grcons_internal.h"
#include "viewer/console/vga.h"
#include "viewer/core/misc.h"

namespace viewer {

namespace {

// Reads up to n bytes at offset into dst; what the file does not hold stays 0.
void read_at(long offset, std::uint8_t* dst, long n) {
  if (n <= 0 || std::fseek(files.messages, offset, SEEK_SET) != 0) return;
  std::size_t got = std::fread(dst, 1, n, files.messages);
  (void)got;
}

// "#" cells become field cells (a blank on colour 6); attribute 0 means the
// window's default colours.
void mark_cells(int n) {
  const std::uint8_t default_attr = 16 * console.def_fg + console.def_bg;
  for (int i = 0; i < n; ++i) {
    // Tested before the attribute, so a field cell keeps its mark even where the attribute block
    // gives it a colour.
    if (console.text[i] == '#') {
      console.text[i] = ' ';
      console.attr[i] = COLOUR_FIELD_MARK;
    } else if (console.attr[i] == 0) {
      console.attr[i] = default_attr;
    }
  }
}

}  // namespace

MessageEntry gr_message_entry(int n) {
  std::uint8_t raw[MESSAGE_ENTRY_SIZE] = {};
  read_at(2 + static_cast<long>(MESSAGE_ENTRY_SIZE) * n, raw, MESSAGE_ENTRY_SIZE);
  MessageEntry e;
  e.width = raw[0];
  e.lines = raw[1];
  e.kind = raw[2];
  e.offset = raw[3] | raw[4] << 8 | raw[5] << 16 | static_cast<std::uint32_t>(raw[6]) << 24;
  return e;
}

void gr_read_message(int n, MessageEntry& entry) {
  entry = gr_message_entry(n);
  // An entry past the end of the file comes back as zeros, so its width of 0 fails here as well.
  if (entry.width != console.width)
    error_msg(MSG_FATAL, "grcons", __LINE__, "Bad message: ", int_text(n), "");
  gr_load_page(entry, 0);
}

void gr_load_page(const MessageEntry& entry, int page) {
  const long area_cells = console.width * console.rows;
  std::memset(console.text, 0, area_cells);
  std::memset(console.attr, 0, area_cells);
  const long total = static_cast<long>(entry.lines) * entry.width;
  const long first = page * area_cells;
  // With 31 lines of 14 cells in 29 rows, page 1 starts at cell 406 and has 28 left; past the last
  // page the count is not positive and read_at reads nothing.
  const long count = std::min(total - first, area_cells);
  read_at(entry.offset + first, console.text, count);
  if (entry.kind == MESSAGE_KIND_ATTRIBUTES) read_at(entry.offset + total + first, console.attr, count);
  mark_cells(area_cells);
  gr_redraw_window();
}

void gr_show_prompt(int n) {
  gr_store_cursor();
  gr_select_area(AREA_PROMPT);
  if (n != 0) {
    MessageEntry entry;
    gr_read_message(n, entry);
  } else {
    gr_clear_window();
  }
  gr_select_area(console.current->area);
}

}  // namespace viewer
