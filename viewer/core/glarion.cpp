#include "viewer/core/glarion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "suite_version.h"
#include "viewer/core/getdat.h"
#include "viewer/core/heap.h"
#include "viewer/core/lineinput.h"
#include "viewer/core/misc.h"

namespace viewer {

const char* const usage_text =
    "\n    GLARION - graphic display of view factor vertex/surface data file.\n\n"
    "      GLARIONx  input_file \n\n";

const char* const help_text =
    "Usage: Glarion [options] [GEOMETRY_FILE]\n"
    "       Glarion --check GEOMETRY_FILE...\n"
    "Read and validate a geometry file and draw its surfaces, hidden surfaces\n"
    "removed, on a 640 x 480, 16-colour screen driven by keyboard forms.\n"
    "\n"
    "Arguments:\n"
    "  GEOMETRY_FILE     geometry file, 2-D or 3-D (read); asked for when absent\n"
    "\n"
    "Options:\n"
    "  --headless        no window: screen in memory, keys from a script\n"
    "  --keys SCRIPT     keys to type (repeatable, in order with --keys-file)\n"
    "  --keys-file FILE  keys to type, read from FILE\n"
    "  --view X,Y,Z      starting view point instead of -4,-3,2 (not 0,0,0)\n"
    "  --picture FILE    PNG of the screen when the key script has run out\n"
    "  --sequence FILE   every display sequence computed, a surface number a line\n"
    "  --hide-back       3-D: surfaces seen from behind are not drawn (F2 toggles)\n"
    "  --zoom F          3-D: F times the fitted picture, 1-1000 (wheel; F4 fits)\n"
    "  --centre X,Y,Z    3-D: the model point shown at the drawing's centre\n"
    "  --colour MODE     3-D fills: cosine, emittance, kind or flatness (F3 cycles)\n"
    "  --check           no window: check each file named, printing its messages\n"
    "                    as FILE:LINE: error: TEXT, then a summary line; no log\n"
    "                    (the drawing options do not go with it)\n"
    "  --help, -h        print this help and exit\n"
    "  --version         print the program name and version and exit\n"
    "  ?                 (first argument) print the short usage text, exit status 1\n"
    "  --                end of the options\n"
    "A value follows as the next argument or after '='; --keys, --keys-file and\n"
    "--picture imply --headless. The numbers of --view, --zoom and --centre are\n"
    "decimal (2, -0.5, 1e3: sign, point, exponent; blanks around a number are\n"
    "allowed); hexadecimal, inf and nan are refused. An unknown option is refused.\n"
    "\n"
    "Files: GLARION.LOG (the log of the run) and GLARION.WDW (scratch) are written in\n"
    "the current directory. Where it cannot take them, the log goes to the folder\n"
    "the program was started from, or is left out (a note on standard error says\n"
    "which), and the scratch file is unnamed, beside the geometry file, in $TMPDIR,\n"
    "/tmp or memory. GLARION.HLP (form pages and prompts) is read from the current\n"
    "directory, else beside the program, else from ../share/viewfactorsuite/ beside\n"
    "the program's folder (an installed program). Messages go to standard output.\n"
    "\n"
    "Exit status: 0 normal end, quit button or Ctrl-C; 1 usage text (also for more\n"
    "than one geometry file), a bad option, or standard input ended at the prompt;\n"
    "2 after a fatal message or when a picture or the sequence file could not be\n"
    "written. --check: 0 when no file has errors, else 2.\n"
    "File formats: viewfactor-files(5) and FORMATS.md.\n";

std::string version_line() {
  return std::string("Glarion (") + suite::kProjectName + ") " + suite::kVersion + "\n";
}

namespace {

bool log_open() { return log_file != nullptr && log_file != stdout; }

void log_memory_report(const char* heading) {
  if (!log_open()) return;
  char report[MEMORY_REPORT_SIZE];
  std::fprintf(log_file, "%s%s", heading, memory_report(report));
}

// The program's own path: the executable the system started, else argv[0].
std::string program_path(const char* argv0) {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return argv0 ? argv0 : "";
  path[n] = '\0';
  return path;
}

// One word from standard input (up to white space, which stays unread); at
// most 127 characters are kept, the rest of the word is dropped. False at
// the end of the input.
bool read_word(char* word) {
  int c = std::getchar();
  while (c != EOF && std::isspace(c)) c = std::getchar();
  if (c == EOF) return false;
  int len = 0;
  for (; c != EOF && !std::isspace(c); c = std::getchar())
    if (len < TEXT_MAX) word[len++] = static_cast<char>(c);
  if (c != EOF) std::ungetc(c, stdin);
  word[len] = '\0';
  return true;
}

// After a name that does not open, the rest of its line goes: the words
// after a blank in a name ("my room.vs") are no answer to the next prompt,
// which would otherwise open another file ("room.vs") without a word.
void drop_rest_of_line() {
  int c = std::getchar();
  while (c != EOF && c != '\n') c = std::getchar();
}

// A folder opens for reading too, but only gives a read error later on: it
// is refused here like a name that does not open.
std::FILE* open_geometry(const char* name) {
  std::FILE* f = std::fopen(name, "r");
  struct stat st;
  if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

std::FILE* prompt_for_input() {
  for (;;) {
    std::fputs("Enter name of input file", stdout);
    std::fputs(": ", stdout);
    std::fflush(stdout);
    if (!read_word(input_name)) {
      std::fputs("\nNo input file name: standard input ended.\n", stdout);
      std::fflush(stdout);
      program_exit(EXIT_USAGE);
    }
    if (reads_only_once(input_name)) {
      drop_rest_of_line();
      std::printf("Error! Input file cannot be read a second time: %s\nTry again.\n", input_name);
      continue;
    }
    if (std::FILE* f = open_geometry(input_name)) return f;
    drop_rest_of_line();
    std::printf("Error! Failed to open file: %s\nTry again.\n", input_name);
  }
}

std::string log_location;

// One line on standard error (standard output may carry a picture) when the log is not in the
// current directory.
void log_note(const std::string& text) {
  std::fprintf(stderr, "%s %s\n", msg_labels[MSG_NOTE], text.c_str());
  std::fflush(stderr);
}

// GLARION.LOG could not be created in the current directory: the folder the program was started
// from takes it (the tools' rule, the other way round), or the run goes on without a log.
std::FILE* open_log_elsewhere(const std::string& argv0, const std::vector<std::string>& inputs) {
  std::string cannot = std::string("cannot create ") + LOG_FILE_NAME + " in the current directory (" +
                       std::strerror(errno) + ")";
  std::size_t slash = argv0.rfind('/');
  if (slash != std::string::npos) {
    log_location = argv0.substr(0, slash + 1) + LOG_FILE_NAME;
    // Opening the log empties it: an input there is refused as one in the current directory is.
    struct stat log_st, input_st;
    for (const std::string& input : inputs)
      if (stat(log_location.c_str(), &log_st) == 0 && stat(input.c_str(), &input_st) == 0 &&
          log_st.st_dev == input_st.st_dev && log_st.st_ino == input_st.st_ino)
        error_msg(MSG_FATAL, "glarion", __LINE__, "Input file is the viewer's log: ", input, "");
    if (std::FILE* f = std::fopen(log_location.c_str(), "w")) {
      std::error_code ignored;
      std::string where = std::filesystem::absolute(log_location, ignored).string();
      log_note("Log written to " + (where.empty() ? log_location : where) + ": " + cannot);
      return f;
    }
    cannot += " nor " + log_location;
  }
  log_note("No log written: " + cannot);
  return nullptr;
}

void log_counts() {
  if (!log_open()) return;
  std::fprintf(log_file, "Title: %s\n", title);
  std::fprintf(log_file, "       number of vertices: %3d '_nvrt'\n", int(_nvrt));
  std::fprintf(log_file, " total radiating surfaces: %3d '_nsrf'\n", int(_nsrf));
  std::fprintf(log_file, " total number of surfaces: %3d '_ntot'\n", int(_ntot));
  std::fputs("\n", log_file);
}

}  // namespace

void set_input_name(const char* name) {
  std::size_t n = std::min<std::size_t>(std::strlen(name), TITLE_SIZE - 1);
  std::memcpy(input_name, name, n);
  input_name[n] = '\0';
}

bool reads_only_once(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

bool asks_for_usage(const std::vector<std::string>& args) {
  return !args.empty() && !args[0].empty() && args[0][0] == '?';
}

void open_log(const char* argv0, const std::vector<std::string>& inputs) {
  log_location = LOG_FILE_NAME;
  log_file = std::fopen(LOG_FILE_NAME, "w");
  if (!log_file) log_file = open_log_elsewhere(argv0 ? argv0 : "", inputs);
  if (!log_file) log_location.clear();
  log_memory_report("Initial allocations: ");
  if (!log_open()) return;
  std::fprintf(log_file, "Program: %s\n", program_path(argv0).c_str());
  std::time_t now = std::time(nullptr);
  std::fprintf(log_file, "Time:  %s", std::ctime(&now));
  flush_log();
}

const std::string& log_path() { return log_location; }

void close_log() {
  if (flush_log() && log_open()) std::fclose(log_file);
  log_file = nullptr;
}

void open_input(const std::vector<std::string>& args) {
  if (args.empty()) {
    input_file = prompt_for_input();
  } else {
    set_input_name(args[0].c_str());
    if (reads_only_once(args[0].c_str()))
      error_msg(MSG_FATAL, "glarion", __LINE__, "Input file cannot be read a second time: ", args[0], "");
    input_file = open_geometry(args[0].c_str());
    if (input_file == nullptr)
      error_msg(MSG_FATAL, "glarion", __LINE__, "Failed to open input file: ", args[0], "");
  }
  if (log_open()) std::fprintf(log_file, "Data:  %s\n", input_name);
}

void prescan_input() {
  read_token(nullptr, TOK_RESET);
  input_form = prescan(title);
  if (input_form == FORM_3A) _nvrt = 4 * _ntot;
}

// The driver owns the geometry arrays until the program ends. Their 1-based
// pointers point just before the blocks, so the block starts are kept here
// too: a leak checker at the exit then still sees the blocks as in use.
const void* owned_blocks[2] = {nullptr, nullptr};

void allocate_and_read() {
  if (input_form == FORM_2D) {
    XY = vector_alloc<Vec2>(1, _nvrt, "XY");
    owned_blocks[0] = &XY[1];
    SRF2 = vector_alloc<SurfaceRecord2D>(1, _ntot, "SRF2");
    owned_blocks[1] = &SRF2[1];
    read_geo_2d(SRF2, XY);
    return;
  }
  XYZ = vector_alloc<Vec3>(1, _nvrt, "XYZ");
  owned_blocks[0] = &XYZ[1];
  SRF3 = vector_alloc<SurfaceRecord3D>(1, _ntot, "SRF3");
  owned_blocks[1] = &SRF3[1];
  if (input_form == FORM_3A)
    read_geo_3a(SRF3, XYZ);
  else
    read_geo_3d(SRF3, XYZ);
}

void read_geometry() {
  prescan_input();
  log_counts();
  if (input_form == FORM_NONE)
    error_msg(MSG_FATAL, "glarion", __LINE__,
              "No valid format line (F 2, F 3 or F 3a) in input file: ", input_name, "");
  allocate_and_read();
  std::fclose(input_file);
  input_file = nullptr;
}

void load_geometry(const char* path) {
  open_input({path});
  read_geometry();
}

void write_final_report() {
  log_memory_report("After freeing all allocations: ");
  close_log();
}

}  // namespace viewer
