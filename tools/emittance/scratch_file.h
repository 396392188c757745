// The anonymous temporary file that holds the exchange solutions: an unnamed file in the folder
// for temporary files ($TMPDIR, else /tmp, else memory), so it disappears when closed.
#pragma once

#include <cstddef>

namespace tolvane {

class ScratchFile {
 public:
  ScratchFile();  // FATAL when the file cannot be created
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Record `index` (0-based) of `record_length` doubles; both return false on failure, errno set.
  // Safe to call from several threads for different records.
  bool Write(long index, long record_length, const double* values) const;
  bool Read(long index, long record_length, long count, double* values) const;

 private:
  int fd_ = -1;
};

// FATAL messages for a failed write or read of the scratch file, with the system's reason.
[[noreturn]] void ScratchWriteFailed(int error_number);
[[noreturn]] void ScratchReadFailed(int error_number);

}  // namespace tolvane
