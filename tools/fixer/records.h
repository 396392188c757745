// Lines and records of the geometry file as the surface fixer reads and writes them: one record
// per line, the identifier letter in the first column, fields separated by blanks.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fixer/geometry.h"

namespace fendrel {

// Longest line accepted; a longer one is refused rather than split into pieces.
constexpr std::size_t MAX_LINE_CHARS = 65535;

// Longest line the tool writes to its work files: a line of MAX_LINE_CHARS re-spaced into a
// surface format (seven numbers of up to 11 digits, the blanks, a suffix) stays within it.
constexpr std::size_t MAX_WORK_LINE_CHARS = MAX_LINE_CHARS + 128;

// Reads a text file line by line. A line ends at LF; a CR before the LF is dropped; a last line
// without LF still counts. Lines are read whole, up to `max_chars` characters.
// The reader takes the stream in blocks: it must be the only reader of the stream.
class LineReader {
 public:
  explicit LineReader(FILE* stream, std::size_t max_chars = MAX_LINE_CHARS)
      : stream_(stream), max_chars_(max_chars), block_(1 << 16) {}
  enum Status { LINE, END, TOO_LONG };
  Status Next(std::string& line);
  int Number() const { return number_; }  // 1-based number of the line last read

 private:
  bool Refill();

  FILE* stream_;
  std::size_t max_chars_;
  std::vector<char> block_;
  std::size_t at_ = 0, end_ = 0;
  int number_ = 0;
};

// The upper-cased first character of a line (0 for an empty line).
char RecordLetter(std::string_view line);

// An M, N or S line: "%c%d%d%d%d%d%d%d%s%s".
struct SurfaceRecord {
  char letter = 'S';
  int nr = 0;
  int v[4] = {0, 0, 0, 0};  // a, b, c, d
  int base = 0;
  int cmb = 0;
  std::string emit;  // kept as the word it was written as
  std::string name;
};

// A V line: "%c%d%f%f%f".
struct VertexRecord {
  int nr = 0;
  Vec3 point;
};

// An O line: "%c%d%d%d%d%d".
struct ObstructionRecord {
  char letter = 'O';
  int nr = 0;
  int v[4] = {0, 0, 0, 0};
};

// Each scan succeeds only when every field is present and well formed; words are taken whole.
std::optional<SurfaceRecord> ScanSurface(const std::string& line);
std::optional<VertexRecord> ScanVertex(const std::string& line);
std::optional<ObstructionRecord> ScanObstruction(const std::string& line);

// The line formats of the rewritten file. The surface letter is written upper-cased; `suffix`
// ("-a", "-b", "-c" or empty) follows the name directly.
void WriteSurface(FILE* out, const SurfaceRecord& s, std::string_view suffix = {});
void WriteVertex(FILE* out, int nr, Vec3 point);
void WriteObstruction(FILE* out, const ObstructionRecord& o);
void WriteLine(FILE* out, std::string_view line);  // a line copied unchanged, LF-terminated

// "%d"-style whole text: optional leading white space and sign, then decimal digits up to the end,
// within -32768..32767.
std::optional<int> ParseShortInt(std::string_view text);

}  // namespace fendrel
