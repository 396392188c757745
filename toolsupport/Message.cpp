#include "toolsupport/Message.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <string>

#include "toolsupport/Files.h"

namespace tools {
namespace {

FILE* log_stream = nullptr;
int error_count = 0;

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
  if (log_stream) {
    std::string_view base = BaseName(source);
    std::fprintf(log_stream, "%.*s  (file %.*s, line %d)\n%s", static_cast<int>(word.size()), word.data(),
                 static_cast<int>(base.size()), base.data(), line, text.c_str());
    std::fflush(log_stream);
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
  if (log_stream) std::fflush(log_stream);
  DiscardAllOutputs();
  std::exit(2);
}

int ErrorCount() { return error_count; }

FILE* LogStream() { return log_stream; }

std::string OpenLog(std::string_view program_path, std::string_view base, std::string_view extension) {
  CloseLog();
  std::string beside_program = LogPath(program_path, base, extension);
  std::string in_current = LogPath("", base, extension);
  for (const std::string& path : {beside_program, in_current}) {
    log_stream = std::fopen(path.c_str(), "w");
    if (log_stream) return path;
  }
  return {};
}

void SetLogStream(FILE* stream) { log_stream = stream; }

void CloseLog() {
  if (log_stream) std::fclose(log_stream);
  log_stream = nullptr;
}

void LogPrintf(const char* format, ...) {
  if (!log_stream) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(log_stream, format, args);
  va_end(args);
}

}  // namespace tools
