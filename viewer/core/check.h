// Glarion --check: the pre-scan and the reader of each geometry file run
// without a window, console route or log; every message is printed as
// FILE:LINE: error: TEXT (or warning, note), then one summary line a file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace viewer {

// Checks every file in turn, printing on out; returns EXIT_NORMAL when no
// file had an error, else EXIT_FATAL. A file that is not a geometry file at
// all (empty, binary, a VF file, text without format and end lines) is named
// in one line and counts as an error.
int check_geometry_files(const std::vector<std::string>& paths, std::FILE* out);

// Why the bytes at the start of a file (all of it, or its first 64 KB) are
// not a geometry file, or "" when they may be one.
std::string not_geometry_reason(const std::string& start, bool whole_file);

}  // namespace viewer
