// The console's built-in 8 x 16 font. Row bytes run from the top pixel row
// down; bit 7 is the leftmost pixel and a set bit is a foreground pixel.
#pragma once

#include <cstdint>

namespace viewer {

inline constexpr int FONT_GLYPHS = 127;  // codes 0-126
inline constexpr int GLYPH_ROWS = 16;

extern const std::uint8_t font_glyphs[FONT_GLYPHS][GLYPH_ROWS];

// The 16 rows of a glyph; codes outside 0-126 show the blank glyph 0.
const std::uint8_t* glyph_rows(int code);

}  // namespace viewer
