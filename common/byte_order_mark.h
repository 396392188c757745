// Text files saved by some editors begin with the UTF-8 byte-order mark, the bytes EF BB BF. The
// readers of text input skip it at the very start of a file, and only there: it is not a
// character of line 1, so lines, messages and results are those of the file without it. Shared by
// the tools and the viewer's key scripts.
#pragma once

#include <cstdio>
#include <string_view>

namespace common {

inline constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// `text` without a mark at its start; a mark elsewhere, or part of one, stays.
std::string_view without_byte_order_mark(std::string_view text);

// For a stream at the start of a file that can be positioned: reads past a mark at byte 0 and
// returns true. Otherwise the stream stays at byte 0 (or wherever it stood when it was not at the
// start or cannot be positioned) and the result is false.
bool skip_byte_order_mark(std::FILE* stream);

}  // namespace common
