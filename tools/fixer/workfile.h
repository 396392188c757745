// The two work files of a run ("TMP" and "ADD"): unnamed files in the program's folder; when that
// folder cannot hold them, in the data file's folder, $TMPDIR or /tmp, and when none can, in
// memory. Being unnamed, they cannot collide with the work files of another run, vanish when
// closed, and never stop a run for want of a place.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace fendrel {

struct WorkFile {
  std::string path;      // for messages: <folder>/TMP.TXT, or TMP.TXT (in memory)
  FILE* stream = nullptr;
};

// Opens a work file for writing and later reading back, or FATAL with
// "Failed to open temporary file: " and the path when not even memory can be had.
WorkFile OpenWorkFile(std::string_view program_path, std::string_view base, std::string_view data_path);

// Closes the stream; nothing is left on disk.
void CloseWorkFile(WorkFile& file);

// Flushes the stream and makes it readable from its start; FATAL when the writes failed.
void RewindWorkFile(WorkFile& file);

}  // namespace fendrel
