// Build-time tool: turns the ASCII-art font source (font.txt) into the C++
// initialiser of the glyph table. Usage: font_gen font.txt font_table.inc
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both sizes must agree with FONT_GLYPHS and GLYPH_ROWS in font.h, whose array the generated text
// initialises.
constexpr int kGlyphs = 127;
constexpr int kRows = 16;

using Glyph = std::array<unsigned, kRows>;

struct Reader {
  std::string path;
  int line_no = 0;
  [[noreturn]] void fail(const std::string& what) const {
    std::cerr << path << ":" << line_no << ": " << what << "\n";
    std::exit(1);
  }
};

// The first character ends in bit 7, so "#......#" gives 0x81.
unsigned row_bits(const std::string& row, const Reader& r) {
  if (row.size() != 8) r.fail("a pixel row must have 8 characters");
  unsigned bits = 0;
  for (char c : row) {
    if (c != '#' && c != '.') r.fail("pixel rows use only '#' and '.'");
    bits = (bits << 1) | (c == '#' ? 1u : 0u);
  }
  return bits;
}

// Reads in two states: while row < kRows each line is a pixel row of the current glyph, and at row
// == kRows the next glyph's "code N" line is awaited. Codes missing from the source stay all zero,
// which is a blank glyph.
std::vector<Glyph> read_font(std::istream& in, Reader& r) {
  std::vector<Glyph> glyphs(kGlyphs, Glyph{});
  std::vector<bool> seen(kGlyphs, false);
  std::string line;
  int code = -1, row = kRows;
  while (std::getline(in, line)) {
    ++r.line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Tested before the comment check, because a pixel row may itself begin with '#'.
    if (row < kRows) {
      glyphs[code][row++] = row_bits(line, r);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;  // blank line or comment between glyphs
    std::istringstream words(line);
    std::string keyword;
    words >> keyword >> code;
    if (keyword != "code" || !words) r.fail("expected \"code N\"");
    if (code < 0 || code >= kGlyphs) r.fail("code out of 0-126");
    if (seen[code]) r.fail("glyph drawn twice");
    seen[code] = true;
    row = 0;
  }
  // The input ended inside a glyph.
  if (row < kRows) r.fail("glyph ends before its 16th row");
  return glyphs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: font_gen font.txt font_table.inc\n";
    return 1;
  }
  std::ifstream in(argv[1]);
  Reader r{argv[1]};
  if (!in) r.fail("cannot open");
  std::vector<Glyph> glyphs = read_font(in, r);
  // The table is written under a temporary name and renamed when complete, so a failed write does
  // not leave half a table under the final name.
  std::string tmp = std::string(argv[2]) + ".tmp";
  std::ofstream out(tmp);
  out << "// Generated from font.txt by font_gen.\n";
  for (int c = 0; c < kGlyphs; ++c) {
    out << "{";
    for (int i = 0; i < kRows; ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X%s", glyphs[c][i], i + 1 < kRows ? "," : "");
      out << hex;
    }
    out << "},  // " << c << "\n";
  }
  // Closing flushes the stream, so a late write error shows in the test below, before the rename.
  out.close();
  if (!out || std::rename(tmp.c_str(), argv[2]) != 0) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
