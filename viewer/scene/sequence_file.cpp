#include "viewer/scene/sequence_file.h"

#include <cerrno>
#include <cstdio>

#include "viewer/core/misc.h"
#include "viewer/platform/outfile.h"
#include "viewer/platform/platform.h"

namespace viewer {
namespace {

std::string record;
bool recorded_any = false;
std::FILE* direct_stream = nullptr;  // a pipe or device, open for the whole run

// A pipe's reader would see the end of its input at a close, so the stream
// stays open and each sequence is flushed through it.
bool write_directly(const std::string& path, const std::string& text) {
  if (!direct_stream) direct_stream = std::fopen(path.c_str(), "wb");
  if (!direct_stream) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), direct_stream) == text.size();
  return std::fflush(direct_stream) == 0 && ok;
}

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
  errno = 0;
  const bool ok = plat::resolve_output(path).direct ? write_directly(path, added)
                                                    : write_file_safely(path, record);
  if (!ok) {
    // Counted first: the message window waits for a key, and the run may end there.
    plat::report_sequence_failure(path, errno != 0 ? errno : EIO);
    error_msg(MSG_WARNING, "v3chk", __LINE__, "Cannot write display sequence file ", path, "");
  }
}

const std::string& recorded_sequences() { return record; }

void clear_recorded_sequences() {
  record.clear();
  recorded_any = false;
  if (direct_stream) std::fclose(direct_stream);
  direct_stream = nullptr;
}

}  // namespace viewer
