#include "viewer/core/outputs.h"

#include <sys/stat.h>

#include "viewer/console/grcons.h"
#include "viewer/core/geometry.h"
#include "viewer/core/glarion.h"
#include "viewer/core/misc.h"
#include "viewer/platform/outfile.h"
#include "viewer/platform/platform.h"

namespace viewer {
namespace {

// The inputs other than the geometry file: key files and the message files
// the console may read.
std::vector<std::string> other_inputs() {
  std::vector<std::string> inputs = plat::options().key_files;
  const std::vector<std::string> messages = gr_message_file_paths();
  inputs.insert(inputs.end(), messages.begin(), messages.end());
  return inputs;
}

// The open log is known by its file, wherever it was opened; without one,
// by its usual name.
bool is_log(const std::string& name) {
  struct stat a, b;
  if (log_file != nullptr && log_file != stdout && fstat(fileno(log_file), &b) == 0)
    return stat(name.c_str(), &a) == 0 && S_ISREG(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  return plat::same_file(name, LOG_FILE_NAME);
}

[[noreturn]] void refuse(const char* what, const std::string& name) {
  error_msg(MSG_FATAL, "glarion", __LINE__, what, name, "");
  program_exit(EXIT_FATAL);
}

// The sequence file is text rewritten after each computation: a picture
// written to the same file would replace it, or it the picture.
void refuse_sequence_that_is_a_picture(std::vector<std::string> outputs) {
  const std::string& sequence = plat::options().sequence_file;
  if (sequence.empty()) return;
  outputs.erase(outputs.begin() + (plat::options().final_picture.empty() ? 0 : 1));  // its own entry
  for (const std::string& picture : outputs)
    if (plat::same_file(picture, sequence)) refuse("Sequence file is also a picture: ", sequence);
}

}  // namespace

std::vector<std::string> files_read(const std::vector<std::string>& args) {
  std::vector<std::string> inputs = other_inputs();
  if (!args.empty()) inputs.insert(inputs.begin(), args[0]);
  return inputs;
}

void refuse_inputs_that_are_own_files(const std::vector<std::string>& args) {
  for (const std::string& input : files_read(args)) {
    if (plat::same_file(input, LOG_FILE_NAME)) refuse("Input file is the viewer's log: ", input);
    if (plat::same_file(input, SCRATCH_FILE_NAME)) refuse("Input file is the viewer's scratch file: ", input);
  }
}

void refuse_outputs_that_are_inputs() {
  if (plat::same_file(input_name, SCRATCH_FILE_NAME)) refuse("Input file is the viewer's scratch file: ", input_name);
  std::vector<std::string> inputs = other_inputs();
  inputs.insert(inputs.begin(), input_name);
  const std::vector<std::string> outputs = plat::batch_outputs();
  refuse_sequence_that_is_a_picture(outputs);
  for (const std::string& output : outputs) {
    for (const std::string& input : inputs)
      if (plat::same_file(output, input)) refuse("Output file is the same file as input: ", output);
    if (is_log(output)) refuse("Output file is the viewer's log: ", output);
    if (plat::same_file(output, SCRATCH_FILE_NAME)) refuse("Output file is the viewer's scratch file: ", output);
  }
}

}  // namespace viewer
