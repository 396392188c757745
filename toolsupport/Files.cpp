#include "toolsupport/Files.h"

#include "common/unnamed_file.h"
#include "toolsupport/Message.h"
#include "toolsupport/Temporaries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

namespace tools {
namespace {

// An output in progress: its temporary file (empty when written in place) and the target.
struct PendingOutput {
  std::string temporary;
  std::string target;
};

std::map<FILE*, PendingOutput>& Pending() {
  static std::map<FILE*, PendingOutput> pending;
  return pending;
}

void RemoveTemporary(const PendingOutput& output) {
  if (!output.temporary.empty()) std::remove(output.temporary.c_str());
}

void RemoveTemporariesAtExit() {
  for (auto& [stream, output] : Pending()) RemoveTemporary(output);
}

bool IsWriteMode(const char* mode) { return mode[0] == 'w'; }

// Where an output named `path` goes. A symbolic link is followed to the file it names, so that the
// link stays and that file is replaced. What is not a regular file (a terminal, a pipe, a device)
// and the process's own descriptors (/dev/stdout, /proc/self/fd/N) are written in place: a rename
// would put a plain file where the device or link was.
struct OutputTarget {
  std::string path;
  bool in_place;
};

bool InProcFolder(const std::string& path) {
  char* real = realpath(common::folder_of(path).c_str(), nullptr);
  bool in_proc = real && std::string_view(real).starts_with("/proc/");
  std::free(real);
  return in_proc;
}

OutputTarget ResolveOutput(const std::string& path) {
  std::string file = path;
  struct stat st;
  for (int links = 0; links < 40 && lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++links) {
    if (InProcFolder(file)) return {path, true};
    char target[4096];
    ssize_t length = readlink(file.c_str(), target, sizeof target);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) break;
    std::string next(target, static_cast<std::size_t>(length));
    file = next.front() == '/' ? next : common::folder_of(file) + "/" + next;
  }
  if (InProcFolder(file)) return {path, true};
  if (stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return {path, true};
  return {file, false};
}

// Opens a file for reading; a folder is refused like a name that does not open.
FILE* OpenForReading(const std::string& path, const char* mode) {
  FILE* stream = std::fopen(path.c_str(), mode);
  struct stat st;
  if (stream && fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

// Reads one whitespace-delimited word from standard input; false at end of input. A word longer
// than PATH_MAX_CHARS is read to its end but only PATH_MAX_CHARS + 1 characters are kept: the
// caller sees it is too long, and its tail cannot become the answer to the next prompt.
bool ReadWord(std::string& word) {
  word.clear();
  int c;
  while ((c = std::fgetc(stdin)) != EOF && std::isspace(c)) {
  }
  while (c != EOF && !std::isspace(c)) {
    if (word.size() <= PATH_MAX_CHARS) word += static_cast<char>(c);
    c = std::fgetc(stdin);
  }
  return !word.empty();
}

void FailedToOpen(const std::string& path);

// Whether `path` settles an output name; writes the refusal lines when it does not.
bool AcceptOutput(const std::string& path, std::initializer_list<std::string_view> inputs) {
  for (std::string_view input : inputs) {
    if (SameFile(path, std::string(input))) {
      std::fprintf(stderr, "Error! Output file is the same file as input: %s\nTry again.\n", path.c_str());
      return false;
    }
  }
  // The log is written through the whole run: the output would be emptied by it, or replace it.
  if (!LogFilePath().empty() && SameFile(path, LogFilePath())) {
    std::fprintf(stderr, "Error! Output file is the program's log: %s\nTry again.\n", path.c_str());
    return false;
  }
  if (CanCreate(path)) return true;
  FailedToOpen(path);
  return false;
}

// A pipe or socket gives its data once: a file that is opened again later (the check form) or read
// in two passes (the reread form) cannot be one. It is refused before it is opened, since opening a
// pipe waits for a writer.
bool ReadsOnlyOnce(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

void FailedToOpen(const std::string& path) {
  std::fprintf(stderr, "Error! Failed to open: %s\nTry again.\n", path.c_str());
}

// One try of a name in PromptOpen: true when it is settled (with `stream` set for the open form).
bool TryName(const std::string& path, const char* mode, PromptForm form,
             std::initializer_list<std::string_view> inputs, FILE*& stream) {
  // Not tried at all: "Failed to open" would send the user looking for a fault in a file that exists.
  if (path.size() > PATH_MAX_CHARS) {
    std::fprintf(stderr, "Error! File name longer than %zu characters: %s\nTry again.\n", PATH_MAX_CHARS, path.c_str());
    return false;
  }
  if (IsWriteMode(mode)) {
    if (!AcceptOutput(path, inputs)) return false;
    if (form == PromptForm::Check) return true;
    stream = OpenOutput(path, mode);
  } else {
    if (form != PromptForm::Open && ReadsOnlyOnce(path)) {
      std::fprintf(stderr, "Error! Input file cannot be read a second time: %s\nTry again.\n", path.c_str());
      return false;
    }
    stream = OpenForReading(path, mode);
    if (stream && form == PromptForm::Check) {
      std::fclose(stream);
      stream = nullptr;
      return true;
    }
  }
  if (!stream) FailedToOpen(path);
  return stream != nullptr;
}

// Standard input has ended at a prompt: one line, and the tool ends instead of asking forever.
[[noreturn]] void EndOfInput(std::string_view prompt) {
  std::fprintf(stderr, "\nError! Input ended while waiting for: %.*s\n", static_cast<int>(prompt.size()),
               prompt.data());
  DiscardAllOutputs();
  std::exit(1);
}

}  // namespace

std::string LogPath(std::string_view program_path, std::string_view base, std::string_view extension) {
  std::string path;
  std::size_t slash = program_path.find_last_of('/');
  if (slash != std::string_view::npos) path.assign(program_path.substr(0, slash + 1));
  path.append(base);
  if (!extension.empty() && extension.front() != '.') path += '.';
  path.append(extension);
  return path;
}

FILE* PromptOpen(std::string_view prompt, std::string& path, const char* mode, PromptForm form,
                 std::initializer_list<std::string_view> inputs) {
  for (;;) {
    FILE* stream = nullptr;
    if (!path.empty() && TryName(path, mode, form, inputs, stream)) return stream;
    std::fprintf(stderr, "%.*s: ", static_cast<int>(prompt.size()), prompt.data());
    std::fflush(stderr);
    if (!ReadWord(path)) EndOfInput(prompt);
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CanCreate(const std::string& path) {
  OutputTarget target = ResolveOutput(path);
  struct stat st;
  if (stat(target.path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    if (access(target.path.c_str(), W_OK) != 0) return false;
    if (target.in_place) return true;
  }
  // The file is replaced by a rename from its folder, so the folder must take a new file.
  std::string folder = common::folder_of(target.path);
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

FILE* OpenOutput(const std::string& path, const char* mode) {
  static bool cleanup_registered = false;
  if (!cleanup_registered) {
    Pending();  // constructed before the handler is registered, so it outlives the handler
    std::atexit(RemoveTemporariesAtExit);
    cleanup_registered = true;
  }
  auto [target, in_place] = ResolveOutput(path);
  if (in_place) {
    FILE* stream = std::fopen(target.c_str(), mode);
    if (stream) Pending()[stream] = PendingOutput{"", target};
    return stream;
  }
  RemoveStaleTemporariesOnce(common::folder_of(target));
  std::string temporary = TemporaryPattern(target);
  int fd = mkstemp(temporary.data());
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, mode);
  if (!stream) {
    int saved = errno;
    close(fd);
    std::remove(temporary.c_str());
    errno = saved;
    return nullptr;
  }
  Pending()[stream] = PendingOutput{temporary, target};
  return stream;
}

bool CommitOutput(FILE* stream) {
  auto found = Pending().find(stream);
  if (found == Pending().end()) return false;
  PendingOutput output = found->second;
  Pending().erase(found);
  if (output.temporary.empty()) {  // written in place
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    return (std::fclose(stream) == 0) && ok;
  }
  bool ok = std::fflush(stream) == 0 && !std::ferror(stream) && fsync(fileno(stream)) == 0;
  // A new file gets the permissions of an ordinary created file; an existing one keeps its own.
  struct stat st;
  mode_t permissions = 0666;
  if (stat(output.target.c_str(), &st) == 0) {
    permissions = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    permissions &= ~mask;
  }
  ok = ok && fchmod(fileno(stream), permissions) == 0;
  ok = (std::fclose(stream) == 0) && ok;
  ok = ok && std::rename(output.temporary.c_str(), output.target.c_str()) == 0;
  if (!ok) std::remove(output.temporary.c_str());
  return ok;
}

void StartWriteback(FILE* stream) {
  if (std::fflush(stream) != 0) return;  // the error stays on the stream for the commit
#if defined(__linux__)
  sync_file_range(fileno(stream), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void DiscardOutput(FILE* stream) {
  auto found = Pending().find(stream);
  if (found == Pending().end()) return;
  std::fclose(stream);
  RemoveTemporary(found->second);
  Pending().erase(found);
}

void DiscardAllOutputs() {
  for (auto& [stream, output] : Pending()) {
    std::fclose(stream);
    RemoveTemporary(output);
  }
  Pending().clear();
}

}  // namespace tools
