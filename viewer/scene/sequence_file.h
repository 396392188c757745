// The --sequence file: every display sequence computed in this run, one
// surface number a line, a blank line between two computations, so that an
// order can be checked without a picture.
#pragma once

#include <cstdint>
#include <string>

namespace viewer {

// When plat::options() names a sequence file: appends seq[1..n] to the
// run's record and rewrites that file with the whole record (temporary file
// beside it, then renamed over it, so a failed write keeps the old file); a
// pipe or device named there gets each new sequence as it comes.
void record_sequence(const std::int32_t* seq, int n);

// The record so far and the file writer, for tests.
const std::string& recorded_sequences();
void clear_recorded_sequences();
bool write_file_safely(const std::string& path, const std::string& text);

}  // namespace viewer
