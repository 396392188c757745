/*
 * Converts the parts of a VF file between bytes and values: the header line, the number texts of
 * the body, little-endian floats, file sizes and the names of body values in messages.
 * ParseVFHeader runs small scanners that each take their field off the front of one shared view,
 * so their order is the field order. AppendVFLine picks a number format by kind of line and
 * appends to the caller's string, with AppendFloatFixed falling back to AppendFixed outside its
 * integer range. No state is kept between calls.
 */
#include "toolsupport/VFFile.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace tools {
namespace {

constexpr std::size_t TITLE1_CHARS = 15;
constexpr std::size_t TITLE2_CHARS = 7;

void SkipSpace(std::string_view& text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
}

// One "%s" field, refused when longer than `limit` characters.
bool ScanWord(std::string_view& text, std::size_t limit, std::string& word) {
  SkipSpace(text);
  std::size_t length = 0;
  while (length < text.size() && !std::isspace(static_cast<unsigned char>(text[length]))) ++length;
  // The word is measured in full before the limit is applied, so a word that is too long fails the
  // scan instead of being split into two fields.
  if (length == 0 || length > limit) return false;
  word.assign(text.substr(0, length));
  text.remove_prefix(length);
  return true;
}

// One "%d" field: optional sign, then digits.
bool ScanInt(std::string_view& text, int& value) {
  SkipSpace(text);
  // std::from_chars takes a minus sign but not a plus sign, so "+1" needs its sign removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Covers a field without digits and also a number outside int, such as 99999999999.
  if (error != std::errc()) return false;
  text.remove_prefix(ptr - text.data());
  return true;
}

}  // namespace

bool ParseVFHeader(std::string_view line, VFHeader& header) {
  // Scanned into a local header, so a line that fails at a later field leaves the caller's header
  // as it was.
  VFHeader scanned;
  bool ok = ScanWord(line, TITLE1_CHARS, scanned.title1) && ScanWord(line, TITLE2_CHARS, scanned.title2) &&
            ScanInt(line, scanned.format) && ScanInt(line, scanned.enclosure) &&
            ScanInt(line, scanned.emittances_included) && ScanInt(line, scanned.surface_count);
  if (ok) header = scanned;
  return ok;
}

bool VFTitlesValid(std::string_view title1, std::string_view title2) {
  auto is_word = [](std::string_view word, std::size_t limit) {
    if (word.empty() || word.size() > limit) return false;
    for (char c : word) {
      // A zero character is refused too, since FormatVFHeader passes the titles as C strings and
      // would cut the title there.
      if (std::isspace(static_cast<unsigned char>(c)) || c == '\0') return false;
    }
    return true;
  };
  return is_word(title1, TITLE1_CHARS) && is_word(title2, TITLE2_CHARS);
}

bool FormatVFHeader(const VFHeader& header, std::string& out) {
  char fields[64];
  int length = std::snprintf(fields, sizeof fields, "%s %s %d %d %d %d", header.title1.c_str(),
                             header.title2.c_str(), header.format, header.enclosure, header.emittances_included,
                             header.surface_count);
  // snprintf returns the length the whole text would need, even when the buffer cut it short, so
  // this test also catches titles longer than the buffer. It comes before out is changed.
  if (length < 0 || static_cast<std::size_t>(length) > VF_HEADER_FIELDS) return false;
  out.assign(fields, length);
  out.resize(VF_HEADER_FIELDS, ' ');
  return true;
}

// std::to_chars with a precision formats exactly as printf with the same conversion.
void AppendG(std::string& out, double value) {
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  out.append(text, error == std::errc() ? end - text : 0);
}

void AppendFixed(std::string& out, double value, int decimals) {
  char text[400];  // "%.6f" of the largest float needs 46 characters, of a double 316
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  out.append(text, error == std::errc() ? end - text : 0);
}

// A float is m * 2^e exactly, so value * 10^d is (m * 10^d) * 2^e: with m below 2^24 and d at most
// 9 the product fits in 64 bits, and the shift gives the quotient and the exact remainder, which
// is rounded half to even as printf does. Larger values, infinities and NaNs go to AppendFixed.
void AppendFloatFixed(std::string& out, float value, int decimals) {
  static constexpr std::uint64_t POWERS[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                             1000000000};
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  int exponent_bits = static_cast<int>((bits >> 23) & 0xff);
  // Exponent of the mantissa taken as an integer: 1.0f has exponent bits 127 and mantissa 2^23, so
  // the exponent is -23. Denormals share the exponent -149 and have no implicit leading bit.
  int exponent = exponent_bits == 0 ? -149 : exponent_bits - 150;
  // With an exponent of at most 9 the left shift below cannot overflow: 2^24 * 10^9 is below 2^54,
  // and nine more bits stay below 2^63.
  if (exponent_bits == 0xff || decimals < 0 || decimals > 9 || exponent > 9) {
    AppendFixed(out, static_cast<double>(value), decimals);
    return;
  }
  std::uint64_t mantissa = (bits & 0x7fffffu) | (exponent_bits == 0 ? 0u : 0x800000u);
  std::uint64_t scale = POWERS[decimals];
  std::uint64_t scaled = mantissa * scale;
  std::uint64_t units = 0;  // value * 10^decimals, rounded
  if (exponent >= 0) {
    units = scaled << exponent;
  } else if (exponent > -64) {
    // The shift is 1 to 63 here, so both shifts of 1 below are defined. Ties go to the even
    // neighbour: with 3 decimals 0.0625 is 62.5 units and becomes 62, while 0.1875 is 187.5 units
    // and becomes 188.
    unsigned shift = static_cast<unsigned>(-exponent);
    units = scaled >> shift;
    std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
    std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (remainder > half || (remainder == half && (units & 1))) ++units;
  }  // else below 2^-10 of a unit: rounds to 0
  char text[40];
  char* end = text;
  // The sign comes from the bit, not from a comparison, so -0.0f and negative values that round to
  // zero keep their minus sign, as with printf.
  if (bits >> 31) *end++ = '-';
  end = std::to_chars(end, text + sizeof text, units / scale).ptr;
  if (decimals > 0) {
    *end++ = '.';
    std::uint64_t fraction = units % scale;
    // Filled from the last digit back to the first, so that leading zeros are kept: 62 units with
    // 3 decimals give "062".
    for (int k = decimals - 1; k >= 0; --k) {
      end[k] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    end += decimals;
  }
  out.append(text, end - text);
}

void AppendVFLine(std::string& out, const float* values, std::size_t count, VFLine kind) {
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0) out += ' ';
    switch (kind) {
      case VFLine::Areas: AppendG(out, static_cast<double>(values[k])); break;
      case VFLine::ViewFactors: AppendFloatFixed(out, values[k], 6); break;
      case VFLine::Emittances: AppendFloatFixed(out, values[k], 3); break;
    }
  }
  out += '\n';
}

namespace {

// 32 + 4 n (n + 2) in 128 bits: 4 (n + 1)^2 + 28, up to 2^64 + 28.
__extension__ typedef unsigned __int128 Wide;

Wide BinaryVFSize(int n) {
  // Widened before 1 is added, so the largest int does not overflow. For n = 2 the result is 4 * 9
  // + 28 = 64, the same as 32 + 4 * 2 * 4.
  Wide m = static_cast<Wide>(n) + 1;
  return 4 * m * m + 28;
}

}  // namespace

std::string VFValueName(int n, long long v) {
  // The body is n + 2 blocks of n values: block 0 the areas, blocks 1 to n the rows, block n + 1
  // the emittances. With n = 3, value 5 is in block 1 at column 3, "view factor (1,3)". n must not
  // be 0.
  const long long block = v / n;
  const std::string column = std::to_string(v % n + 1);
  if (block >= 1 && block <= n) return "view factor (" + std::to_string(block) + "," + column + ")";
  return (block == 0 ? "area " : "emittance ") + column;
}

std::string NonFiniteVFValueText(std::string_view path, int n, long long v) {
  std::string text = "VF file ";
  text.append(path);
  text += ": " + VFValueName(n, v) + " is not a finite single-precision number";
  return text;
}

// NaN and infinity are the values whose magnitude bits are those of infinity or above. Chunks of
// 256 values are scanned for the largest magnitude in eight lanes, without a branch, which the
// compiler turns into vector instructions; only the chunk that holds such a value is searched.
std::size_t FirstNonFinite(const float* values, std::size_t count) {
  constexpr std::uint32_t MAGNITUDE = 0x7fffffffu, INFINITY_BITS = 0x7f800000u;
  constexpr std::size_t LANES = 8, CHUNK = 256;
  std::size_t k = 0;
  for (; k + CHUNK <= count; k += CHUNK) {
    std::uint32_t top[LANES] = {};
    for (std::size_t c = 0; c < CHUNK; c += LANES) {
      std::uint32_t bits[LANES];
      // Copied as bytes, which reads the float bits without breaking the aliasing rules.
      std::memcpy(bits, values + k + c, sizeof bits);
      for (std::size_t l = 0; l < LANES; ++l) top[l] = std::max(top[l], bits[l] & MAGNITUDE);
    }
    // Leaves k at the start of this chunk, so the loop below finds the exact position. Without a
    // hit, that loop only has the tail of fewer than 256 values to check.
    if (*std::max_element(top, top + LANES) >= INFINITY_BITS) break;
  }
  for (; k < count; ++k)
    if ((std::bit_cast<std::uint32_t>(values[k]) & MAGNITUDE) >= INFINITY_BITS) return k;
  return count;
}

bool BinaryVFSizeIs(int n, unsigned long long bytes) { return BinaryVFSize(n) == bytes; }

std::string BinaryVFSizeText(int n) {
  Wide size = BinaryVFSize(n);
  std::string text;
  // Digits come out lowest first, so each one goes in front of those before it.
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(size % 10)));
    size /= 10;
  } while (size != 0);
  return text;
}

unsigned long long TextVFMinimumBytes(int n) {
  unsigned long long m = static_cast<unsigned long long>(n);
  // For n = 2 this is 3 view factors and 4 areas and emittances, 7 numbers, hence at least 13
  // bytes.
  unsigned long long numbers = m * (m + 1) / 2 + 2 * m;
  return 2 * numbers - 1;
}

void FloatsFromLE(float* values, std::size_t count) {
  // Decided at compile time: on a little-endian machine the values are already right and the
  // function does nothing.
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t k = 0; k < count; ++k) {
      std::uint32_t bits = std::bit_cast<std::uint32_t>(values[k]);
      bits = (bits >> 24) | ((bits >> 8) & 0xff00u) | ((bits << 8) & 0xff0000u) | (bits << 24);
      values[k] = std::bit_cast<float>(bits);
    }
  }
}

std::size_t ReadFloatsLE(FILE* stream, float* values, std::size_t count) {
  std::size_t got = std::fread(values, sizeof(float), count, stream);
  // After a short read only the values read completely are converted; the rest of the array is not
  // touched here.
  FloatsFromLE(values, got);
  return got;
}

bool WriteFloatsLE(FILE* stream, const float* values, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::fwrite(values, sizeof(float), count, stream) == count;
  } else {
    for (std::size_t k = 0; k < count; ++k) {
      std::uint32_t bits = std::bit_cast<std::uint32_t>(values[k]);
      // Shifts take the bytes from the lowest up whatever the machine's order, and the caller's
      // values stay unchanged.
      unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
      if (std::fwrite(bytes, 1, 4, stream) != 4) return false;
    }
    return true;
  }
}

}  // namespace tools
