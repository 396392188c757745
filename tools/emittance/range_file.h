// The emittance and temperature files: lines "first last value" that give a value to the
// surfaces first..last, ending at a line whose first or last number is below 1 or at the end.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// Longest line taken from such a file; the rest of a longer line is ignored.
constexpr std::size_t RANGE_LINE_CHARS = 255;

// Longest line read at all: a file whose line goes on beyond it is not a text file.
constexpr std::size_t RANGE_LINE_LIMIT = 65535;

// A rule that a file's values must keep beyond being finite numbers: returns the reason a value
// (written as `token`) is refused, or an empty text when it is accepted.
using ValueRule = std::string (*)(float value, std::string_view token);

// A hexadecimal number ("0x10", "-0X1p3"): strtof reads it, but a value of these files is a
// decimal number.
bool IsHexadecimal(std::string_view token);

// Sets values[first..last] for every line in file order (later lines override earlier ones); a
// byte-order mark at the start of the file is passed over. A
// number above n is taken as n; first and last are swapped when last < first. Each number is a
// whole token, written in decimal: text after the third one, separated by blanks, is a comment. A line that does not
// hold two surface numbers (within the int range) and a finite number, that holds a control
// character, or whose value `rule` refuses (lines that end the list are not checked by it), is
// an ERROR naming the file and line, and is skipped. A NUL byte or a line longer than
// RANGE_LINE_LIMIT ends the reading with an ERROR: the file is not text. `kind` names the file
// ("emittance file") and `module` the caller in messages.
void ReadRangeFile(const std::string& path, std::string_view kind, int n, float* values, std::string_view module,
                   ValueRule rule = nullptr);

}  // namespace tolvane
