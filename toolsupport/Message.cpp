#include "toolsupport/Message.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "toolsupport/Files.h"

namespace tools {
namespace {

FILE* log_stream = nullptr;
std::string log_path;  // the name the log was opened under ("" for a stream set by SetLogStream)
bool log_failed = false;
int error_count = 0;
FatalHandler fatal_handler = nullptr;

constexpr std::string_view LEVEL_WORDS[] = {"NOTE", "WARNING", "ERROR", "FATAL"};
constexpr std::size_t MESSAGE_CHARS = 255;

// The base name of a source path without folders and extension ("a/b/Heap.cpp" -> "Heap").
std::string_view BaseName(std::string_view source) {
  std::size_t slash = source.find_last_of("/\\");
  if (slash != std::string_view::npos) source.remove_prefix(slash + 1);
  std::size_t dot = source.rfind('.');
  if (dot != std::string_view::npos && dot > 0) source = source.substr(0, dot);
  return source;
}

// " " followed by the pieces up to the first empty one, cut at 255 characters, then "\n".
std::string MessageText(std::initializer_list<std::string_view> pieces) {
  std::string text = " ";
  for (std::string_view piece : pieces) {
    if (piece.empty()) break;
    text.append(piece.substr(0, MESSAGE_CHARS - std::min(text.size(), MESSAGE_CHARS)));
    if (text.size() >= MESSAGE_CHARS) break;
  }
  text += '\n';
  return text;
}

// A write to the log failed (a full disk, a file size limit): the console says so once, with the
// reason, and the run goes on without writing the log further.
void CheckLog(bool ok) {
  if (ok || log_failed || !log_stream) return;
  int error = errno;
  log_failed = true;
  std::fprintf(stderr, "WARNING Cannot write log %s: %s\n", log_path.empty() ? "stream" : log_path.c_str(),
               std::strerror(error));
}

bool Flush(FILE* stream) { return std::fflush(stream) == 0 && !std::ferror(stream); }

void FlushLogAtExit() {
  if (log_stream && !log_failed) CheckLog(Flush(log_stream));
}

}  // namespace

int Message(int level, std::string_view source, int line, std::initializer_list<std::string_view> pieces) {
  if (level < 0) {
    if (level < -1) error_count = 0;
    return error_count;
  }
  if (level > MSG_FATAL) level = MSG_FATAL;
  if (level == MSG_ERROR) ++error_count;
  std::string text = MessageText(pieces);
  std::string_view word = LEVEL_WORDS[level];
  std::fprintf(stderr, "%.*s%s", static_cast<int>(word.size()), word.data(), text.c_str());
  if (log_stream && !log_failed) {
    std::string_view base = BaseName(source);
    std::fprintf(log_stream, "%.*s  (file %.*s, line %d)\n%s", static_cast<int>(word.size()), word.data(),
                 static_cast<int>(base.size()), base.data(), line, text.c_str());
    CheckLog(Flush(log_stream));
  }
  if (level == MSG_FATAL) FatalExit();
  return error_count;
}

void Fatal(std::string_view source, int line, std::initializer_list<std::string_view> pieces) {
  Message(MSG_FATAL, source, line, pieces);
  FatalExit();
}

void FatalExit() {
  std::fflush(stderr);
  FlushLogAtExit();
  DiscardAllOutputs();
  if (fatal_handler) fatal_handler();
  std::exit(2);
}

FatalHandler SetFatalHandler(FatalHandler handler) {
  FatalHandler previous = fatal_handler;
  fatal_handler = handler;
  return previous;
}

void ThrowFatal() { throw FatalStop{}; }

int ErrorCount() { return error_count; }

FILE* LogStream() { return log_stream; }

std::string OpenLog(std::string_view program_path, std::string_view base, std::string_view extension,
                    std::initializer_list<std::string_view> inputs) {
  CloseLog();
  static bool flush_registered = false;
  if (!flush_registered) {
    std::atexit(FlushLogAtExit);
    flush_registered = true;
  }
  std::string beside_program = LogPath(program_path, base, extension);
  std::string in_current = LogPath("", base, extension);
  std::string cannot;
  for (const std::string& path : {beside_program, in_current}) {
    if (!cannot.empty() && path == beside_program) break;  // no folder in the program path: one place
    // Opening the log empties it: a file named as an input is refused before that.
    for (std::string_view input : inputs) {
      if (!input.empty() && SameFile(path, std::string(input))) {
        Fatal(__FILE__, __LINE__, {"Input file is the program's log: ", input});
      }
    }
    FILE* stream = std::fopen(path.c_str(), "w");
    if (!stream) {
      cannot += cannot.empty() ? "cannot create " + path + " (" + std::strerror(errno) + ")"
                               : " nor " + path + " in the current directory";
      continue;
    }
    // The log's place, when not the usual one, is named on the console only: the log itself
    // holds what it always holds.
    if (!cannot.empty()) {
      std::error_code ignored;
      std::string where = std::filesystem::absolute(path, ignored).string();
      Message(MSG_NOTE, __FILE__, __LINE__, {"Log written to ", where.empty() ? path : where, ": ", cannot});
    }
    log_stream = stream;
    log_path = path;
    log_failed = false;
    return path;
  }
  Message(MSG_NOTE, __FILE__, __LINE__, {"No log written: ", cannot});
  return {};
}

const std::string& LogFilePath() {
  static const std::string none;
  return log_stream ? log_path : none;
}

void SetLogStream(FILE* stream) {
  log_stream = stream;
  log_path.clear();
  log_failed = false;
}

void CloseLog() {
  if (log_stream && !log_failed) CheckLog(Flush(log_stream));
  if (log_stream) std::fclose(log_stream);
  log_stream = nullptr;
  log_path.clear();
}

void LogPrintf(const char* format, ...) {
  if (!log_stream) return;
  if (log_failed) return;
  va_list args;
  va_start(args, format);
  CheckLog(std::vfprintf(log_stream, format, args) >= 0);
  va_end(args);
}

}  // namespace tools
