// Glarion: the geometry viewer's entry.
#include <cstdio>
#include <string>
#include <vector>

#include "viewer/core/check.h"
#include "viewer/core/glarion.h"
#include "viewer/core/misc.h"
#include "viewer/core/outputs.h"
#include "viewer/platform/platform.h"
#include "viewer/scene/session.h"

namespace {

// The first option given that only a drawing run uses, or nullptr: --check
// draws nothing, so such an option would be ignored without a word.
const char* drawing_option(const plat::Options& o) {
  if (!o.final_picture.empty()) return "--picture";
  if (!o.key_files.empty()) return "--keys-file";
  if (!o.key_script.empty()) return "--keys";
  if (!o.sequence_file.empty()) return "--sequence";
  if (o.view_point) return "--view";
  if (o.hide_back) return "--hide-back";
  if (o.zoom != 1) return "--zoom";
  if (o.centre) return "--centre";
  if (o.colour_mode != 0) return "--colour";
  if (o.backend == plat::Backend::Headless) return "--headless";
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  if (!plat::parse_options(args, error)) {
    std::fprintf(stderr, "Glarion: %s\n", error.c_str());
    return viewer::EXIT_USAGE;
  }
  const bool question = argc > 1 && argv[1][0] == '?';
  if (!question && (plat::options().help || plat::options().version)) {
    std::fputs(plat::options().help ? viewer::help_text : viewer::version_line().c_str(), stdout);
    return viewer::EXIT_NORMAL;
  }
  if (viewer::asks_for_usage(args)) {
    std::fputs(viewer::usage_text, stdout);
    return viewer::EXIT_USAGE;
  }
  if (plat::options().check) {
    if (args.empty()) {
      std::fputs("Glarion: --check needs the names of the geometry files to check\n", stderr);
      return viewer::EXIT_USAGE;
    }
    if (const char* option = drawing_option(plat::options())) {
      std::fprintf(stderr, "Glarion: --check draws nothing: %s does not go with it\n", option);
      return viewer::EXIT_USAGE;
    }
    return viewer::check_geometry_files(args, stdout);
  }
  // More than the one geometry file a run shows: the usage, not a run that ignores the rest.
  if (args.size() > 1) {
    std::fputs(viewer::usage_text, stdout);
    return viewer::EXIT_USAGE;
  }
  viewer::refuse_inputs_that_are_own_files(args);
  viewer::open_log(argv[0], viewer::files_read(args));
  viewer::open_input(args);
  viewer::refuse_outputs_that_are_inputs();
  viewer::read_geometry();
  viewer::run_scene();
  viewer::write_final_report();
  return plat::picture_failures() == 0 ? viewer::EXIT_NORMAL : viewer::EXIT_FATAL;
}
