// Messages of the console tools: console (standard error), the log stream and the error count.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tools {

// Message levels; the level words are "NOTE", "WARNING", "ERROR", "FATAL".
constexpr int MSG_NOTE = 0;
constexpr int MSG_WARNING = 1;
constexpr int MSG_ERROR = 2;
constexpr int MSG_FATAL = 3;

// Writes the level word and " " + pieces (cut at 255 characters) to standard error and, when the
// log is open, the level word, "  (file <base>, line <line>)" and the text to the log. The pieces
// end at the first empty one. Level 2 counts an error; level 3 ends the process with status 2.
// A negative level only returns the count; below -1 it also resets the count to 0.
// `source` is normally __FILE__: only its base name without extension is printed.
int Message(int level, std::string_view source, int line, std::initializer_list<std::string_view> pieces);

// Message at level 3, for call sites that need the compiler to know control ends there.
[[noreturn]] void Fatal(std::string_view source, int line, std::initializer_list<std::string_view> pieces);

// The one exit of a FATAL message: flushes the log, removes unfinished output files, exit status 2.
[[noreturn]] void FatalExit();

// Replaces the process exit of a FATAL message, for tests and fuzz targets that read many inputs in
// one process: the handler runs after the flushes and must throw (ThrowFatal throws FatalStop);
// should it return, the process exits. nullptr restores the exit. Returns the previous handler.
struct FatalStop {};
using FatalHandler = void (*)();
FatalHandler SetFatalHandler(FatalHandler handler);
[[noreturn]] void ThrowFatal();

// The number of ERROR messages so far.
int ErrorCount();

// The process-wide log stream; nullptr until a driver opens it.
FILE* LogStream();

// Opens (truncating) the tool's log at LogPath(program_path, base, extension); when that cannot be
// created, at base+extension in the current directory; when that fails too, runs without a log.
// Returns the path of the log opened, or an empty string when none could be opened. A place that
// is the same file as one of `inputs` (the names given as arguments) is FATAL before it is emptied:
// "Input file is the program's log: <name>".
// A write to the log that fails (full disk) gives one console line, "WARNING Cannot write log
// <path>: <reason>", and the log is not written further; the log is flushed at exit.
std::string OpenLog(std::string_view program_path, std::string_view base, std::string_view extension,
                    std::initializer_list<std::string_view> inputs = {});

// The path the log was opened under; empty when no log is open or it is a stream set by SetLogStream.
const std::string& LogFilePath();

// Installs a stream as the log (tests, or a driver with its own placement); nullptr closes nothing.
void SetLogStream(FILE* stream);

// Flushes and closes the log, if open.
void CloseLog();

// printf to the log when it is open; does nothing otherwise.
[[gnu::format(printf, 1, 2)]] void LogPrintf(const char* format, ...);

}  // namespace tools
