#include "tools/fixer/workfile.h"

#include <unistd.h>

#include "common/unnamed_file.h"
#include "tools/fixer/module.h"
#include "toolsupport/Files.h"
#include "toolsupport/Message.h"

namespace fendrel {

WorkFile OpenWorkFile(std::string_view program_path, std::string_view base, std::string_view data_path) {
  std::string name = std::string(base) + ".TXT";
  std::string documented = tools::LogPath(program_path, base, ".TXT");
  std::vector<std::string> folders =
      common::folder_list({common::folder_of(documented), common::folder_of(data_path)},
                          common::temporary_folders());
  common::UnnamedFile unnamed = common::open_unnamed_file(folders, name);
  WorkFile file;
  file.path = unnamed.folder.empty() ? name + " (in memory)"
              : unnamed.folder == "." ? name
                                      : unnamed.folder + (unnamed.folder.back() == '/' ? "" : "/") + name;
  if (unnamed.fd >= 0) file.stream = fdopen(unnamed.fd, "w+");
  if (!file.stream) {
    if (unnamed.fd >= 0) close(unnamed.fd);
    tools::Fatal(MODULE, __LINE__, {"Failed to open temporary file: ", documented});
  }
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
