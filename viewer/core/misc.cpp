/*
 * Turns message pieces into one line and hands it to a sink, a window function, or the console and
 * log. error_msg_list picks the route; when the route of a fatal message returns, program_exit
 * flushes the log and calls the exit sink before std::exit. The installed functions, the error
 * count and the log stream are plain globals, used without locking.
 */
#include "viewer/core/misc.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "viewer/core/glarion.h"

namespace viewer {

const char* const msg_labels[4] = {"  *** note *** ", "*** warning ***", " *** error *** ",
                                   " *** fatal *** "};

int error_count = 0;
int error_mode = 0;
std::FILE* log_file = nullptr;
std::FILE* console_out = stdout;

namespace {

MessageWindowFn route_window = nullptr;
AbortFn route_abort = nullptr;
ExitSink exit_sink = nullptr;
MessageSinkFn message_sink = nullptr;

// A log on standard output counts as not open, so messages are not written twice and flush_log
// does not close that stream.
bool log_open() { return log_file != nullptr && log_file != stdout; }

void write_console_and_log(const char* text) {
  std::fputs(text, console_out ? console_out : stdout);
  if (log_open()) std::fputs(text, log_file);
}

// The console route: message line, then its origin line, on the console and
// in the log; a fatal message ends the program.
void console_route(int mode, std::string_view module, int line, const char* text) {
  write_console_and_log(text);
  char origin[128];
  // The module must not be empty: the join would end there and lose the line number and the line
  // end.
  join_text(origin, sizeof origin, msg_labels[mode], "      file/function: ", module,
            ",    line: ", int_text(line), "\n");
  write_console_and_log(origin);
  std::fflush(console_out ? console_out : stdout);
  flush_log();
  if (mode == MSG_FATAL) {
    // The abort function may return; program_exit then ends the program.
    if (route_abort) route_abort();
    program_exit(EXIT_FATAL);
  }
}

}  // namespace

int error_msg_list(int mode, std::string_view module, int line,
                   std::initializer_list<std::string_view> pieces) {
  if (mode < 0) return error_count;
  if (mode > MSG_FATAL) mode = MSG_FATAL;
  // One blank, the pieces, cut to 79 characters, then the line end.
  char text[MSG_LINE_MAX + 2];
  text[0] = ' ';
  // The size counts the NUL, so at most 78 characters follow the blank; with the line end and the
  // NUL that fills the 81 bytes exactly.
  join_text_list(text + 1, MSG_LINE_MAX, pieces);
  std::strcat(text, "\n");
  if (mode == MSG_ERROR) ++error_count;
  if (message_sink) {
    message_sink(mode, module, line, text);
    if (mode == MSG_FATAL) program_exit(EXIT_FATAL);
  } else if (error_mode == 2 && route_window) {
    route_window(mode, msg_labels, module, line, text);
    if (mode == MSG_FATAL) program_exit(EXIT_FATAL);
  } else {
    console_route(mode, module, line, text);
  }
  return error_count;
}

char* join_text_list(char* dst, std::size_t size, std::initializer_list<std::string_view> pieces) {
  if (size == 0) return dst;
  std::size_t len = 0;
  for (std::string_view piece : pieces) {
    if (piece.empty()) break;
    // len stays at most size - 1, so this subtraction cannot wrap.
    std::size_t n = std::min(piece.size(), size - 1 - len);
    std::memcpy(dst + len, piece.data(), n);
    len += n;
    if (len == size - 1) break;
  }
  dst[len] = '\0';
  return dst;
}

const char* int_text(long n) {
  // A third call overwrites the first result.
  static char buffers[2][24];
  static int next = 0;
  next ^= 1;
  std::snprintf(buffers[next], sizeof buffers[next], "%ld", n);
  return buffers[next];
}

int text_equal(std::string_view a, std::string_view b) { return a == b ? 1 : 0; }

MessageSinkFn set_message_sink(MessageSinkFn sink) {
  MessageSinkFn previous = message_sink;
  message_sink = sink;
  return previous;
}

void set_console_route(MessageWindowFn message_window, AbortFn abort) {
  route_window = message_window;
  route_abort = abort;
}

ExitSink set_exit_sink(ExitSink sink) {
  ExitSink previous = exit_sink;
  exit_sink = sink;
  return previous;
}

bool flush_log() {
  if (!log_open()) return true;
  // ferror also catches an earlier write that failed, even if this flush succeeds.
  if (std::fflush(log_file) == 0 && !std::ferror(log_file)) return true;
  // Saved first, since the calls below may change errno.
  const int error = errno;
  // Standard error: standard output may carry a picture.
  std::fprintf(stderr, "WARNING Cannot write log %s: %s\n", log_path().c_str(), std::strerror(error));
  std::fclose(log_file);
  // With null here log_open is false, so the warning is not repeated for later messages.
  log_file = nullptr;
  return false;
}

void program_exit(int status) {
  flush_log();
  if (exit_sink) exit_sink(status);
  std::exit(status);
}

void throwing_exit_sink(int status) { throw ProgramExit{status}; }

}  // namespace viewer
