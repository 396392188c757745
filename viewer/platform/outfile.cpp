#include "viewer/platform/outfile.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "common/unnamed_file.h"
#include "toolsupport/Temporaries.h"
#include "viewer/platform/keyscript.h"
#include "viewer/platform/platform.h"

namespace plat {
namespace {

using common::folder_of;

bool in_proc(const std::string& path) {
  char* real = realpath(folder_of(path).c_str(), nullptr);
  const bool proc = real && std::string_view(real).starts_with("/proc/");
  std::free(real);
  return proc;
}

// The errno of the first step that failed, kept through the clean-up after it.
struct FirstError {
  int code = 0;
  bool check(bool ok) {
    if (!ok && code == 0) code = errno != 0 ? errno : EIO;
    return ok;
  }
  bool fail() const {
    errno = code;
    return false;
  }
};

bool write_directly(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  FirstError error;
  error.check(write(f));
  error.check(std::fflush(f) == 0);
  error.check(std::fclose(f) == 0);
  return error.code == 0 || error.fail();
}

}  // namespace

OutputTarget resolve_output(const std::string& path) {
  std::string file = path;
  struct stat st;
  for (int links = 0; links < 40 && lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++links) {
    if (in_proc(file)) return {path, true};  // /dev/stdout and the like end in /proc
    char target[PATH_MAX];
    const ssize_t length = readlink(file.c_str(), target, sizeof target);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) break;
    const std::string next(target, static_cast<std::size_t>(length));
    file = next.front() == '/' ? next : folder_of(file) + "/" + next;
  }
  if (in_proc(file)) return {path, true};
  if (stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return {path, true};
  return {file, false};
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  const bool a_exists = stat(a.c_str(), &sa) == 0, b_exists = stat(b.c_str(), &sb) == 0;
  if (a_exists && b_exists)
    return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a_exists || b_exists) return false;
  std::error_code error_a, error_b;
  const std::filesystem::path pa = std::filesystem::weakly_canonical(resolve_output(a).file, error_a);
  const std::filesystem::path pb = std::filesystem::weakly_canonical(resolve_output(b).file, error_b);
  return !error_a && !error_b && pa == pb;
}

std::vector<std::string> batch_outputs() {
  std::vector<std::string> files;
  if (!options().final_picture.empty()) files.push_back(options().final_picture);
  if (!options().sequence_file.empty()) files.push_back(options().sequence_file);
  std::vector<ScriptStep> steps;
  std::string error;
  if (parse_key_script(options().key_script, steps, error))
    for (const ScriptStep& step : steps)
      if (step.kind == ScriptStep::Kind::Shot) files.push_back(step.path);
  return files;
}

bool write_output(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  errno = 0;
  const OutputTarget target = resolve_output(path);
  if (target.direct) return write_directly(path, write);
  tools::RemoveStaleTemporariesOnce(folder_of(target.file));
  std::string temp = tools::TemporaryPattern(target.file);
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::FILE* f = fdopen(fd, "wb");
  FirstError error;
  if (!error.check(f != nullptr)) {
    ::close(fd);
    std::remove(temp.c_str());
    return error.fail();
  }
  error.check(write(f));
  error.check(std::fflush(f) == 0);
  error.check(fsync(fileno(f)) == 0);
  error.check(std::fclose(f) == 0);
  if (error.code == 0) error.check(std::rename(temp.c_str(), target.file.c_str()) == 0);
  if (error.code == 0) return true;
  std::remove(temp.c_str());
  return error.fail();
}

}  // namespace plat
