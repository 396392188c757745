// The scratch file of a replay function (fuzz targets and the replay of their seed corpora): the
// readers take a path, so each input is written to one file of this process, made on first use
// as /tmp/NAME-XXXXXX and removed at exit. Not linked into any program.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tools {

class ReplayFile {
 public:
  explicit ReplayFile(const std::string& name) : path_("/tmp/" + name + "-XXXXXX") {
    int fd = mkstemp(path_.data());
    if (fd < 0) std::abort();
    close(fd);
  }
  ~ReplayFile() { std::remove(path_.c_str()); }
  ReplayFile(const ReplayFile&) = delete;
  ReplayFile& operator=(const ReplayFile&) = delete;

  // Makes the bytes the file's whole content; returns its path.
  const std::string& Write(const std::uint8_t* data, std::size_t size) const {
    FILE* file = std::fopen(path_.c_str(), "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) std::abort();
    return path_;
  }

 private:
  std::string path_;
};

}  // namespace tools
