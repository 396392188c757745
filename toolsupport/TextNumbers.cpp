#include "toolsupport/TextNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace tools {
namespace {

constexpr std::size_t BUFFER_BYTES = TEXT_FIELD_LIMIT;

// The white space of the "C" locale, as fscanf skips it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The usual spelling of a field, [-]digits[.digits] and nothing more, with fewer than 2^24 in its
// digits and at most 10 after the point: the quotient of two floats that are both exact, which the
// one rounding of the division makes the nearest float, as from_chars gives it. False for any
// other field.
bool ParseShort(const char* p, const char* last, float& value) {
  static constexpr float POWERS[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const bool negative = p < last && *p == '-';
  p += negative;
  std::uint32_t digits = 0;
  int count = 0, decimals = -1;
  for (; p < last; ++p) {
    if (*p == '.' && decimals < 0 && count > 0) {
      decimals = 0;
      continue;
    }
    const unsigned d = static_cast<unsigned char>(*p) - '0';
    if (d > 9 || ++count > 9) return false;
    digits = digits * 10 + d;
    if (decimals >= 0) ++decimals;
  }
  if (count == 0 || digits >= (1u << 24) || decimals > 10) return false;
  const float quotient = static_cast<float>(digits) / POWERS[decimals < 0 ? 0 : decimals];
  value = negative ? -quotient : quotient;
  return true;
}

// Parses from the start of the field [first, last), as strtof would, so that "0.5-0.3" gives two
// numbers: the end of the number read, or nullptr when the field does not begin with one.
const char* ParseField(const char* first, const char* last, float& value) {
  const char* digits = first;
  if (digits < last && *digits == '+') ++digits;
  if (digits < last && *digits == '-' && first != digits) return nullptr;
  if (ParseShort(digits, last, value)) return last;
  auto [ptr, error] = std::from_chars(digits, last, value);
  if (error == std::errc::invalid_argument) return nullptr;
  if (error == std::errc::result_out_of_range) {
    // from_chars refuses values beyond float's range; strtof gives infinity or a tiny value.
    std::string field(digits, ptr);
    value = std::strtof(field.c_str(), nullptr);
  }
  return ptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Counts the digits at the front of `text` and removes them.
std::size_t TakeDigits(std::string_view& text) {
  std::size_t count = 0;
  while (count < text.size() && IsDigit(text[count])) ++count;
  text.remove_prefix(count);
  return count;
}

template <class T>
bool DecimalValueOf(std::string_view token, T& value) {
  const std::size_t first = token.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  token = token.substr(first, token.find_last_not_of(" \t") + 1 - first);
  if (!IsDecimalToken(token)) return false;
  const std::string text(token);
  T parsed;
  if constexpr (std::is_same_v<T, float>)
    parsed = std::strtof(text.c_str(), nullptr);
  else
    parsed = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

}  // namespace

bool IsDecimalToken(std::string_view token) {
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) token.remove_prefix(1);
  std::size_t digits = TakeDigits(token);
  if (!token.empty() && token.front() == '.') {
    token.remove_prefix(1);
    digits += TakeDigits(token);
  }
  if (digits == 0) return false;
  if (!token.empty() && (token.front() == 'e' || token.front() == 'E')) {
    token.remove_prefix(1);
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) token.remove_prefix(1);
    if (TakeDigits(token) == 0) return false;
  }
  return token.empty();
}

bool DecimalValue(std::string_view token, double& value) { return DecimalValueOf(token, value); }
bool DecimalValue(std::string_view token, float& value) { return DecimalValueOf(token, value); }

TextNumbers::TextNumbers(FILE* stream) : stream_(stream), buffer_(BUFFER_BYTES) {}

bool TextNumbers::Fill() {
  if (at_eof_) return false;
  std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, stream_);
  end_ += got;
  if (got == 0) at_eof_ = true;
  return got > 0;
}

void TextNumbers::SkipLine() {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const void* newline = std::memchr(start, '\n', end_ - begin_);
    if (newline) {
      begin_ = static_cast<const char*>(newline) - buffer_.data() + 1;
      return;
    }
    begin_ = end_;
    if (!Fill()) return;
  }
}

TextNumbers::Result TextNumbers::Next(float& value) {
  for (;;) {
    while (begin_ < end_ && IsSpace(buffer_[begin_])) ++begin_;
    if (begin_ < end_) break;
    if (!Fill()) return Result::End;
  }
  // Make sure the whole field is in the buffer (which holds up to 64 KiB of one field).
  std::size_t field_end = begin_;
  for (;;) {
    while (field_end < end_ && !IsSpace(buffer_[field_end])) ++field_end;
    if (field_end < end_ || at_eof_ || (begin_ == 0 && end_ == buffer_.size())) break;
    std::size_t offset = field_end - begin_;
    Fill();
    field_end = begin_ + offset;
  }
  // A field that fills the whole buffer without ending is refused rather than read in two parts.
  if (field_end == end_ && !at_eof_) return Result::NotANumber;
  const char* end = ParseField(buffer_.data() + begin_, buffer_.data() + field_end, value);
  if (!end) return Result::NotANumber;
  begin_ = end - buffer_.data();
  return Result::Number;
}

TextNumbers::Result TextNumbers::ParseAll(const char* first, const char* last, std::vector<float>& values,
                                          const char** stop) {
  const char* p = first;
  const auto not_a_number = [&] {
    if (stop) *stop = p;
    return Result::NotANumber;
  };
  for (;;) {
    while (p < last && IsSpace(*p)) ++p;
    if (p == last) return Result::Number;
    const char* field_end = p;
    while (field_end < last && !IsSpace(*field_end)) ++field_end;
    if (static_cast<std::size_t>(field_end - p) >= TEXT_FIELD_LIMIT) return not_a_number();
    // Every number of the field: after a partial read the rest of the field is the next one.
    while (p < field_end) {
      float value;
      const char* end = ParseField(p, field_end, value);
      if (!end) return not_a_number();
      values.push_back(value);
      p = end;
    }
  }
}

}  // namespace tools
