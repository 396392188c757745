// The viewer's message routine and its small text helpers (module misc).
// Every note, warning, error and fatal error of the viewer goes through
// error_msg: it builds one message line, counts errors, shows the message on
// the console (or, while the graphics console is up, in its message window)
// and ends the program after a fatal one.
#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace viewer {

inline constexpr int MSG_COUNT = -1;
inline constexpr int MSG_NOTE = 0;
inline constexpr int MSG_WARNING = 1;
inline constexpr int MSG_ERROR = 2;
inline constexpr int MSG_FATAL = 3;

// Exit statuses of the viewer.
inline constexpr int EXIT_NORMAL = 0;
inline constexpr int EXIT_USAGE = 1;
inline constexpr int EXIT_FATAL = 2;

// The four 15-character labels, indexed by MSG_NOTE .. MSG_FATAL.
extern const char* const msg_labels[4];

// Longest message line (the leading blank included, the line end not).
inline constexpr std::size_t MSG_LINE_MAX = 79;

extern int error_count;     // MSG_ERROR messages since the start; never reset
extern int error_mode;      // 0 = console route, 2 = graphics console (set by the window manager)
extern std::FILE* log_file;     // GLARION.LOG, or null when it could not be created
extern std::FILE* console_out;  // the console route's stream: standard output (tests may redirect)

// Reports one message. The pieces are joined up to the first empty piece (or
// the end of the list); the line holds at most 79 characters. Returns
// error_count after the increment of MSG_ERROR. MSG_FATAL does not return.
int error_msg_list(int mode, std::string_view module, int line,
                   std::initializer_list<std::string_view> pieces);

// error_msg(MSG_ERROR, "getdat", __LINE__, "Bad integer: ", token, "")
template <class... Pieces>
int error_msg(int mode, std::string_view module, int line, const Pieces&... pieces) {
  return error_msg_list(mode, module, line, {std::string_view(pieces)...});
}

// Copies the pieces into dst up to the first empty piece or until size - 1
// characters are copied; always ends dst with a NUL. Returns dst.
char* join_text_list(char* dst, std::size_t size, std::initializer_list<std::string_view> pieces);
template <class... Pieces>
char* join_text(char* dst, std::size_t size, const Pieces&... pieces) {
  return join_text_list(dst, size, {std::string_view(pieces)...});
}

// Decimal text of n in the next of two alternating buffers, so that two
// results can appear in one message.
const char* int_text(long n);

// 1 when a and b are identical character for character, else 0.
int text_equal(std::string_view a, std::string_view b);

// The graphics console's route. The window manager installs it in its
// start-up: message_window shows a message while error_mode is 2 (and ends
// the program itself for MSG_FATAL); abort ends the program after a fatal
// message printed on the console route. Either may be null. With no abort
// installed, a fatal message on the console route ends the program with
// EXIT_FATAL directly.
using MessageWindowFn = void (*)(int mode, const char* const labels[4], std::string_view module,
                                 int line, const char* text);
using AbortFn = void (*)();
void set_console_route(MessageWindowFn message_window, AbortFn abort);

// A run without console or log (Glarion --check) takes every message itself:
// while a sink is set, error_msg hands it the message (text = the message
// line with its leading blank and line end) instead of the console route and
// the log; a fatal message still ends through program_exit. Returns the
// previous sink (null = none).
using MessageSinkFn = void (*)(int mode, std::string_view module, int line, const char* text);
MessageSinkFn set_message_sink(MessageSinkFn sink);

// Flushes the log. When that fails (a full disk), standard error gets
// "WARNING Cannot write log NAME: REASON" and the run goes on without a log.
bool flush_log();

// Every end of the program goes through program_exit (which flushes the log). The exit sink is
// std::exit unless a test or the fuzzer replaces it (e.g. with one that
// throws ProgramExit); a sink that returns is followed by std::exit.
struct ProgramExit {
  int status;
};
using ExitSink = void (*)(int status);
ExitSink set_exit_sink(ExitSink sink);  // returns the previous sink (null = std::exit)
[[noreturn]] void program_exit(int status);
// A ready-made sink for tests: throws ProgramExit{status}.
void throwing_exit_sink(int status);

}  // namespace viewer
