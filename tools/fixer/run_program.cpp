#include "tools/fixer/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace fendrel_test {
namespace {

struct ScratchFolders {
  std::vector<std::string> paths;
  ~ScratchFolders() {
    std::error_code ignored;
    for (const std::string& path : paths) std::filesystem::remove_all(path, ignored);
  }
};

ScratchFolders& Scratch() {
  static ScratchFolders folders;
  return folders;
}

[[noreturn]] void StartChild(const RunOptions& o, int in_fd, int err_fd) {
  dup2(in_fd, 0);
  dup2(err_fd, 2);
  close_range(3, ~0U, 0);  // the program starts with the standard streams only
  if (o.unprivileged && !tools::testing::TakeAccount(tools::testing::UnprivilegedAccount())) _exit(125);
  if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
  if (o.file_size_limit >= 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit then fails with EFBIG
    rlimit limit{rlim_t(o.file_size_limit), rlim_t(o.file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (o.cwd_removed && rmdir(o.cwd.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(o.argv0.c_str()));
  for (const std::string& a : o.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(o.program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

std::vector<RunResult> RunPrograms(const std::vector<RunOptions>& runs) {
  // Standard input comes from a file so that a large input cannot block the parent.
  std::vector<std::pair<pid_t, std::string>> started;
  for (const RunOptions& o : runs) {
    std::string folder = MakeScratchFolder();
    WriteFile(folder + "/stdin", o.input);
    int in_fd = open((folder + "/stdin").c_str(), O_RDONLY);
    int err_fd = open((folder + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = fork();
    if (pid == 0) StartChild(o, in_fd, err_fd);
    close(in_fd);
    close(err_fd);
    started.emplace_back(pid, folder);
  }
  std::vector<RunResult> results;
  for (const auto& [pid, folder] : started) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    RunResult run;
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    run.error = ReadFile(folder + "/stderr");
    results.push_back(run);
  }
  return results;
}

RunResult RunProgram(const RunOptions& options) { return RunPrograms({options}).front(); }

std::string MakeScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fendrel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
  Scratch().paths.push_back(pattern);
  return pattern;
}

}  // namespace fendrel_test
