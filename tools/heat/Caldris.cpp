#include "tools/heat/Caldris.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "tools/emittance/range_file.h"
#include "tools/heat/heat_table.h"
#include "toolsupport/Files.h"
#include "toolsupport/Heap.h"
#include "toolsupport/Message.h"
#include "toolsupport/ReadVF.h"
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
    "  --help, -h        print this help and exit\n"
    "  --version         print the program name and version and exit\n"
    "  ?                 (first argument) print the short usage text, exit status 1\n"
    "\n"
    "Writes the log Caldris.log in the program's folder, or in the current directory\n"
    "when that folder is not writable; messages go to standard error.\n"
    "The output replaces an existing file only when the run succeeds.\n"
    "\n"
    "Exit status: 0 success; 1 usage text, or standard input ended at a prompt;\n"
    "2 after a FATAL message (no output written).\n"
    "File formats: viewfactor-files(5) and FORMATS.md.\n";

struct FileNames {
  std::string vf, temperatures, out;
};

FileNames SettleNames(int argc, char** argv) {
  FileNames f;
  if (argc > 1) f.vf = argv[1];
  if (argc > 2) f.temperatures = argv[2];
  if (argc > 3) f.out = argv[3];
  tools::PromptOpen("Enter name of VF input file", f.vf, "r", tools::PromptForm::Check);
  tools::LogPrintf("Data:  %s\n", f.vf.c_str());
  tools::PromptOpen("Enter name of temperature file", f.temperatures, "r", tools::PromptForm::Check);
  tools::LogPrintf("T[K]:  %s\n", f.temperatures.c_str());
  tools::PromptOpen("Enter name of output file", f.out, "w", tools::PromptForm::Check, {f.vf, f.temperatures});
  tools::LogPrintf("Out:  %s\n", f.out.c_str());
  return f;
}

// The table goes to a temporary beside the output, renamed over it only when complete.
void WriteOutput(const std::string& path, int n, const float* area, const float* emit, const float* TK,
                 const float* q) {
  FILE* out = tools::OpenOutput(path, "w");
  if (!out) tools::Fatal(__FILE__, __LINE__, {" Cannot create output file ", path, ": ", std::strerror(errno)});
  if (!WriteHeatTable(out, n, area, emit, TK, q)) {
    const int error = errno;
    tools::DiscardOutput(out);
    tools::Fatal(__FILE__, __LINE__, {" Cannot write output file ", path, ": ", std::strerror(error)});
  }
  if (!tools::CommitOutput(out))
    tools::Fatal(__FILE__, __LINE__, {" Cannot write output file ", path, ": ", std::strerror(errno)});
}

}  // namespace

int RunCaldris(int argc, char** argv) {
  if (argc > 1 && argv[1][0] == '?') {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (tools::AnswerInfoOption(argc, argv, "Caldris", kHelp)) return 0;
  // The log is emptied when it opens: the input files named as arguments may not be it.
  tools::OpenLog(argv[0], "Caldris", ".log", {argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : ""});
  tools::LogPrintf("Program: %s\n", argv[0]);
  const std::time_t now = std::time(nullptr);
  tools::LogPrintf("Time:  %.24s\n", std::ctime(&now));
  const FileNames f = SettleNames(argc, argv);
  std::fputs("\n Caldris running...\n\n", stderr);
  const float start = tools::ElapsedSeconds(0);

  tools::VFHeader h;
  tools::ReadVF(f.vf, h, nullptr, nullptr, nullptr, nullptr, true, true);
  tools::LogPrintf(" total radiating surfaces: %3d\n", h.surface_count);
  tools::LogPrintf("     enclosure designator: %3d\n", h.enclosure);
  tools::LogPrintf("     emittance designator: %3d\n\n", h.emittances_included);
  const int n = h.surface_count;
  float** F = tools::AllocMatrix<float>(0, n, 0, n, "VF");
  float* TK = tools::AllocVector<float>(1, n, "TK");
  float* T4 = tools::AllocVector<float>(1, n, "T4");
  float* area = tools::AllocVector<float>(1, n, "area");
  float* emit = tools::AllocVector<float>(1, n, "emit");
  float* sumq = tools::AllocVector<float>(1, n, "sumq");
  tools::ReadVF(f.vf, h, area, emit, nullptr, F, false, true);
  tolvane::ReadRangeFile(f.temperatures, "temperature file", n, TK, "Caldris", TemperatureProblem);

  FourthPowers(n, TK, T4);
  NetFluxes(n, T4, F, sumq);
  if (h.emittances_included == 0)
    for (int i = 1; i <= n; ++i) emit[i] = 1;
  WriteOutput(f.out, n, area, emit, TK, sumq);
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
