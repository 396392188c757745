/*
 * Tries a list of folders in turn for a file without a name and falls back to memory when none of
 * them takes one. The other functions produce folder names and merge them into such a list. The
 * descriptor passes to the caller, who closes it; no state is kept between calls.
 */
#include "common/unnamed_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace common {
namespace {

int open_in_folder(const std::string& folder, std::string_view name) {
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = folder;
  // back() needs at least one character, so an empty folder must not get this far; folder_list
  // drops such entries.
  if (pattern.back() != '/') pattern += '/';
  pattern.append(name);
  pattern += ".XXXXXX";
  fd = mkostemp(pattern.data(), O_CLOEXEC);
  // mkostemp has replaced the X's in place, so pattern now holds the real name.
  if (fd >= 0) unlink(pattern.c_str());
  return fd;
}

}  // namespace

std::string folder_of(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // Without this case "/TMP.TXT" would give an empty string.
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::vector<std::string> temporary_folders() {
  std::vector<std::string> folders;
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir && *tmpdir) folders.emplace_back(tmpdir);
  folders.emplace_back("/tmp");
  return folders;
}

std::vector<std::string> folder_list(std::initializer_list<std::string> first,
                                     const std::vector<std::string>& more) {
  std::vector<std::string> folders;
  auto add = [&folders](const std::string& folder) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  };
  for (const std::string& folder : first) add(folder);
  for (const std::string& folder : more) add(folder);
  return folders;
}

UnnamedFile open_unnamed_file(const std::vector<std::string>& folders, std::string_view name) {
  for (const std::string& folder : folders) {
    int fd = open_in_folder(folder, name);
    if (fd >= 0) return {fd, folder};
  }
  // A string_view need not end in a null byte, which memfd_create requires.
  std::string memory_name(name);
  return {memfd_create(memory_name.c_str(), MFD_CLOEXEC), ""};
}

}  // namespace common
