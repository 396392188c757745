// Small file helpers shared by the tests of the tool folders and the end-to-end tests (not linked
// into any program).
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tools::testing {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "toolsupport-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Makes standard input read `answers` (the words typed at prompts).
inline void FeedStdin(const TempDir& dir, const std::string& answers) {
  std::string path = dir.File("stdin.txt");
  WriteBytes(path, answers);
  if (!std::freopen(path.c_str(), "r", stdin)) std::abort();
}

// Number of entries in a folder (to see that no temporary file was left behind).
inline int EntryCount(const std::string& folder) {
  int count = 0;
  for (auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++count;
  }
  return count;
}

// The names of a folder's entries, sorted.
inline std::vector<std::string> EntryNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A log with its clock readings replaced by "*" ("Time:  *", "   * seconds ...") and the source
// line numbers of message locations by 0.
inline std::string MaskedLog(const std::string& log) {
  std::istringstream in(log);
  std::string masked, line;
  while (std::getline(in, line)) {
    const std::size_t seconds = line.find(" seconds for all ");
    const std::size_t location = line.find(", line ");
    if (line.rfind("Time:  ", 0) == 0) {
      line = "Time:  *";
    } else if (seconds != std::string::npos && line.find_first_not_of(" .0123456789") == seconds + 1) {
      line = "   *" + line.substr(seconds);
    } else if (line.find("  (file ") != std::string::npos && location != std::string::npos && line.back() == ')') {
      line = line.substr(0, location) + ", line 0)";
    }
    masked += line + "\n";
  }
  return masked;
}

// The account a test runs a program under so that permission bits apply to it: the test's own,
// or "nobody" (uid and gid 65534 where there is no such entry) for the superuser, whom they do not
// stop.
struct Account {
  uid_t uid = getuid();
  gid_t gid = getgid();
  bool drop = false;  // the superuser's stand-in, to be taken by the child with TakeAccount
};

inline Account UnprivilegedAccount() {
  Account account;
  if (geteuid() != 0) return account;
  const passwd* nobody = getpwnam("nobody");
  account.uid = nobody ? nobody->pw_uid : 65534;
  account.gid = nobody ? nobody->pw_gid : 65534;
  account.drop = true;
  return account;
}

// In a forked child before the program starts: takes the stand-in account; false when it cannot.
inline bool TakeAccount(const Account& account) {
  return !account.drop || (setgroups(0, nullptr) == 0 && setgid(account.gid) == 0 && setuid(account.uid) == 0);
}

// What a program run left: its exit status (-1 when it did not exit normally) and its output.
struct Run {
  int status;
  std::string out;
  std::string err;
};

// Runs `program` with `args` as a user would from `folder`, typing `input` on standard input.
inline Run RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                      const TempDir& folder) {
  std::string in = folder.File(".run-in"), out = folder.File(".run-out"), err = folder.File(".run-err");
  WriteBytes(in, input);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.path().c_str()) != 0) _exit(127);
    int fds[3] = {open(in.c_str(), O_RDONLY), open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                  open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    for (int k = 0; k < 3; ++k) dup2(fds[k], k);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  Run run{WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, ReadBytes(out), ReadBytes(err)};
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

}  // namespace tools::testing
