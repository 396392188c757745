// Reads one geometry file given as bytes the way the driver does (pre-scan,
// allocation of the form's arrays, reading pass) with the console route
// writing to console and a fatal end caught; the arrays are freed again.
// Used by the fuzz target and by the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace viewer {

struct ReplayResult {
  int status;       // exit status of a fatal end, -1 when the reading finished
  int input_form;   // form found by the pre-scan
  int error_count;  // errors counted
  const char* broken_invariant;  // after a finished reading: null when the model is sound
};

ReplayResult replay_geometry(const std::uint8_t* data, std::size_t size, std::FILE* console);

}  // namespace viewer
