#include "toolsupport/Temporaries.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <string_view>

#include "common/unnamed_file.h"

namespace tools {
namespace {

// Longest part of a target's name kept in its temporary's name.
constexpr std::size_t TEMPORARY_NAME_CHARS = 200;
constexpr std::size_t RANDOM_CHARS = 6;  // the XXXXXX that mkstemp fills

// A process that exists (EPERM: it exists but belongs to someone else).
bool ProcessExists(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// The process id in an entry ".<name>.<program>-<pid>.XXXXXX", or 0 when the entry is not a
// temporary of `program`.
long TemporaryOwner(std::string_view entry, std::string_view program) {
  if (entry.size() < RANDOM_CHARS + 1 || entry.front() != '.') return 0;
  entry.remove_suffix(RANDOM_CHARS);
  if (entry.back() != '.') return 0;
  entry.remove_suffix(1);
  std::size_t dash = entry.rfind('-');
  if (dash == std::string_view::npos || dash + 1 == entry.size() || entry.size() - dash > 11) return 0;
  long pid = 0;
  for (char c : entry.substr(dash + 1)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  std::string_view before = entry.substr(0, dash);
  if (!before.ends_with(program) || before.size() < program.size() + 2) return 0;
  if (before[before.size() - program.size() - 1] != '.') return 0;
  return pid;
}

}  // namespace

std::string ProgramName() {
  std::string name = program_invocation_short_name;
  // Kept to the characters a temporary's name can carry unambiguously.
  for (char& c : name)
    if (c == '/' || c == '.' || c == '-') c = '_';
  return name.empty() ? "program" : name.substr(0, 32);
}

std::string TemporaryPattern(const std::string& target) {
  std::string folder = common::folder_of(target);
  std::size_t slash = target.rfind('/');
  std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
  name.resize(std::min(name.size(), TEMPORARY_NAME_CHARS));
  return (folder == "/" ? "" : folder) + "/." + name + "." + ProgramName() + "-" + std::to_string(getpid()) +
         ".XXXXXX";
}

int RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  const std::string program = ProgramName();
  const long self = getpid();
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    long owner = TemporaryOwner(entry->d_name, program);
    if (owner <= 0 || owner == self || ProcessExists(owner)) continue;
    std::string path = (folder == "/" ? "" : folder) + "/" + entry->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) continue;
    if (std::remove(path.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

void RemoveStaleTemporariesOnce(const std::string& folder) {
  static std::set<std::string> cleaned;
  if (cleaned.insert(folder).second) RemoveStaleTemporaries(folder);
}

}  // namespace tools
