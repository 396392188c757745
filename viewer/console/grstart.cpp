// Console start-up and shutdown, and the ends of the program that pass
// through them.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "common/unnamed_file.h"
#include "suite_version.h"
#include "viewer/console/grcons.h"
#include "viewer/console/grcons_internal.h"
#include "viewer/console/vga.h"
#include "viewer/core/geometry.h"
#include "viewer/core/misc.h"
#include "viewer/platform/platform.h"

namespace viewer {

namespace {

struct SavedVideo {
  bool valid = false;
  int mode = VIDEO_MODE_TEXT;
  int palette_register[16] = {};
  int dac[16][3] = {};
};
SavedVideo saved_video;

bool ending_by_ctrl_c = false;
bool fatal_shown = false;

std::string executable_folder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string p(path, n);
  std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? "" : p.substr(0, slash + 1);
}

// The first of the message files that opens.
std::FILE* open_message_file() {
  for (const std::string& path : gr_message_file_paths())
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) return f;
  return nullptr;
}

// GLARION.WDW in the current directory; when that cannot be created, an unnamed file of the same
// use beside the geometry file, in $TMPDIR or /tmp, or else in memory: only the viewer reads it.
std::FILE* open_scratch_file() {
  files.scratch_named = false;
  if (std::FILE* f = std::fopen(SCRATCH_FILE_NAME, "wb+")) {
    files.scratch_named = true;
    return f;
  }
  std::vector<std::string> folders = common::folder_list(
      {input_name[0] ? common::folder_of(input_name) : std::string()}, common::temporary_folders());
  common::UnnamedFile unnamed = common::open_unnamed_file(folders, SCRATCH_FILE_NAME);
  std::FILE* f = unnamed.fd >= 0 ? fdopen(unnamed.fd, "wb+") : nullptr;
  if (!f && unnamed.fd >= 0) close(unnamed.fd);
  return f;
}

void save_and_load_palette() {
  for (int c = 0; c < 16; ++c) {
    int p = saved_video.palette_register[c] = vid_get_palette_register(c);
    vid_get_dac(p, saved_video.dac[c][0], saved_video.dac[c][1], saved_video.dac[c][2]);
  }
  for (int c = 0; c < 16; ++c)
    vid_set_dac(saved_video.palette_register[c], console_palette[c][0], console_palette[c][1],
                console_palette[c][2]);
}

void restore_video() {
  if (!saved_video.valid) return;
  for (int c = 0; c < 16; ++c)
    vid_set_dac(saved_video.palette_register[c], saved_video.dac[c][0], saved_video.dac[c][1],
                saved_video.dac[c][2]);
  vid_set_mode(saved_video.mode);
  saved_video.valid = false;
}

void close_files() {
  if (files.scratch) std::fclose(files.scratch);
  if (files.messages) std::fclose(files.messages);
  files = ConsoleFiles{};
}

}  // namespace

std::vector<std::string> gr_message_file_paths() {
  std::vector<std::string> paths = {"GLARION.HLP"};
  const std::string folder = executable_folder();
  if (folder.empty()) return paths;
  paths.push_back(folder + "GLARION.HLP");
  paths.push_back(folder + "../share/" + suite::kPackage + "/GLARION.HLP");
  return paths;
}

void gr_startup() {
  set_console_route(gr_message_window, gr_abort);
  ending_by_ctrl_c = false;
  fatal_shown = false;
  reset_window_stack();
  // The floating-point check always passes on this platform.
  files.scratch = open_scratch_file();
  if (!files.scratch) error_msg(MSG_FATAL, "grcons", __LINE__, " Failed to open GLARION.WDW", "");
  files.write_pos = std::ftell(files.scratch);
  files.messages = open_message_file();
  if (!files.messages) error_msg(MSG_FATAL, "grcons", __LINE__, "GLARION.HLP file is required.", "");
  if (vid_vga_present() != 0) error_msg(MSG_FATAL, "grcons", __LINE__, "VGA graphics required", "");
  saved_video.mode = vid_get_mode();
  vid_set_mode(VIDEO_MODE_VGA);
  saved_video.valid = true;
  error_mode = 2;
  save_and_load_palette();
  vga_init_colour_row();
}

void gr_shutdown(int how) {
  while (windows.count > 0) gr_close_window();
  free_layers();
  close_files();
  restore_video();
  error_mode = 0;
  if (how == 0) return;
  if (how == 2) error_msg(MSG_FATAL, "grcons", __LINE__, "Too many windows: > MAXGRWIN", "");
  gr_abort();
}

void gr_abort() {
  if (error_mode == 2) gr_shutdown(0);
  vid_show_cursor();
  // A batch run whose pictures could not all be written has failed.
  program_exit(ending_by_ctrl_c && plat::picture_failures() == 0 ? EXIT_NORMAL : EXIT_FATAL);
}

void note_fatal_message() { fatal_shown = true; }

void gr_end_by_ctrl_c() {
  ending_by_ctrl_c = !fatal_shown;
  gr_shutdown(1);
  program_exit(EXIT_FATAL);  // not reached: gr_shutdown (1) ends the program
}

}  // namespace viewer
