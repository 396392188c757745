#include "viewer/platform/outfile.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "toolsupport/Temporaries.h"

namespace plat {
namespace {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool in_proc(const std::string& path) {
  char* real = realpath(folder_of(path).c_str(), nullptr);
  const bool proc = real && std::string_view(real).starts_with("/proc/");
  std::free(real);
  return proc;
}

bool write_directly(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = write(f);
  ok = std::fflush(f) == 0 && ok;
  return std::fclose(f) == 0 && ok;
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

bool write_output(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  const OutputTarget target = resolve_output(path);
  if (target.direct) return write_directly(path, write);
  tools::RemoveStaleTemporaries(folder_of(target.file));
  std::string temp = tools::TemporaryPattern(target.file);
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    std::remove(temp.c_str());
    return false;
  }
  bool ok = write(f);
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), target.file.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace plat
