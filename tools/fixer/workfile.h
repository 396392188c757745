// The two work files of a run ("TMP" and "ADD"): anonymous files in the program's folder, or in
// the current directory when that folder cannot hold them. Being anonymous, they cannot collide
// with the work files of another run and vanish when closed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace fendrel {

struct WorkFile {
  std::string path;      // the documented name, for messages: <program folder>/TMP.TXT or TMP.TXT
  FILE* stream = nullptr;
};

// Opens a work file for writing and later reading back, or FATAL with
// "Failed to open temporary file: " and the path.
WorkFile OpenWorkFile(std::string_view program_path, std::string_view base);

// Closes the stream; nothing is left on disk.
void CloseWorkFile(WorkFile& file);

// Flushes the stream and makes it readable from its start; FATAL when the writes failed.
void RewindWorkFile(WorkFile& file);

}  // namespace fendrel
