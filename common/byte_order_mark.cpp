#include "common/byte_order_mark.h"

namespace common {

std::string_view without_byte_order_mark(std::string_view text) {
  if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) text.remove_prefix(BYTE_ORDER_MARK.size());
  return text;
}

bool skip_byte_order_mark(std::FILE* stream) {
  if (std::ftell(stream) != 0) return false;
  char start[BYTE_ORDER_MARK.size()];
  const std::size_t got = std::fread(start, 1, sizeof start, stream);
  if (std::string_view(start, got) == BYTE_ORDER_MARK) return true;
  // Back to byte 0; this also clears the end-of-file flag that a file shorter than a mark set.
  std::fseek(stream, 0, SEEK_SET);
  return false;
}

}  // namespace common
