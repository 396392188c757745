#include "viewer/console/font.h"

namespace viewer {

// The table is generated at build time from the ASCII art of font.txt.
const std::uint8_t font_glyphs[FONT_GLYPHS][GLYPH_ROWS] = {
#include "font_table.inc"
};

const std::uint8_t* glyph_rows(int code) {
  if (code < 0 || code >= FONT_GLYPHS) code = 0;
  return font_glyphs[code];
}

}  // namespace viewer
