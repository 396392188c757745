#include "tools/fixer/fendrel.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/byte_order_mark.h"
#include "tools/fixer/module.h"
#include "tools/fixer/passes.h"
#include "tools/fixer/workfile.h"
#include "toolsupport/Files.h"
#include "toolsupport/Message.h"
#include "toolsupport/Texts.h"
#include "toolsupport/Usage.h"

namespace fendrel {
namespace {

constexpr char USAGE[] =
    "\n    Fendrel - Fix non-planar surfaces in Korvath data file\n"
    "               by subdividing those surfaces.\n\n"
    "      Fendrel  data_file  N\n\n"
    "               where N is the number of subdivisions: 2 or 4.\n\n";

constexpr char HELP[] =
    "Usage: Fendrel [options] DATA_FILE N\n"
    "Split every four-vertex surface of a 3-D vertex-form geometry file whose\n"
    "corners are not in one plane into N triangles, rewriting the file in place.\n"
    "\n"
    "Arguments:\n"
    "  DATA_FILE  geometry file, form F 3 (read; rewritten when a surface is split;\n"
    "             a name that does not open is asked for again)\n"
    "  N          2 (cut along the longer diagonal) or 4 (around the centroid)\n"
    "\n"
    "Options:\n"
    "  --help, -h  print this help and exit\n"
    "  --version   print the program name and version and exit\n"
    "  ?           (first argument) print the short usage text, exit status 1\n"
    "\n"
    "Writes the log FENDREL.LOG in the program's folder, or in the current directory\n"
    "when that folder is not writable (a NOTE then says where, or that there is\n"
    "none). Its unnamed work files live in the program's folder, else beside the\n"
    "data file, in $TMPDIR, /tmp or memory. Messages go to standard error. A failed\n"
    "run leaves the file as it was.\n"
    "\n"
    "Exit status: 0 success; 1 usage text (also with other than two arguments), or\n"
    "standard input ended at a prompt; 2 after a FATAL message (file unchanged).\n"
    "File formats: viewfactor-files(5) and FORMATS.md.\n";

bool WantsUsage(int argc, char** argv) {
  return argc != 3 || argv[1][0] == '?';
}

int SubdivisionCount(const char* text) {
  std::optional<int> n = ParseShortInt(text);
  // An empty piece would end the message, so an empty argument is left out of it.
  if (!n && *text == '\0') tools::Fatal(MODULE, __LINE__, {" is not an integer"});
  if (!n) tools::Fatal(MODULE, __LINE__, {text, " is not an integer"});
  if (*n != 2 && *n != 4) tools::Fatal(MODULE, __LINE__, {" Second argument should be 2 or 4"});
  return *n;
}

// The file a name stands for: a symbolic link is followed, so that the link stays a link.
std::string LinkTarget(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target.string();
}

// The new content goes to a temporary file beside the data file, which replaces the old file by a
// rename only once it is complete on disk; any failure leaves the old file as it was. A byte-order
// mark the file began with begins the new one too, so that only the split surfaces change.
void RewriteDataFile(const std::string& path, WorkFile& tmp, WorkFile& add, const FixState& state,
                     bool byte_order_mark) {
  RewindWorkFile(tmp);
  RewindWorkFile(add);
  std::string target = LinkTarget(path);
  // A file the user may not write stays as it is, although its folder would let a rename replace it.
  if (!tools::CanCreate(target))
    tools::Fatal(MODULE, __LINE__, {"Cannot write the data file or its folder: ", path});
  FILE* out = tools::OpenOutput(target, "w");
  if (!out) tools::Fatal(MODULE, __LINE__, {"Failed to open temporary file beside: ", path});
  if (byte_order_mark) std::fwrite(common::BYTE_ORDER_MARK.data(), 1, common::BYTE_ORDER_MARK.size(), out);
  bool placed = Rewrite(tmp.stream, add.stream, out, state.nS, AddedSurfaces(state));
  if (std::ferror(tmp.stream) || std::ferror(add.stream))
    tools::Fatal(MODULE, __LINE__, {"Failed to read temporary file: ", tmp.path});
  if (!tools::CommitOutput(out))
    tools::Fatal(MODULE, __LINE__, {"Failed to rewrite data file (left unchanged): ", path});
  if (!placed)
    tools::Message(tools::MSG_WARNING, MODULE, __LINE__,
                   {"No O, E or * line after the surfaces; added surfaces written at the end of ", path});
}

// A geometry file holds at most 32767 vertices and 32767 surfaces (its numbers are 16-bit
// integers): a split that would pass either leaves the file as it is, since no reader could take
// the rewritten one.
void RefuseBeyondFileLimits(const FixState& state, const std::string& path) {
  constexpr int MAX_RECORDS = 32767;
  const long long surfaces = static_cast<long long>(state.next_surface) + state.nO;
  const auto refuse = [&](long long count, std::string_view what) {
    tools::Fatal(MODULE, __LINE__,
                 {"Splitting gives ", std::to_string(count), " ", what, ", more than the ", tools::IntText(MAX_RECORDS), " a geometry file can hold; ",
                  "data file not rewritten: ", path});
  };
  if (surfaces > MAX_RECORDS) refuse(surfaces, "surfaces");
  if (state.next_vertex > MAX_RECORDS) refuse(state.next_vertex, "vertices");
}

}  // namespace

int RunFendrel(int argc, char** argv) {
  if (!(argc > 1 && argv[1][0] == '?') && tools::AnswerInfoOption(argc, argv, "Fendrel", HELP)) return 0;
  if (WantsUsage(argc, argv)) {
    std::fputs(USAGE, stderr);
    return 1;
  }
  tools::OpenLog(argv[0], "FENDREL", ".LOG", {argv[1]});
  std::string path = argv[1];
  // Read in two passes and rewritten: a pipe is refused.
  FILE* data = tools::PromptOpen("Enter name of V/S data file", path, "r", tools::PromptForm::Reread);
  int n = SubdivisionCount(argv[2]);
  WorkFile tmp = OpenWorkFile(argv[0], "TMP", path);
  WorkFile add = OpenWorkFile(argv[0], "ADD", path);

  Counts counts = CountRecords(data, path);
  RefuseOtherForms(counts, path);
  FixState state;
  StartFixing(state, counts.nV, counts.nS, counts.nO, tmp.stream, add.stream);
  CheckAndSplit(data, path, n, state);
  std::fclose(data);
  ReportDroppedCorners(state, AddedSurfaces(state) > 0 && tools::ErrorCount() == 0, tools::ErrorCount() > 0);
  if (tools::ErrorCount() > 0)
    tools::Fatal(MODULE, __LINE__, {"Errors found; data file not rewritten: ", path});
  if (AddedSurfaces(state) > 0) {
    RefuseBeyondFileLimits(state, path);
    RewriteDataFile(path, tmp, add, state, counts.byte_order_mark);
  }
  CloseWorkFile(tmp);
  CloseWorkFile(add);
  tools::CloseLog();
  return 0;
}

}  // namespace fendrel
