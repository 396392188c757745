/*
 * Counts the records of a geometry file in a first pass and supplies the checks that the second,
 * reading pass applies to them. prescan leaves its results in the global counts, which set the
 * size of the arrays. rewind_input then goes back to the start, and surface_start and vertex_start
 * hold each record against those counts. Ordinary errors are only counted, so one pass can report
 * many, until stop_on_errors turns them into a fatal end.
 */
#include "viewer/core/getdat.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "viewer/core/lineinput.h"
#include "viewer/core/misc.h"
#include "viewer/core/records.h"

namespace viewer {

namespace {

// The input line of every surface record of the reading pass (index = the
// surface counter), for messages about a surface raised at the end of the pass.
std::vector<int> surface_lines;

// Counts stay far below the point where 4 x _ntot or an array size would
// overflow; a file with more lines than that is refused.
constexpr std::int32_t COUNT_LIMIT = INT32_MAX / 8;

// Each counter stays below 268435455, so _nsrf + nobs is at most 536870908, and four times that,
// 2147483632, still fits in 32 bits.
void count(std::int32_t& n) {
  if (++n >= COUNT_LIMIT)
    error_msg(MSG_FATAL, "getdat", __LINE__, "Too many records in input file", "");
}

// The last valid format line wins. An invalid one is an error only while no valid one has been
// seen: 3b before 3 is reported, 3b after 3 is passed over.
void read_format() {
  read_token(token_buf, TOK_NEXT);
  if (text_equal(token_buf, "2"))
    input_form = FORM_2D;
  else if (text_equal(token_buf, "3"))
    input_form = FORM_3D;
  else if (text_equal(token_buf, "3a") || text_equal(token_buf, "3A"))
    input_form = FORM_3A;
  else if (input_form < FORM_2D)
    error_msg(MSG_ERROR, "getdat", __LINE__, "Invalid input geometry: ", token_buf, "");
}

// Only a is lowered, so b must be given in lower case.
bool equal_no_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != b[k]) return false;
  return true;
}

// Words of a control line, split at '=', blank and comma (not at tabs).
class ControlWords {
 public:
  explicit ControlWords(std::string_view text) : text_(text) {}
  bool next(std::string_view& word) {
    while (pos_ < text_.size() && is_split(text_[pos_])) ++pos_;
    if (pos_ == text_.size()) return false;
    std::size_t start = pos_;
    while (pos_ < text_.size() && !is_split(text_[pos_])) ++pos_;
    word = text_.substr(start, pos_ - start);
    return true;
  }

 private:
  static bool is_split(char c) { return c == '=' || c == ' ' || c == ','; }
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// Returns only at an E line; a file without one ends in the token reader's fatal end-of-file
// error.
int prescan(char* title_buf) {
  _nvrt = _nsrf = nobs = 0;
  input_form = FORM_NONE;
  title_buf[0] = '\0';
  for (;;) {
    read_token(token_buf, TOK_LINE);
    switch (records::record_letter()) {
      case 'V': count(_nvrt); break;
      case 'S': case 'M': case 'N': count(_nsrf); break;
      case 'O': count(nobs); break;
      case 'T': read_token(title_buf, TOK_REST); break;
      case 'F': read_format(); break;
      case 'C': {
        char text[TEXT_SIZE];
        read_control(read_token(text, TOK_REST));
        break;
      }
      case 'E':
        _ntot = _nsrf + nobs;
        return input_form;
      default: break;
    }
  }
}

void read_control(std::string_view text) {
  ControlWords words(text);
  std::string_view keyword;
  while (words.next(keyword)) {
    bool list = equal_no_case(keyword, "list");
    bool encl = equal_no_case(keyword, "encl");
    std::string_view value;
    bool have_value = words.next(value);
    // The value was taken before this test, so an unknown keyword is skipped together with it:
    // eps=0.01 does not leave 0.01 to be read as the next keyword.
    if (!list && !encl) continue;
    std::int16_t n = 0;
    if (!have_value || parse_int16(value, n) != 0) {
      error_msg(MSG_ERROR, "getdat", __LINE__, "Bad integer value: ",
                have_value ? value : std::string_view(), "");
      continue;
    }
    if (list) list_level = n;
    // The flag is only ever set here; a later encl=0 does not clear it.
    if (encl && n != 0) encl_flag = 1;
  }
}

namespace records {

void rewind_input() {
  if (input_file == nullptr || std::fseek(input_file, 0, SEEK_SET) != 0)
    error_msg(MSG_FATAL, "getdat", __LINE__, "Input file cannot be read a second time: ",
              input_name, "");
  read_token(nullptr, TOK_RESET);
  surface_lines.clear();
}

char record_letter() {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(token_buf[0])));
}

// The record's position, not its written number, gives the index returned. If the only surface
// line says S 2, the result is 1 and two errors follow: 2 is out of sequence and above _nsrf.
int surface_start(char letter, int& counter, int& number) {
  int i = ++counter;
  if (surface_lines.size() <= static_cast<std::size_t>(i)) surface_lines.resize(i + 1, 0);
  surface_lines[i] = record_line;
  int n = number = read_int(TOK_NEXT);
  if (n != i) error_msg(MSG_ERROR, "getdat", __LINE__, "Surface out of sequence:", int_text(n), "");
  if (letter == 'O' && n <= _nsrf)
    error_msg(MSG_ERROR, "getdat", __LINE__, "Obstruction surface out of sequence:", int_text(n), "");
  if (letter == 'S' && n > _nsrf)
    error_msg(MSG_ERROR, "getdat", __LINE__, "Radiating surface out of sequence:", int_text(n), "");
  return i;
}

// True means that i lies past the _ntot entries of the surface array, so the record must not be
// stored.
bool surface_beyond_counts(int i, int number_on_line) {
  if (i <= _ntot) return false;
  error_msg(MSG_ERROR, "getdat", __LINE__, "Surface line beyond the counted surfaces:",
            int_text(number_on_line), "");
  return true;
}

// The counter advances even when the number is wrong, so vertices numbered 1, 3, 3 give one error,
// not two.
bool vertex_start(int& counter) {
  int n = read_int(TOK_NEXT);
  ++counter;
  if (n != counter)
    error_msg(MSG_ERROR, "getdat", __LINE__, "Vertex out of sequence:", int_text(n), "");
  if (counter <= _nvrt) return false;
  error_msg(MSG_ERROR, "getdat", __LINE__, "Vertex line beyond the counted vertices:",
            int_text(n), "");
  return true;
}

// The tests are independent, so one bad number can give several messages. cmb may be out of range
// here and is never used as an index.
void combine_errors(int i, int cmb, bool target_combined) {
  if (cmb >= i)
    error_msg(MSG_ERROR, "getdat", __LINE__, "Must combine surface with previous surface:",
              int_text(cmb), "");
  if (target_combined)
    error_msg(MSG_ERROR, "getdat", __LINE__, "May not chain combined surfaces:", int_text(cmb), "");
  if (cmb < 0 || cmb > _nsrf)
    error_msg(MSG_ERROR, "getdat", __LINE__, "Improper combine surface number:", int_text(cmb), "");
}

void stop_on_errors() {
  if (error_msg(MSG_COUNT, "getdat", __LINE__, "") > 0)
    error_msg(MSG_FATAL, "getdat", __LINE__, "Fix errors in input data", "");
}

void check_all_read(int vertices_read, int surfaces_read) {
  if (vertices_read < _nvrt)
    error_msg(MSG_ERROR, "getdat", __LINE__, "Vertex lines not read before the end of data:",
              int_text(_nvrt - vertices_read), "");
  if (surfaces_read < _ntot)
    error_msg(MSG_ERROR, "getdat", __LINE__, "Surface lines not read before the end of data:",
              int_text(_ntot - surfaces_read), "");
}

void undefined_identifier() {
  error_msg(MSG_WARNING, "getdat", __LINE__, "Undefined input identifier", "");
}

// Replaces token_buf. A longer token is cut to 11 characters, which leaves room for the
// terminator.
void read_name(char (&name)[NAME_SIZE]) {
  read_token(token_buf, TOK_NEXT);
  std::size_t n = std::min<std::size_t>(std::strlen(token_buf), NAME_SIZE - 1);
  std::memcpy(name, token_buf, n);
  name[n] = '\0';
}

}  // namespace records

// Gives 0 for an index outside the table, so callers need no range check.
int surface_input_line(int i) {
  return i >= 0 && static_cast<std::size_t>(i) < surface_lines.size() ? surface_lines[i] : 0;
}

}  // namespace viewer
