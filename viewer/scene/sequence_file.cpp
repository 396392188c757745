#include "viewer/scene/sequence_file.h"

#include <cstdio>

#include "viewer/core/misc.h"
#include "viewer/platform/outfile.h"
#include "viewer/platform/platform.h"

namespace viewer {
namespace {

std::string record;
bool recorded_any = false;

}  // namespace

bool write_file_safely(const std::string& path, const std::string& text) {
  return plat::write_output(path, [&text](std::FILE* f) {
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
  });
}

// A regular file is rewritten with the whole record; a pipe or device
// (written directly) gets only the new sequence, so nothing comes twice.
void record_sequence(const std::int32_t* seq, int n) {
  const std::string& path = plat::options().sequence_file;
  if (path.empty()) return;
  std::string added = recorded_any ? "\n" : "";
  recorded_any = true;
  char line[16];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(line, sizeof line, "%d\n", static_cast<int>(seq[i]));
    added += line;
  }
  record += added;
  const bool ok = plat::resolve_output(path).direct ? write_file_safely(path, added)
                                                    : write_file_safely(path, record);
  if (!ok)
    error_msg(MSG_WARNING, "v3chk", __LINE__, "Cannot write display sequence file ", path, "");
}

const std::string& recorded_sequences() { return record; }

void clear_recorded_sequences() {
  record.clear();
  recorded_any = false;
}

}  // namespace viewer
