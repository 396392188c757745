/*
 * Runs the geometry reader on text held in memory and hands back what it printed and its exit
 * status. load clears the shared globals, puts the text into a temporary input file, then runs the
 * pre-scan and the reading pass with the console captured and exits turned into exceptions. The
 * console, log, input file and error count are process-wide, so captures must not overlap.
 */
#include "viewer/core/test_support.h"

#include "viewer/core/geometry.h"
#include "viewer/core/getdat.h"
#include "viewer/core/glarion.h"
#include "viewer/core/heap.h"
#include "viewer/core/lineinput.h"
#include "viewer/core/misc.h"

namespace viewer::testing {

Outcome run_captured(const std::function<void()>& body) {
  Outcome out;
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* capture = open_memstream(&data, &size);
  console_out = capture;
  ExitSink previous = set_exit_sink(throwing_exit_sink);
  try {
    body();
  } catch (const ProgramExit& e) {
    out.status = e.status;
  }
  set_exit_sink(previous);
  console_out = stdout;
  // Closing the stream brings data and size up to date, so it must come before the copy; the
  // buffer is then ours to free.
  std::fclose(capture);
  out.console.assign(data, size);
  std::free(data);
  return out;
}

void reset_core() {
  free_geometry();
  error_count = 0;
  error_mode = 0;
  set_console_route(nullptr, nullptr);
  if (input_file) std::fclose(input_file);
  input_file = nullptr;
  read_token(nullptr, TOK_RESET);
  heap_fail_after(-1);
}

void set_input(const std::string& text) {
  if (input_file) std::fclose(input_file);
  input_file = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), input_file);
  std::rewind(input_file);
  read_token(nullptr, TOK_RESET);
}

Outcome load(const std::string& text) {
  reset_core();
  set_input(text);
  return run_captured([] {
    prescan_input();
    allocate_and_read();
  });
}

std::string mask_numbers_after(const std::string& text, const std::string& marker) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(marker, at)) != std::string::npos;) {
    std::size_t digits = found + marker.size();
    std::size_t end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    out += text.substr(at, digits - at);
    if (end > digits) out += "#";
    at = end;
  }
  return out + text.substr(at);
}

CapturedLog::CapturedLog() { log_file = open_memstream(&data_, &size_); }

CapturedLog::~CapturedLog() {
  if (log_file) std::fclose(log_file);
  log_file = nullptr;
  std::free(data_);
}

// The flush updates data_ and size_, so the text can be read while the log stays open.
std::string CapturedLog::text() {
  std::fflush(log_file);
  return std::string(data_, size_);
}

}  // namespace viewer::testing
