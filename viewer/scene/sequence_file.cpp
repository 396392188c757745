#include "viewer/scene/sequence_file.h"

#include <cstdio>
#include <unistd.h>

#include "viewer/core/misc.h"
#include "viewer/platform/platform.h"

namespace viewer {
namespace {

std::string record;
bool recorded_any = false;

}  // namespace

bool write_file_safely(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}

void record_sequence(const std::int32_t* seq, int n) {
  const std::string& path = plat::options().sequence_file;
  if (path.empty()) return;
  if (recorded_any) record += '\n';
  recorded_any = true;
  char line[16];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(line, sizeof line, "%d\n", static_cast<int>(seq[i]));
    record += line;
  }
  if (!write_file_safely(path, record))
    error_msg(MSG_WARNING, "v3chk", __LINE__, "Cannot write display sequence file ", path, "");
}

const std::string& recorded_sequences() { return record; }

void clear_recorded_sequences() {
  record.clear();
  recorded_any = false;
}

}  // namespace viewer
