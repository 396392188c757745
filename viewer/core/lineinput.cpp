#include "viewer/core/lineinput.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "viewer/core/geometry.h"
#include "viewer/core/misc.h"

namespace viewer {

std::FILE* input_file = nullptr;
bool line_start = true;
char token_buf[TEXT_SIZE] = "";
int token_line = 0;
int record_line = 0;
int message_line = 0;

namespace {

constexpr int CTRL_Z = 26;
constexpr int DEL = 127;
bool at_end = false;  // Ctrl-Z was read: everything after it is the end of the file
int char_line = 1;          // line of the last character read
bool after_line_end = false;  // the last character read was a line end

// A byte-order mark (EF BB BF) at the start of the file is no character of line 1: the first read
// after a reset passes over it. Bytes that began like one are handed out again.
bool at_file_start = false;
int held[BYTE_ORDER_MARK.size()];
int held_count = 0, held_next = 0;

int next_byte() {
  if (held_next < held_count) return held[held_next++];
  if (!at_file_start) return getc_unlocked(input_file);
  at_file_start = false;
  held_count = held_next = 0;
  for (char m : BYTE_ORDER_MARK) {
    held[held_count++] = getc_unlocked(input_file);
    if (held[held_count - 1] != static_cast<unsigned char>(m)) return held[held_next++];
  }
  held_count = 0;
  return getc_unlocked(input_file);
}

// A control character other than tab, line end, carriage return and Ctrl-Z:
// the file is not a text file (a binary file, a device such as /dev/zero).
bool is_bad_control(int c) {
  return (c >= 0 && c < ' ' && c != '\t' && c != '\n' && c != '\r' && c != CTRL_Z) || c == DEL;
}

// The next character of the input, with carriage returns dropped and Ctrl-Z
// as the end of the file; the end of the file is fatal here, since every
// caller is inside a line or a token. So is a control character: a stream
// of them (NUL bytes) might never end.
int next_char() {
  for (;;) {
    int c = at_end || input_file == nullptr ? EOF : next_byte();
    if (c == '\r') continue;
    if (c == CTRL_Z) at_end = true;
    if (c == EOF || c == CTRL_Z) {
      message_line = char_line;
      error_msg(MSG_FATAL, "misc", __LINE__, "Attempt to read past end-of-file", "");
    }
    if (after_line_end) ++char_line;
    after_line_end = c == '\n';
    if (is_bad_control(c)) {
      char code[8];
      std::snprintf(code, sizeof code, "%d", c);
      message_line = char_line;
      error_msg(MSG_FATAL, "misc", __LINE__, "Control character ", code, " in line ", int_text(char_line),
                " of ", input_name[0] ? input_name : "the input file", "");
    }
    return c;
  }
}

bool is_separator(int c) { return c == ' ' || c == '\t' || c == ',' || c == '\n'; }

// Skips separators, line ends and comments; returns the token's first character.
int find_token_start() {
  char scratch[TEXT_SIZE];
  for (;;) {
    int c = next_char();
    if (is_separator(c)) continue;
    if (c == '!' || c == '/') {
      read_line(scratch);
      continue;
    }
    return c;
  }
}

void read_word(char* buf, int first) {
  line_start = false;
  int len = 0;
  for (int c = first;; c = next_char()) {
    if (is_separator(c)) {
      if (c == '\n') line_start = true;
      break;
    }
    if (len < TEXT_MAX) buf[len++] = static_cast<char>(c);
  }
  buf[len] = '\0';
}

// A copy of text with its NUL, or false when it cannot be a number.
bool terminated_copy(std::string_view text, char (&copy)[TEXT_SIZE]) {
  if (text.empty() || text.size() > TEXT_MAX) return false;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return std::strlen(copy) == text.size();
}

}  // namespace

char* read_line(char* buf) {
  int len = 0;
  for (int c = next_char(); c != '\n'; c = next_char())
    if (len < TEXT_MAX) buf[len++] = static_cast<char>(c);
  buf[len] = '\0';
  return buf;
}

char* read_token(char* buf, int mode) {
  if (mode == TOK_RESET) {
    line_start = true;
    at_end = false;
    char_line = 1;
    after_line_end = false;
    at_file_start = true;
    held_count = held_next = 0;
    token_line = record_line = message_line = 0;
    return nullptr;
  }
  buf[0] = '\0';
  if ((mode == TOK_LINE || mode == TOK_REST) && !line_start) {
    read_line(buf);
    line_start = true;
  }
  if (mode == TOK_REST) return buf;
  const int first = find_token_start();
  token_line = char_line;
  if (mode == TOK_LINE) record_line = token_line;
  read_word(buf, first);
  return buf;
}

int parse_int16(std::string_view text, std::int16_t& out) {
  out = 0;
  char copy[TEXT_SIZE];
  if (!terminated_copy(text, copy)) return 1;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(copy, &end, 10);
  if (*end != '\0' || errno == ERANGE || value < -32768 || value > 32767) return 1;
  out = static_cast<std::int16_t>(value);
  return 0;
}

int parse_float(std::string_view text, float& out) {
  out = 0;
  char copy[TEXT_SIZE];
  // Decimal numbers only: the C conversion would also take hexadecimal forms.
  if (!terminated_copy(text, copy) || std::strpbrk(copy, "xX") != nullptr) return 1;
  char* end = nullptr;
  double value = std::strtod(copy, &end);
  if (*end != '\0' || !(std::fabs(value) <= 3.402823466e+38)) return 1;
  out = static_cast<float>(value);
  return 0;
}

std::int16_t read_int(int mode) {
  read_token(token_buf, mode);
  std::int16_t value = 0;
  if (parse_int16(token_buf, value) != 0) {
    message_line = token_line;
    error_msg(MSG_ERROR, "misc", __LINE__, "Bad integer: ", token_buf, "");
    message_line = 0;
  }
  return value;
}

float read_float(int mode) {
  read_token(token_buf, mode);
  float value = 0;
  if (parse_float(token_buf, value) != 0) {
    message_line = token_line;
    error_msg(MSG_ERROR, "misc", __LINE__, "Bad float value: ", token_buf, "");
    message_line = 0;
  }
  return value;
}

}  // namespace viewer
