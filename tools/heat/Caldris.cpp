/*
 * Turns view factors and surface temperatures into a table of radiant heat, an optional CSV copy
 * and a log. Options are taken out of the arguments first, so that the file names can be read by
 * position; the names are then settled by prompting where needed. The VF file is read twice, first
 * for its size and then for its data. Temperatures become fourth powers, these and the factors
 * become net fluxes, and the surroundings, when asked for, join through one pointer that is null
 * otherwise. Both output files are complete before either takes its final name, and the balance is
 * logged last.
 */
#include "tools/heat/Caldris.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "tools/emittance/range_file.h"
#include "tools/heat/heat_balance.h"
#include "tools/heat/heat_csv.h"
#include "tools/heat/heat_table.h"
#include "tools/heat/surroundings.h"
#include "toolsupport/Files.h"
#include "toolsupport/Heap.h"
#include "toolsupport/Message.h"
#include "toolsupport/OptionValue.h"
#include "toolsupport/ReadVF.h"
#include "toolsupport/TextNumbers.h"
#include "toolsupport/Texts.h"
#include "toolsupport/Usage.h"

namespace caldris {
namespace {

constexpr const char* kUsage =
    "\n    CALDRIS - radiant heat transfer calculation.\n\n"
    "      Caldris  VF_file  TK_file  output_file \n\n"
    "    VF_file of view factors is created by Korvath or Sennel. \n"
    "    TK_file sets the surface temperatures. \n";

constexpr const char* kHelp =
    "Usage: Caldris [options] [VF_FILE [TEMPERATURE_FILE [OUTPUT_FILE]]]\n"
    "Write the net radiant flux and heat flow of every surface, and the balance,\n"
    "from a VF file and the surface temperatures.\n"
    "\n"
    "Arguments (asked for when missing; a name that does not open is asked again):\n"
    "  VF_FILE           VF file, black view factors or gray ones from Tolvane (read)\n"
    "  TEMPERATURE_FILE  temperature ranges, \"first last kelvin\" a line (read)\n"
    "  OUTPUT_FILE       heat-transfer table (written)\n"
    "\n"
    "Options:\n"
    "  --environment T   black surroundings at T kelvin take what each row of factors\n"
    "                    leaves open (1, or the emittance of a gray file, less the\n"
    "                    row's sum); the table gains their line and the balance them.\n"
    "                    T is a decimal number (300, 2.7, 3e2), not below 0\n"
    "  --csv FILE        also write the table to FILE as comma-separated values\n"
    "  --help, -h        print this help and exit\n"
    "  --version         print the program name and version and exit\n"
    "  ?                 (first argument) print the short usage text, exit status 1\n"
    "  --                end of the options: the arguments after it are file names\n"
    "A value follows as the next argument or after '='; given twice, the last counts.\n"
    "\n"
    "Writes the log Caldris.log in the program's folder, or in the current directory\n"
    "when that folder is not writable (a NOTE then says where, or that there is\n"
    "none); messages go to standard error.\n"
    "The output replaces an existing file only when the run succeeds.\n"
    "\n"
    "Exit status: 0 success; 1 usage text (also for more than three file names),\n"
    "an option without a usable value, or standard input ended at a prompt;\n"
    "2 after a FATAL message (no output written).\n"
    "File formats: viewfactor-files(5) and FORMATS.md.\n";

// The flags, not the values, tell whether an option was given: 0 K is a legal temperature for the
// surroundings, so environment_TK = 0 cannot stand for "none".
struct Options {
  bool environment = false;
  float environment_TK = 0;
  bool csv = false;
  std::string csv_path;
};

// An empty csv means that no CSV file is wanted; WriteOutputs goes by that and does not see the
// options.
struct FileNames {
  std::string vf, temperatures, out, csv;
};

// The --environment temperature: one whole decimal number, with the temperature file's limits (not
// below 0 K, fourth power within single precision). An empty text when it is usable, else why not.
std::string KelvinProblem(const std::string& text, float& TK) {
  double value = 0;
  // The range is tested on the double, before the cast: 1e39 is a good decimal number but lies
  // beyond the largest float (about 3.4e38), and converting it would be undefined.
  if (!tools::DecimalValue(text, value) || std::fabs(value) > std::numeric_limits<float>::max())
    return "--environment needs a temperature in kelvin, not '" + text + "'";
  TK = static_cast<float>(value);
  // The limits are tested on the narrowed value, the one the run computes with. TK is already set
  // when they fail, so a caller must look at the returned text before using it.
  const std::string problem = TemperatureProblem(TK, text);
  return problem.empty() ? problem : "--environment " + text + ": " + problem;
}

// Takes the options out of args; false after a message on the console.
bool TakeOptions(std::vector<std::string>& args, Options& options) {
  std::string value;
  tools::OptionFound found = tools::TakeOption(args, "--environment", value);
  if (found == tools::OptionFound::NoValue) {
    std::fputs("Caldris: --environment needs a temperature in kelvin\n", stderr);
    return false;
  }
  if (found == tools::OptionFound::Taken) {
    const std::string problem = KelvinProblem(value, options.environment_TK);
    if (!problem.empty()) {
      std::fprintf(stderr, "Caldris: %s\n", problem.c_str());
      return false;
    }
    options.environment = true;
  }
  found = tools::TakeOption(args, "--csv", options.csv_path);
  if (found == tools::OptionFound::NoValue) {
    std::fputs("Caldris: --csv needs a file name\n", stderr);
    return false;
  }
  options.csv = found == tools::OptionFound::Taken;
  // The "--" goes last: it has to stay in place while options are being taken, because what
  // follows it is a file name even when it looks like an option.
  tools::DropOptionsEnd(args);
  return true;
}

// The CSV file may be neither an input nor the table's output file.
void SettleCsvName(FileNames& f) {
  for (;;) {
    tools::PromptOpen("Enter name of CSV output file", f.csv, "w", tools::PromptForm::Check, {f.vf, f.temperatures});
    // Equal texts settle the matter at once; SameFile is asked about names that differ, since two
    // spellings can lead to one file.
    if (f.csv != f.out && !tools::SameFile(f.csv, f.out)) return;
    std::fprintf(stderr, "Error! CSV file is the same file as the output file: %s\nTry again.\n", f.csv.c_str());
    // Emptied so that the next round asks for a new name instead of trying the refused one again.
    f.csv.clear();
  }
}

// A name without an argument stays empty, which makes PromptOpen ask for it. The inputs are
// settled before the output because the output is checked against them: answering room.tk for both
// the temperatures and the output gets the second answer refused and asked again.
FileNames SettleNames(const std::vector<std::string>& args, const Options& options) {
  FileNames f;
  if (args.size() > 0) f.vf = args[0];
  if (args.size() > 1) f.temperatures = args[1];
  if (args.size() > 2) f.out = args[2];
  tools::PromptOpen("Enter name of VF input file", f.vf, "r", tools::PromptForm::Check);
  tools::LogPrintf("Data:  %s\n", f.vf.c_str());
  tools::PromptOpen("Enter name of temperature file", f.temperatures, "r", tools::PromptForm::Check);
  tools::LogPrintf("T[K]:  %s\n", f.temperatures.c_str());
  tools::PromptOpen("Enter name of output file", f.out, "w", tools::PromptForm::Check, {f.vf, f.temperatures});
  tools::LogPrintf("Out:  %s\n", f.out.c_str());
  if (options.csv) {
    f.csv = options.csv_path;
    SettleCsvName(f);
    tools::LogPrintf("CSV:  %s\n", f.csv.c_str());
  }
  if (options.environment) tools::LogPrintf("Surroundings:  %.2f K\n", options.environment_TK);
  return f;
}

// What a surface table writer needs: everything the table shows.
struct Results {
  // The arrays are borrowed from RunCaldris and run from 1 to n; the struct must not outlive them.
  // A null surroundings means that none were asked for.
  int n;
  const float *area, *emit, *TK, *q;
  const Surroundings* surroundings;
};

// A file goes to a temporary beside its target, written out to the system; the caller commits
// it. A failure is FATAL, and the temporaries not committed are removed at the exit.
template <class Writer>
FILE* WriteOutput(const std::string& path, Writer write) {
  FILE* out = tools::OpenOutput(path, "w");
  if (!out) tools::Fatal(__FILE__, __LINE__, {" Cannot create output file ", path, ": ", std::strerror(errno)});
  // The flush belongs to the test: buffered text may fail to reach a full disk only here, and the
  // target must still be untouched when that shows.
  if (!write(out) || std::fflush(out) != 0) {
    // Saved first, because discarding the temporary may change errno before the message is built.
    const int error = errno;
    tools::DiscardOutput(out);
    tools::Fatal(__FILE__, __LINE__, {" Cannot write output file ", path, ": ", std::strerror(error)});
  }
  return out;
}

void CommitOutput(FILE* out, const std::string& path) {
  if (!tools::CommitOutput(out))
    tools::Fatal(__FILE__, __LINE__, {" Cannot write output file ", path, ": ", std::strerror(errno)});
}

// The table and the CSV file are both written before either replaces its target, so that a CSV
// file that cannot be written leaves the table as it was too.
void WriteOutputs(const FileNames& f, const Results& r) {
  FILE* table = WriteOutput(
      f.out, [&](FILE* out) { return WriteHeatTable(out, r.n, r.area, r.emit, r.TK, r.q, r.surroundings); });
  FILE* csv = nullptr;
  if (!f.csv.empty())
    csv = WriteOutput(
        f.csv, [&](FILE* out) { return WriteHeatCsv(out, r.n, r.area, r.emit, r.TK, r.q, r.surroundings); });
  CommitOutput(table, f.out);
  if (csv) CommitOutput(csv, f.csv);
}

}  // namespace

// The arguments are judged before the log is opened, so the usage text, the help and a bad option
// all return without emptying an earlier log. From SettleNames on, the order follows the data:
// sizes, arrays, contents, fluxes, files, balance.
int RunCaldris(int argc, char** argv) {
  // Just the first character counts, so "?x" gets the usage text too.
  if (argc > 1 && argv[1][0] == '?') {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (tools::AnswerInfoOption(argc, argv, "Caldris", kHelp)) return 0;
  std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  if (!TakeOptions(args, options)) return 1;
  // More file names than the three it takes: the usage, not a run that ignores some of them.
  if (args.size() > 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // The log is emptied when it opens: the input files named as arguments may not be it.
  tools::OpenLog(argv[0], "Caldris", ".log", {args.size() > 0 ? args[0] : "", args.size() > 1 ? args[1] : ""});
  tools::LogPrintf("Program: %s\n", argv[0]);
  const std::time_t now = std::time(nullptr);
  // ctime ends its 24 characters with a newline; the precision cuts that off.
  tools::LogPrintf("Time:  %.24s\n", std::ctime(&now));
  const FileNames f = SettleNames(args, options);
  std::fputs("\n Caldris running...\n\n", stderr);
  const float start = tools::ElapsedSeconds(0);

  tools::VFHeader h;
  // With null arrays this pass yields the header, whose surface count sizes the allocations below.
  // Reading the file again later is why a pipe is refused as input.
  tools::ReadVF(f.vf, h, nullptr, nullptr, nullptr, nullptr, true, true);
  tools::LogPrintf(" total radiating surfaces: %3d\n", h.surface_count);
  tools::LogPrintf("     enclosure designator: %3d\n", h.enclosure);
  tools::LogPrintf("     emittance designator: %3d\n\n", h.emittances_included);
  const int n = h.surface_count;
  // Surfaces are numbered from 1. A file with 0 surfaces ends here as FATAL: the vector TK would
  // run from 1 to 0.
  float** F = tools::AllocMatrix<float>(0, n, 0, n, "VF");
  float* TK = tools::AllocVector<float>(1, n, "TK");
  float* T4 = tools::AllocVector<float>(1, n, "T4");
  float* area = tools::AllocVector<float>(1, n, "area");
  float* emit = tools::AllocVector<float>(1, n, "emit");
  float* sumq = tools::AllocVector<float>(1, n, "sumq");
  tools::ReadVF(f.vf, h, area, emit, nullptr, F, false, true);
  // Black view factors give the heat flow of black surfaces, whatever emittances the file holds.
  if (h.emittances_included == 0)
    tools::Message(tools::MSG_NOTE, __FILE__, __LINE__,
                   {" Emittances are not included in the view factors of ", f.vf,
                    ": every surface is treated as black; Tolvane makes the gray VF file"});
  tolvane::ReadRangeFile(f.temperatures, "temperature file", n, TK, "Caldris", TemperatureProblem);
  // This must follow the second ReadVF, which fills emit from the file, and precede its use for
  // the surroundings and the table. Emittances of 0.5 and 0.25 in a black file thus appear as
  // 1.000.
  if (h.emittances_included == 0)
    for (int i = 1; i <= n; ++i) emit[i] = 1;

  FourthPowers(n, TK, T4);
  Surroundings surroundings;
  if (options.environment)
    surroundings = MakeSurroundings(options.environment_TK, n, F, emit, h.emittances_included != 0);
  // s points at the local object, not at a copy, so the heat stored in it after NetFluxes is what
  // the balance sees.
  const Surroundings* s = options.environment ? &surroundings : nullptr;
  NetFluxes(n, T4, F, sumq, s);
  if (s) surroundings.heat = SurroundingsHeat(n, area, T4, surroundings);
  // The files are in place before the balance is logged; a FATAL while writing them ends the run
  // without a balance line.
  WriteOutputs(f, {n, area, emit, TK, sumq, s});
  LogBalance(n, area, T4, F, sumq, s);
  tools::LogPrintf("\n%7.2f seconds for all operations.\n\n", tools::ElapsedSeconds(start));

  tools::FreeVector(sumq);
  tools::FreeVector(emit);
  tools::FreeVector(area);
  tools::FreeVector(T4);
  tools::FreeVector(TK);
  tools::FreeMatrix(F);
  return 0;
}

}  // namespace caldris
