#include "tools/emittance/range_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolsupport/Message.h"
#include "toolsupport/Texts.h"

namespace tolvane {
namespace {

// Reads one line (without its newline) of at most RANGE_LINE_CHARS characters and skips the
// rest of it; false at the end of the file.
bool ReadLine(FILE* file, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(file)) != EOF && c != '\n')
    if (line.size() < RANGE_LINE_CHARS) line.push_back(static_cast<char>(c));
  return c != EOF || !line.empty();
}

bool ScanInt(const char*& p, int& value) {
  char* end;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  if (end == p) return false;
  value = static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
  p = end;
  return true;
}

// "%d %d %f" of the start of the line. A value that is not finite ("nan", "inf", or beyond
// the float range) counts as no value: it would turn every result it reaches into NaN.
bool ScanEntry(const std::string& line, int& first, int& last, float& value) {
  const char* p = line.c_str();
  if (!ScanInt(p, first) || !ScanInt(p, last)) return false;
  char* end;
  value = std::strtof(p, &end);
  return end != p && std::isfinite(value);
}

}  // namespace

void ReadRangeFile(const std::string& path, std::string_view kind, int n, float* values, std::string_view module) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) tools::Fatal(module, __LINE__, {" Cannot open ", path, ": ", std::strerror(errno)});
  std::string line;
  for (long number = 1; ReadLine(file, line); ++number) {
    int first, last;
    float value;
    if (!ScanEntry(line, first, last, value)) {
      tools::Message(tools::MSG_ERROR, module, __LINE__,
                     {" In ", kind, " ", path, ", line ", tools::IntText(number),
                      ": not two surface numbers and a value; line skipped"});
      continue;
    }
    if (first < 1 || last < 1) break;
    first = std::min(first, n);
    last = std::min(last, n);
    if (last < first) std::swap(first, last);
    std::fill(values + first, values + last + 1, value);
  }
  std::fclose(file);
}

}  // namespace tolvane
