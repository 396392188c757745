#include "tools/fixer/workfile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "tools/fixer/module.h"
#include "toolsupport/Files.h"
#include "toolsupport/Message.h"

namespace fendrel {
namespace {

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// An unnamed file in `folder`; where the file system has no unnamed files, a uniquely named one
// that is unlinked at once.
int OpenAnonymous(const std::string& folder, const std::string& name) {
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = (folder.back() == '/' ? folder : folder + "/") + name + ".XXXXXX";
  fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) unlink(pattern.c_str());
  return fd;
}

FILE* OpenIn(const std::string& path, std::string_view base) {
  int fd = OpenAnonymous(FolderOf(path), std::string(base) + ".TXT");
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, "w+");
  if (!stream) close(fd);
  return stream;
}

}  // namespace

WorkFile OpenWorkFile(std::string_view program_path, std::string_view base) {
  WorkFile file{tools::LogPath(program_path, base, ".TXT"), nullptr};
  file.stream = OpenIn(file.path, base);
  if (!file.stream) {
    file.path = tools::LogPath("", base, ".TXT");
    file.stream = OpenIn(file.path, base);
  }
  if (!file.stream) tools::Fatal(MODULE, __LINE__, {"Failed to open temporary file: ", file.path});
  return file;
}

void CloseWorkFile(WorkFile& file) {
  if (file.stream) std::fclose(file.stream);
  file.stream = nullptr;
}

void RewindWorkFile(WorkFile& file) {
  if (std::fflush(file.stream) != 0 || std::ferror(file.stream))
    tools::Fatal(MODULE, __LINE__, {"Failed to write temporary file: ", file.path});
  std::rewind(file.stream);
}

}  // namespace fendrel
