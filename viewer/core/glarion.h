// The viewer driver's steps up to the reading of the geometry (module
// glarion). The executable's main strings them together with the platform
// options and the scene run; they live in the library so that tests can run
// them one by one.
#pragma once

#include <string>
#include <vector>

namespace viewer {

// "\n    GLARION - graphic display ..." and the rule that triggers it (a first argument
// beginning with '?'; main also gives it for more than the one file a run shows).
extern const char* const usage_text;
bool asks_for_usage(const std::vector<std::string>& args);
// The full usage of --help, and the line of --version.
extern const char* const help_text;
std::string version_line();

inline constexpr const char* LOG_FILE_NAME = "GLARION.LOG";

// Creates GLARION.LOG in the current directory, else in the folder of
// program_path as started (one note line on standard error names it), else
// the run goes on without a log (a note says so); then writes the initial
// memory report, the program path and the time. An input (the geometry file
// named as an argument, a key file) that is the fallback log is refused
// before the log empties it.
void open_log(const char* program_path, const std::vector<std::string>& inputs = {});
void close_log();

// Where the log was opened ("GLARION.LOG" or the fallback path); empty when
// there is none.
const std::string& log_path();

// The file is read twice (pre-scan, then reader): a pipe or socket would
// give its data once, and opening a pipe waits for a writer. Looked at
// before opening.
bool reads_only_once(const char* name);

// input_name = name, cut to what it holds.
void set_input_name(const char* name);

// Opens the geometry file named in args (fatal when it cannot be opened) or
// asks for it on standard input until one opens; end of standard input ends
// the program with EXIT_USAGE. Logs "Data:  %s\n".
void open_input(const std::vector<std::string>& args);

// The pre-scan of input_file: counts, title and input_form (4 vertices a
// surface in the shape form).
void prescan_input();
// Allocates the arrays of input_form (XY/SRF2 for the 2-D form, else
// XYZ/SRF3) and runs the form's reader on input_file.
void allocate_and_read();

// Pre-scan, the header lines of the log, allocation of the arrays of the
// form and the reading pass; closes the geometry file. A file without a
// valid format line is fatal.
void read_geometry();

// open_input and read_geometry for one named file (tests of later stages).
void load_geometry(const char* path);

// "After freeing all allocations: ..." to the log, then closes it.
void write_final_report();

}  // namespace viewer
