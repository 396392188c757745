#include "viewer/core/glarion.h"

namespace viewer {

const char* const usage_text =
    "\n    GLARION - graphic display of view factor vertex/surface data file.\n\n"
    "      GLARIONx  input_file \n\n";

bool asks_for_usage(const std::vector<std::string>& args) {
  return !args.empty() && !args[0].empty() && args[0][0] == '?';
}
void open_log(const char*) {}
void close_log() {}
void open_input(const std::vector<std::string>&) {}
void read_geometry() {}
void write_final_report() {}

}  // namespace viewer
