// Work files that only the program itself reads back (the viewer's saved screen areas, the fixer's
// rewritten stream): unnamed files in the first folder that takes one, else in memory, so that a run
// never stops for want of a place to put them. Shared by the viewer and the tools.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The folder part of a path: "." for a bare name, "/" for a name directly under the root.
std::string folder_of(std::string_view path);

// $TMPDIR (when set and not empty), then /tmp.
std::vector<std::string> temporary_folders();

// `first`, then `more`, each folder once, empty entries dropped.
std::vector<std::string> folder_list(std::initializer_list<std::string> first,
                                     const std::vector<std::string>& more = {});

struct UnnamedFile {
  int fd = -1;         // read-write, close-on-exec; -1 only when not even memory could be had
  std::string folder;  // where it lives; empty when it is held in memory
};

// An unnamed read-write file in the first of `folders` that takes one: O_TMPFILE where the file
// system has it, else a uniquely named file (`name` + ".XXXXXX") unlinked at once. When no folder
// takes one, a file in memory. Nothing is ever left in a folder.
UnnamedFile open_unnamed_file(const std::vector<std::string>& folders, std::string_view name);

}  // namespace common
