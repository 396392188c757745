// The emittance and temperature files: lines "first last value" that give a value to the
// surfaces first..last, ending at a line whose first or last number is below 1 or at the end.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// Longest line taken from such a file; the rest of a longer line is ignored.
constexpr std::size_t RANGE_LINE_CHARS = 255;

// Sets values[first..last] for every line in file order (later lines override earlier ones). A
// number above n is taken as n; first and last are swapped when last < first. A line that does
// not begin with two integers and a finite number (a blank line included) is an ERROR naming
// the file and line, and is skipped. `kind` names the file ("emittance file") and `module` the
// caller in messages.
void ReadRangeFile(const std::string& path, std::string_view kind, int n, float* values, std::string_view module);

}  // namespace tolvane
