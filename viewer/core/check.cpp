#include "viewer/core/check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string_view>

#include "common/byte_order_mark.h"
#include "viewer/core/geometry.h"
#include "viewer/core/glarion.h"
#include "viewer/core/lineinput.h"
#include "viewer/core/misc.h"

namespace viewer {
namespace {

// Enough of a file to tell a VF file or binary data from a geometry file.
constexpr std::size_t kSniffBytes = 1 << 16;

// The file being checked, for the message sink.
struct CheckState {
  std::FILE* out = stdout;
  std::string path;
  int errors = 0;
  int warnings = 0;
  bool stopped_on_errors = false;  // the reading ended with "Fix errors in input data"
};
CheckState state;

std::string_view trimmed(const char* text) {
  std::string_view t(text);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == '\n') t.remove_suffix(1);
  return t;
}

void check_sink(int mode, std::string_view module, int, const char* text) {
  const std::string_view t = trimmed(text);
  // The stop at the end of a pass with errors: the summary line says it.
  if (mode == MSG_FATAL && t == "Fix errors in input data") {
    state.stopped_on_errors = true;
    return;
  }
  const char* kind = mode == MSG_NOTE ? "note" : mode == MSG_WARNING ? "warning" : "error";
  if (mode == MSG_WARNING) ++state.warnings;
  if (mode >= MSG_ERROR) ++state.errors;
  // The driver's and the allocator's messages are about the whole file, not
  // one of its lines.
  if (module == "glarion" || module == "heap")
    std::fprintf(state.out, "%s: %s: %.*s\n", state.path.c_str(), kind, int(t.size()), t.data());
  else
    std::fprintf(state.out, "%s:%d: %s: %.*s\n", state.path.c_str(), message_input_line(), kind,
                 int(t.size()), t.data());
}

bool is_int(const std::string& word) {
  std::size_t k = word[0] == '-' || word[0] == '+' ? 1 : 0;
  if (k == word.size()) return false;
  for (; k < word.size(); ++k)
    if (word[k] < '0' || word[k] > '9') return false;
  return true;
}

// The header record of a VF file: a first line of at most 34 characters
// holding six fields, two words and four integers (the form 0 or 1).
std::string vf_header(const std::string& start) {
  const std::size_t end = start.find('\n');
  if (end == std::string::npos || end > 35) return "";
  std::istringstream fields(start.substr(0, end));
  std::vector<std::string> words;
  for (std::string w; fields >> w;) words.push_back(w);
  if (words.size() != 6) return "";
  for (int k = 2; k < 6; ++k)
    if (!is_int(words[k])) return "";
  const char* form = words[2] == "1" ? "binary" : words[2] == "0" ? "text" : nullptr;
  if (!form) return "";
  return std::string("a VF file (") + form + " form, " + words[5] + (words[5] == "1" ? " surface)" : " surfaces)");
}

// The first characters of the records: whether a format and an end line occur.
void record_letters(const std::string& text, bool& format_line, bool& end_line) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t k = line.find_first_not_of(" \t,\r");
    if (k == std::string::npos) continue;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[k])));
    format_line = format_line || c == 'F';
    end_line = end_line || c == 'E' || c == '*';
  }
}

// Reads the whole of a file that is small enough, else its start, without
// a byte-order mark at byte 0 (the reader passes over it too).
bool read_start(const std::string& path, std::string& start, bool& whole, std::string& problem) {
  // Read twice (here and by the reader): a pipe is refused before opening it would wait for a writer.
  if (reads_only_once(path.c_str())) {
    problem = "is a pipe, which cannot be read a second time";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    problem = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    problem = "is a folder, not a geometry file";
    return false;
  }
  start.resize(kSniffBytes + 1);
  const std::size_t n = std::fread(start.data(), 1, start.size(), f);
  std::fclose(f);
  start.resize(n);
  whole = n <= kSniffBytes;
  if (!whole) start.resize(kSniffBytes);
  start = std::string(common::without_byte_order_mark(start));
  return true;
}

// The pre-scan and the form's reader, as the driver runs them; a fatal
// message ends the reading of this file only.
bool read_checked(const std::string& path) {
  free_geometry();
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  set_input_name(path.c_str());
  input_file = f;
  // Each file's errors are its own: the stop at the end of the pass counts them.
  error_count = 0;
  state.stopped_on_errors = false;
  bool completed = true;
  const ExitSink previous_exit = set_exit_sink(throwing_exit_sink);
  const MessageSinkFn previous_sink = set_message_sink(check_sink);
  try {
    read_geometry();
  } catch (const ProgramExit&) {
    completed = state.stopped_on_errors;
  }
  set_message_sink(previous_sink);
  set_exit_sink(previous_exit);
  if (input_file) std::fclose(input_file);
  input_file = nullptr;
  return completed;
}

const char* plural(int n) { return n == 1 ? "" : "s"; }

const char* form_name(int form) {
  switch (form) {
    case FORM_2D: return "2-D form";
    case FORM_3D: return "3-D vertex form";
    case FORM_3A: return "3-D shape form";
    default: return "no form";
  }
}

// One file: its messages and its summary line; true when it had no error.
bool check_one(const std::string& path) {
  state.path = path;
  state.errors = state.warnings = 0;
  std::string start, problem;
  bool whole = false;
  if (!read_start(path, start, whole, problem)) {
    std::fprintf(state.out, "%s: error: %s\n", path.c_str(), problem.c_str());
    return false;
  }
  const std::string reason = not_geometry_reason(start, whole);
  if (!reason.empty()) {
    std::fprintf(state.out, "%s: error: not a geometry file: %s\n", path.c_str(), reason.c_str());
    return false;
  }
  const bool completed = read_checked(path);
  std::fprintf(state.out, "%s: %d error%s, %d warning%s", path.c_str(), state.errors, plural(state.errors),
               state.warnings, plural(state.warnings));
  if (completed)
    std::fprintf(state.out, " (%s, %d verti%s, %d surface%s)\n", form_name(input_form), int(_nvrt),
                 _nvrt == 1 ? "ex" : "ces", int(_ntot), plural(_ntot));
  else
    std::fprintf(state.out, " (reading stopped at a fatal error)\n");
  free_geometry();
  return state.errors == 0;
}

}  // namespace

std::string not_geometry_reason(const std::string& start, bool whole_file) {
  if (start.empty()) return "the file is empty";
  std::string vf = vf_header(start);
  if (!vf.empty()) return vf;
  // Binary data: a NUL near the start, or control characters in numbers no
  // text has (a stray NUL further on is skipped by the reader like a blank).
  std::size_t control = 0;
  for (std::size_t k = 0; k < start.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(start[k]);
    if (c == 0 && k < 512) return "binary data";
    if (c < 32 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 26) ++control;
  }
  if (control * 20 > start.size()) return "binary data";
  if (whole_file) {
    bool format_line = false, end_line = false;
    record_letters(start.substr(0, start.find('\x1a')), format_line, end_line);
    if (!format_line && !end_line) return "no format line (F 2, F 3 or F 3a) and no end line (E)";
  }
  return "";
}

int check_geometry_files(const std::vector<std::string>& paths, std::FILE* out) {
  state.out = out;
  bool clean = true;
  for (const std::string& path : paths) clean = check_one(path) && clean;
  std::fflush(out);
  return clean ? EXIT_NORMAL : EXIT_FATAL;
}

}  // namespace viewer
