#include "tools/emittance/Tolvane.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "tools/emittance/emittance_limits.h"
#include "tools/emittance/enclosure.h"
#include "tools/emittance/gray_exchange.h"
#include "tools/emittance/range_file.h"
#include "tools/emittance/vf_check.h"
#include "toolsupport/Files.h"
#include "toolsupport/Heap.h"
#include "toolsupport/Message.h"
#include "toolsupport/OptionValue.h"
#include "toolsupport/ReadVF.h"
#include "toolsupport/SaveVF.h"
#include "toolsupport/Texts.h"
#include "toolsupport/Usage.h"

namespace tolvane {
namespace {

constexpr const char* kUsage =
    "\n    Tolvane - include emittance effects in view factors.\n\n"
    "      Tolvane  input_VF  emit_file  output_VF \n\n"
    "    VF_file of view factors is created by Korvath or Sennel. \n"
    "    EM_file sets the surface emittances. \n";
constexpr const char* kHelp =
    "Usage: Tolvane [options] [INPUT_VF [EMITTANCE_FILE [OUTPUT_VF]]]\n"
    "       Tolvane --check VF_FILE\n"
    "Fold surface emittances into the black view factors of a VF file, giving\n"
    "gray exchange factors (an enclosure is normalised first and after).\n"
    "\n"
    "Arguments (asked for when missing; a name that does not open is asked again):\n"
    "  INPUT_VF        VF file of black view factors, text or binary form (read)\n"
    "  EMITTANCE_FILE  emittance ranges, \"first last value\" a line (read)\n"
    "  OUTPUT_VF       VF file of gray exchange factors in the input's form (written)\n"
    "\n"
    "Options:\n"
    "  --check VF_FILE report how consistent the view factors of VF_FILE are, as\n"
    "                  they are (bounds, row sums, reciprocity, zero rows), on the\n"
    "                  console and in the log; no other file is read or written.\n"
    "                  Exit status 0 when they are physically possible, 2 when not\n"
    "  --help, -h      print this help and exit\n"
    "  --version       print the program name and version and exit\n"
    "  ?               (first argument) print the short usage text, exit status 1\n"
    "  --              end of the options: the arguments after it are file names\n"
    "A value follows as the next argument or after '='; given twice, the last counts.\n"
    "\n"
    "Writes the log Tolvane.log in the program's folder, or in the current directory\n"
    "when that folder is not writable (a NOTE then says where, or that there is\n"
    "none); messages go to standard error.\n"
    "The output replaces an existing file only when the run succeeds.\n"
    "\n"
    "Exit status: 0 success; 1 usage text (also for more than three file names),\n"
    "--check without its one VF file, or standard input ended at a prompt;\n"
    "2 after a FATAL message (no output written).\n"
    "File formats: viewfactor-files(5) and FORMATS.md.\n";
constexpr float kTolerance = 1e-7f;
constexpr int kIterationLimit = 30;
constexpr double kWarnedEnclosureError = 0.01;

struct FileNames {
  std::string vf_in, emit, vf_out;
};

void LogStart(const char* program) {
  tools::LogPrintf("Program: %s\n", program);
  const std::time_t now = std::time(nullptr);
  tools::LogPrintf("Time:  %.24s\n", std::ctime(&now));
}

// The three names in order; the output is checked, not created, and may not be an input.
FileNames SettleNames(const std::vector<std::string>& args) {
  FileNames f;
  if (args.size() > 0) f.vf_in = args[0];
  if (args.size() > 1) f.emit = args[1];
  if (args.size() > 2) f.vf_out = args[2];
  tools::PromptOpen("Enter name of VF input file", f.vf_in, "r", tools::PromptForm::Check);
  tools::LogPrintf("Data:  %s\n", f.vf_in.c_str());
  tools::PromptOpen("Enter name of emittances file", f.emit, "r", tools::PromptForm::Check);
  tools::LogPrintf("Emit:  %s\n", f.emit.c_str());
  tools::PromptOpen("Enter name of VF output file", f.vf_out, "w", tools::PromptForm::Check, {f.vf_in, f.emit});
  tools::LogPrintf("Out:  %s\n", f.vf_out.c_str());
  return f;
}

void LogHeader(const tools::VFHeader& h) {
  tools::LogPrintf(" total radiating surfaces: %3d\n", h.surface_count);
  tools::LogPrintf("     enclosure designator: %3d\n", h.enclosure);
  tools::LogPrintf("     emittance designator: %3d\n\n", h.emittances_included);
}

// The exchange areas are divided by the areas (normalisation, the output's view factors): a zero
// area is named here, before it turns into a row that sums to zero or an infinite factor.
void RefuseZeroAreas(int n, const float* area) {
  for (int i = 1; i <= n; ++i)
    if (area[i] == 0) tools::Fatal(__FILE__, __LINE__, {" Surface ", tools::IntText(i), " has zero area"});
}

// Normalisation hides how far the black view factors of an enclosure were from summing to 1:
// beyond 1 % the analyst hears of it on the console, not only in the log's summary.
void WarnOfLargeEnclosureError(const LargestRowError& largest) {
  // A row that sums to zero is named by the normalisation itself, as FATAL.
  if (!(largest.error > kWarnedEnclosureError) || largest.ratio == 0) return;
  char detail[160];
  std::snprintf(detail, sizeof detail, "the view factors of row %d sum to %.6f, %.1f %% off 1", largest.row,
                largest.ratio, 100.0 * largest.error);
  const std::string& log = tools::LogFilePath();
  tools::Message(tools::MSG_WARNING, __FILE__, __LINE__,
                 {" Enclosure error above 1 % before normalization: ", detail,
                  log.empty() ? "; normalization scales the rows to sum to 1"
                              : "; normalization scales the rows to sum to 1, see the enclosure summary in ",
                  log.empty() ? "" : log.c_str()});
}

// Black normalisation, gray exchange and gray normalisation; the summaries only for an enclosure.
void Compute(bool enclosure, int n, const float* area, const float* emit, float* unit, double** G) {
  if (enclosure) {
    for (int i = 1; i <= n; ++i) unit[i] = 1;
    WarnOfLargeEnclosureError(ErrorSummary("Initial (black) view factors", n, area, unit, G));
    Normalize(n, unit, area, G, kTolerance, kIterationLimit);
  }
  GrayExchange(n, emit, area, G);
  if (enclosure) {
    ErrorSummary("Initial (gray) view factors", n, area, emit, G);
    Normalize(n, emit, area, G, kTolerance, kIterationLimit);
    ErrorSummary("Final (gray) view factors", n, area, emit, G);
  }
}

// --check VF_FILE: true when given; false with `status` set after a console line when unusable.
bool TakeCheckOption(std::vector<std::string>& args, std::string& path, int& status) {
  status = 0;
  const tools::OptionFound found = tools::TakeOption(args, "--check", path);
  tools::DropOptionsEnd(args);
  if (found == tools::OptionFound::Absent) return false;
  status = 1;
  if (found == tools::OptionFound::NoValue)
    std::fputs("Tolvane: --check needs a VF file name\n", stderr);
  else if (!args.empty())
    std::fprintf(stderr, "Tolvane: --check reads only its VF file, not '%s'\n", args[0].c_str());
  else
    status = 0;
  return true;
}

}  // namespace

int RunTolvane(int argc, char** argv) {
  if (argc > 1 && argv[1][0] == '?') {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (tools::AnswerInfoOption(argc, argv, "Tolvane", kHelp)) return 0;
  tools::ReturnLargeBlocks();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string check_path;
  int status = 0;
  if (TakeCheckOption(args, check_path, status)) {
    if (status != 0) return status;
    tools::OpenLog(argv[0], "Tolvane", ".log", {check_path});
    LogStart(argv[0]);
    return RunCheck(check_path);
  }
  // More file names than the three it takes: the usage, not a run that ignores some of them.
  if (args.size() > 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // The log is emptied when it opens: the input files named as arguments may not be it.
  tools::OpenLog(argv[0], "Tolvane", ".log", {args.size() > 0 ? args[0] : "", args.size() > 1 ? args[1] : ""});
  LogStart(argv[0]);
  const FileNames f = SettleNames(args);
  std::fputs("\n Tolvane running...\n\n", stderr);
  const float start = tools::ElapsedSeconds(0);

  tools::VFHeader h;
  tools::ReadVF(f.vf_in, h, nullptr, nullptr, nullptr, nullptr, true, false);
  LogHeader(h);
  if (h.emittances_included != 0)
    tools::Fatal(__FILE__, __LINE__, {" Emittances have already been included in the computed view factors"});
  const int n = h.surface_count;
  // The output's header, as written after the computation: one it cannot hold ends the run now.
  tools::CheckVFHeader(f.vf_out, h.title1, h.title2, h.format, h.enclosure, 1, n);
  double** G = tools::AllocLowerTriangle<double>(1, n, "AF");  // symmetric: G[i][j], j <= i
  float* area = tools::AllocVector<float>(1, n, "area");
  float* emit = tools::AllocVector<float>(1, n, "emit");
  float* vtmp = tools::AllocVector<float>(1, n, "vtmp");
  tools::ReadVF(f.vf_in, h, area, emit, G, nullptr, false, false);
  RefuseZeroAreas(n, area);
  ReadRangeFile(f.emit, "emittance file", n, emit, "Tolvane");
  LimitEmittances(n, emit);

  Compute(h.enclosure != 0, n, area, emit, vtmp, G);
  tools::SaveVF(f.vf_out, h.title1, h.title2, h.format, h.enclosure, 1, n, area, emit, G, vtmp);
  tools::LogPrintf("\n%7.2f seconds for all calculations.\n\n", tools::ElapsedSeconds(start));

  tools::FreeVector(vtmp);
  tools::FreeVector(emit);
  tools::FreeVector(area);
  tools::FreeMatrix(G);
  tools::CloseLog();
  std::fputs("\nDone!\n", stderr);
  return 0;
}

}  // namespace tolvane
