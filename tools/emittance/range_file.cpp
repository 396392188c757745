#include "tools/emittance/range_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/byte_order_mark.h"
#include "toolsupport/Message.h"
#include "toolsupport/Texts.h"

namespace tolvane {
namespace {

enum class LineStatus { LINE, END, NUL_BYTE, TOO_LONG };

// Reads one line (without its newline, and without a carriage return just before it) and keeps
// at most RANGE_LINE_CHARS characters of it. `control` receives the first control character of
// the line (a tab is a blank), or -1. Stops at once at a NUL byte and after RANGE_LINE_LIMIT
// characters without a line end, so that no byte stream keeps it reading for ever.
LineStatus ReadLine(FILE* file, std::string& line, int& control) {
  line.clear();
  control = -1;
  std::size_t length = 0;
  bool carriage_return = false;  // a CR that is not yet known to be the line end's
  int c;
  while ((c = std::getc(file)) != EOF && c != '\n') {
    if (c == '\0') return LineStatus::NUL_BYTE;
    if (++length > RANGE_LINE_LIMIT) return LineStatus::TOO_LONG;
    if (carriage_return && control < 0) control = '\r';
    carriage_return = c == '\r';
    if (carriage_return) continue;
    if ((c < 0x20 && c != '\t') || c == 0x7f) {
      if (control < 0) control = c;
    }
    if (line.size() < RANGE_LINE_CHARS) line.push_back(static_cast<char>(c));
  }
  return c != EOF || length > 0 ? LineStatus::LINE : LineStatus::END;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The token at p: up to the next blank or the end of the line.
std::string_view TokenAt(const char* p) {
  const char* end = p;
  while (*end != '\0' && !IsBlank(*end)) ++end;
  return {p, static_cast<std::size_t>(end - p)};
}

enum class Scan { OK, NOT_THREE_NUMBERS, NOT_A_SURFACE_NUMBER, SURFACE_OUT_OF_RANGE, NOT_A_NUMBER };

// A surface number that takes up its whole token, within the int range.
Scan ScanInt(const char*& p, int& value, std::string_view& token) {
  while (IsBlank(*p)) ++p;
  token = TokenAt(p);
  char* end;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  if (end == p) return Scan::NOT_THREE_NUMBERS;
  if (*end != '\0' && !IsBlank(*end)) return Scan::NOT_A_SURFACE_NUMBER;
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return Scan::SURFACE_OUT_OF_RANGE;
  value = static_cast<int>(v);
  p = end;
  return Scan::OK;
}

// "first last value" at the start of the line, each a whole token. A value that is not finite
// ("nan", "inf", or beyond the float range) counts as no value: it would turn every result it
// reaches into NaN.
Scan ScanEntry(const std::string& line, int& first, int& last, float& value, std::string_view& token) {
  const char* p = line.c_str();
  if (Scan s = ScanInt(p, first, token); s != Scan::OK) return s;
  if (Scan s = ScanInt(p, last, token); s != Scan::OK) return s;
  while (IsBlank(*p)) ++p;
  token = TokenAt(p);
  char* end;
  value = std::strtof(p, &end);
  if (end == p) return Scan::NOT_THREE_NUMBERS;
  if ((*end != '\0' && !IsBlank(*end)) || IsHexadecimal(token)) return Scan::NOT_A_NUMBER;
  return std::isfinite(value) ? Scan::OK : Scan::NOT_THREE_NUMBERS;
}

std::string Quoted(std::string_view token) {
  std::string quoted(1, '"');
  quoted.append(token);
  quoted.push_back('"');
  return quoted;
}

std::string Reason(Scan scan, std::string_view token) {
  switch (scan) {
    case Scan::NOT_A_SURFACE_NUMBER:
      return Quoted(token) + " is not a surface number";
    case Scan::SURFACE_OUT_OF_RANGE:
      return "surface number " + std::string(token) + " is out of range";
    case Scan::NOT_A_NUMBER:
      return Quoted(token) + " is not a number";
    default:
      return "not two surface numbers and a value";
  }
}

std::string ControlReason(int c) {
  char text[48];
  std::snprintf(text, sizeof text, "control character 0x%02X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

bool IsHexadecimal(std::string_view token) {
  while (!token.empty() && IsBlank(token.front())) token.remove_prefix(1);
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) token.remove_prefix(1);
  return token.size() > 1 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
}

void ReadRangeFile(const std::string& path, std::string_view kind, int n, float* values, std::string_view module,
                   ValueRule rule) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) tools::Fatal(module, __LINE__, {" Cannot open ", path, ": ", std::strerror(errno)});
  common::skip_byte_order_mark(file);
  const auto bad_line = [&](long number, std::string_view reason, std::string_view effect) {
    tools::Message(tools::MSG_ERROR, module, __LINE__,
                   {" In ", kind, " ", path, ", line ", tools::IntText(number), ": ", reason, "; ", effect});
  };
  std::string line;
  int control;
  for (long number = 1;; ++number) {
    const LineStatus status = ReadLine(file, line, control);
    if (status == LineStatus::END) break;
    if (status == LineStatus::NUL_BYTE) {
      bad_line(number, "NUL byte, not a text file", "rest of the file not read");
      break;
    }
    if (status == LineStatus::TOO_LONG) {
      bad_line(number, "longer than " + std::to_string(RANGE_LINE_LIMIT) + " characters, not a text file",
               "rest of the file not read");
      break;
    }
    if (control >= 0) {
      bad_line(number, ControlReason(control), "line skipped");
      continue;
    }
    int first, last;
    float value;
    std::string_view token;
    if (const Scan scan = ScanEntry(line, first, last, value, token); scan != Scan::OK) {
      bad_line(number, Reason(scan, token), "line skipped");
      continue;
    }
    if (first < 1 || last < 1) break;
    if (rule) {
      if (const std::string refused = rule(value, token); !refused.empty()) {
        bad_line(number, refused, "line skipped");
        continue;
      }
    }
    // A range that lies wholly beyond the model names no surface of it: the value still goes to
    // surface n, as a number above n is taken as n, but not without a word.
    if (std::min(first, last) > n) {
      const int low = std::min(first, last), high = std::max(first, last);
      const std::string range = low == high ? "surface " + std::to_string(low) + " is"
                                            : "surfaces " + std::to_string(low) + " to " + std::to_string(high) + " are";
      tools::Message(tools::MSG_WARNING, module, __LINE__,
                     {" In ", kind, " ", path, ", line ", tools::IntText(number), ": ", range, " beyond the ",
                      tools::CountText(n, "surface", "surfaces"), " of the VF file; taken as surface ",
                      tools::IntText(n)});
    }
    first = std::min(first, n);
    last = std::min(last, n);
    if (last < first) std::swap(first, last);
    std::fill(values + first, values + last + 1, value);
  }
  std::fclose(file);
}

}  // namespace tolvane
