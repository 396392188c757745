/*
 * Keeps fixed-length records of doubles in an unnamed temporary file and reads them back by index.
 * The constructor opens the descriptor and the destructor closes it; Write and Read turn a record
 * index into a byte offset and leave the repeating of short transfers to Transfer. The offset goes
 * with each call, so the shared file position plays no part and threads can work on different
 * records.
 */
#include "tools/emittance/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/unnamed_file.h"
#include "toolsupport/Message.h"

namespace tolvane {
namespace {

constexpr std::string_view kModule = "Tolvane";

// pwrite/pread until the whole range is done.
template <class Op, class Ptr>
bool Transfer(Op op, int fd, Ptr data, std::size_t bytes, off_t offset) {
  while (bytes > 0) {
    const ssize_t done = op(fd, data, bytes, offset);
    // A signal came before anything was moved, so the same range is tried again.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      // A result of 0 sets no errno, and callers report the failure through errno.
      if (done == 0) errno = EIO;
      return false;
    }
    data += done;
    bytes -= static_cast<std::size_t>(done);
    offset += done;
  }
  return true;
}

}  // namespace

// Only this program reads the file back, so a folder that cannot take it never stops the run:
// $TMPDIR, then /tmp, then memory.
ScratchFile::ScratchFile() {
  fd_ = common::open_unnamed_file(common::temporary_folders(), "Tolvane").fd;
  if (fd_ < 0)
    tools::Fatal(kModule, __LINE__,
                 {" Cannot create the temporary file for the exchange solutions in $TMPDIR, /tmp or memory: ",
                  std::strerror(errno)});
}

ScratchFile::~ScratchFile() { close(fd_); }

bool ScratchFile::Write(long index, long record_length, const double* values) const {
  // Widened before multiplying; record 3 of 1000 doubles starts at byte 24000.
  const off_t offset = static_cast<off_t>(index) * record_length * static_cast<off_t>(sizeof(double));
  return Transfer(pwrite, fd_, reinterpret_cast<const char*>(values), record_length * sizeof(double), offset);
}

bool ScratchFile::Read(long index, long record_length, long count, double* values) const {
  // record_length places the record, count alone sets how much is read.
  const off_t offset = static_cast<off_t>(index) * record_length * static_cast<off_t>(sizeof(double));
  return Transfer(pread, fd_, reinterpret_cast<char*>(values), count * sizeof(double), offset);
}

void ScratchWriteFailed(int error_number) {
  tools::Fatal(kModule, __LINE__,
               {" Cannot write the temporary file of the exchange solutions (disk full?): ",
                std::strerror(error_number)});
}

void ScratchReadFailed(int error_number) {
  tools::Fatal(kModule, __LINE__,
               {" Cannot read back the temporary file of the exchange solutions: ", std::strerror(error_number)});
}

}  // namespace tolvane
