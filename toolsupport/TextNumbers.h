// Fast reading of white-space separated numbers from a text stream, value for value as fscanf "%f".
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

namespace tools {

// True when `token` is, as a whole, a number written in decimal: an optional sign, digits with an
// optional point (a digit on at least one side of it), an optional exponent (e or E, an optional
// sign, digits). No blank, no hexadecimal, no "inf" or "nan", nothing after the number.
bool IsDecimalToken(std::string_view token);

// The value of a decimal token (IsDecimalToken), blanks and tabs around it ignored, that is finite
// in the precision it is kept in, as strtod and strtof round it; false, `value` untouched, for any
// other text. The numbers that options take on the command line ("1, 2, 3" is three of them).
bool DecimalValue(std::string_view token, double& value);
bool DecimalValue(std::string_view token, float& value);

// Fields of this many characters or more are refused (not read in two parts).
constexpr std::size_t TEXT_FIELD_LIMIT = 1 << 16;

class TextNumbers {
 public:
  explicit TextNumbers(FILE* stream);

  enum class Result { Number, End, NotANumber };

  // Reads the next number after white space (carriage returns included). End: the stream ended
  // first. NotANumber: the next field does not begin with a number.
  Result Next(float& value);

  // Skips everything up to and including the next newline (or to the end).
  void SkipLine();

  // The numbers of text[first, last) appended to `values`, exactly as Next reads them from a stream
  // of these bytes; `last` must be the end of the data or lie at white space. Stops at the first
  // field that is not a number: returns NotANumber then, else Number. `stop`, when given, then gets
  // where the text that is no number begins: in the middle of a field when a number ran into it
  // ("0,5" gives 0, then stops at ",5").
  static Result ParseAll(const char* first, const char* last, std::vector<float>& values,
                         const char** stop = nullptr);

 private:
  bool Fill();  // moves unread bytes to the front and reads more; false at end of stream
  FILE* stream_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_eof_ = false;
};

}  // namespace tools
