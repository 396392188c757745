// The readable source of the message file and its translation into the
// binary layout of GLARION.HLP (used by the build-time tool hlpc and by
// tests that make small message files).
//
// Source syntax, one item a line ("#" starts a comment line outside a block):
//   message N width W          starts message N (1-65534), W cells a line (1-255)
//   colour C = FG on BG        names an attribute for the colour grid (0-15 each)
//   text                       the text block follows: every line is "|" W cells "|"
//   colours                    optional colour grid of the same shape: "." or a
//                              blank = window default, C = a named attribute
//   end                        ends the message
// Cells are printable ASCII (a "#" marks an input field cell) or one of the
// symbols listed in hlp_symbols below (UTF-8), each one cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

struct HlpSymbol {
  const char* utf8;
  std::uint8_t code;
};
// The symbol glyphs of the font and the characters that stand for them.
extern const HlpSymbol hlp_symbols[];
extern const int hlp_symbol_count;

struct HlpMessage {
  int number = 0;
  int width = 0;
  int lines = 0;
  bool has_colours = false;       // kind 2: an attribute block follows the text
  std::vector<std::uint8_t> text;  // width x lines
  std::vector<std::uint8_t> attr;  // width x lines when has_colours
};

// Parses the source; on an error returns false with "line L: what" in error.
bool hlp_parse(std::string_view source, std::vector<HlpMessage>& messages, std::string& error);
// The binary layout: count, index entries 0..N-1, then the blocks.
std::vector<std::uint8_t> hlp_layout(const std::vector<HlpMessage>& messages);
bool hlp_compile(std::string_view source, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace viewer
