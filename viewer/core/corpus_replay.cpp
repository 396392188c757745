#include "viewer/core/corpus_replay.h"

#include "viewer/core/geometry.h"
#include "viewer/core/glarion.h"
#include "viewer/core/heap.h"
#include "viewer/core/lineinput.h"
#include "viewer/core/misc.h"

namespace viewer {

ReplayResult replay_geometry(const std::uint8_t* data, std::size_t size, std::FILE* console) {
  free_geometry();
  error_count = 0;
  error_mode = 0;
  std::FILE* saved_log = log_file;
  log_file = nullptr;
  console_out = console;
  input_file = std::tmpfile();
  if (size > 0) std::fwrite(data, 1, size, input_file);
  std::rewind(input_file);
  ExitSink previous = set_exit_sink(throwing_exit_sink);
  ReplayResult result{-1, 0, 0, nullptr};
  try {
    // Unlike the driver, a file without a valid format line is read as the
    // 3-D vertex form here, so that the reader sees it too.
    prescan_input();
    allocate_and_read();
    result.broken_invariant = model_invariant_failure();
  } catch (const ProgramExit& end) {
    result.status = end.status;
  }
  set_exit_sink(previous);
  result.input_form = input_form;
  result.error_count = error_count;
  std::fclose(input_file);
  input_file = nullptr;
  console_out = stdout;
  log_file = saved_log;
  free_geometry();
  return result;
}

}  // namespace viewer
