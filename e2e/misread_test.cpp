// Inputs that cannot mean what they say, given to the built programs as an analyst would: each
// is reported (exact console text and log lines) with the exit status it deserves, and no input
// file is changed.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "toolsupport/TestFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr auto& ReadFile = tools::testing::ReadBytes;
constexpr auto& WriteFile = tools::testing::WriteBytes;
constexpr auto& Entries = tools::testing::EntryNames;
constexpr auto& MaskedLog = tools::testing::MaskedLog;

// The map is built on the first call and kept for later ones, so a call never meets it before its
// strings exist. The paths are macros set by the build. A name outside the five makes at() in
// RunProgram throw, in the parent, before any fork.
const std::map<std::string, std::string>& Programs() {
  static const std::map<std::string, std::string> programs = {
      {"Tolvane", PROG_Tolvane}, {"Caldris", PROG_Caldris}, {"Fendrel", PROG_Fendrel},
      {"Quorrel", PROG_Quorrel}, {"Glarion", PROG_Glarion}};
  return programs;
}

// What one run left behind. The two texts are read back from files once the child has ended, so
// they hold its complete output, and tests can compare them byte for byte.
struct Outcome {
  int status;  // -1: killed (a run that did not end within the alarm)
  std::string out, err;
};

// Runs the program as "./<name> args..." from `work` (its log lands there), standard input from
// an empty file. An alarm ends a run that would not end by itself.
Outcome RunProgram(const std::string& name, const std::vector<std::string>& args, const fs::path& work,
            const fs::path& io) {
  // execv gets the real path of the built program, while argv[0] pretends that the program sits in
  // the working folder. The expected Tolvane messages depend on this: they name the log as
  // ./Tolvane.log.
  const std::string program = Programs().at(name), argv0 = "./" + name;
  // An empty file gives end of file at the first read, so a program that asks for input cannot
  // wait on the terminal of whoever runs the tests.
  WriteFile(io / "in", "");
  const pid_t child = fork();
  if (child == 0) {
    // The folder is entered before the files below are opened, so `io` has to be an absolute path:
    // a relative one would be looked up inside `work`. A failure ends the child with 126, which
    // then shows up as a wrong status in the test.
    if (chdir(work.c_str()) != 0) _exit(126);
    // The array index is the descriptor each file will replace: 0 input, 1 output, 2 error.
    // O_TRUNC drops the text of an earlier run that used the same folder.
    const int fds[3] = {open((io / "in").c_str(), O_RDONLY),
                        open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                        open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    for (int k = 0; k < 3; ++k) dup2(fds[k], k);
    // With SDL's dummy audio driver and no DISPLAY, the run needs neither a sound device nor an X
    // server, and behaves the same on a desktop as on a build machine.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    // A pending alarm survives execv, so the limit of 60 seconds applies to the program itself.
    // SIGALRM then kills it and the status becomes -1. The cases that read /dev/zero need this: a
    // reader that does not stop at the first NUL byte would otherwise run on.
    alarm(60);
    // The pointers refer to the strings of argv0 and `args`, which stay alive up to execv. The
    // list must end with a null pointer.
    std::vector<char*> argv = {const_cast<char*>(argv0.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit, unlike exit, does not flush the output buffers copied
    // from the parent or run its exit handlers, so the test's own output is not printed twice.
    _exit(127);
  }
  int raw = 0;
  // The wait has to come before the files are read, or they could still be incomplete. An exit
  // code of 126 or 127 from the child's own failures is returned like any other status, and a
  // death by signal gives -1.
  waitpid(child, &raw, 0);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(io / "out"), ReadFile(io / "err")};
}

std::string Example(const std::string& name) { return ReadFile(fs::path(SOURCE_DIR) / "examples" / name); }

// Two surfaces of 1 m^2 that see only each other: black view factors, and the gray exchange
// factors of emittances 0.5 and 0.25 (emittance designator 1).
const std::string kBlackPair = "PAIR BLACK 0 1 0 2\n1 1\n0 1\n1 0\n0.5 0.25\n";
// The off-diagonal 0.2 follows from the two emittances: for unit areas that see only each other it
// is 1 / (1/0.5 + 1/0.25 - 1) = 1 / (2 + 4 - 1) = 0.2. Change an emittance and this number has to
// change with it. The third number of the title line is the designator, 1 here and 0 in the black
// pair.
const std::string kGrayPair = "PAIR GRAY 0 1 1 2\n1 1\n0 0.2\n0.2 0\n0.5 0.25\n";
// A warped quadrilateral and a surface whose fourth vertex number names no vertex.
const std::string kSquareWithBadFourth =
    "T  square\nF 3\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0\nV 4 0 1 0\nS 1 1 2 3 99 0 0 0.5 corner\nS 2 1 2 3 4 0 0 0.5 "
    "square\nE\n";

// The running lines are expected on standard error, ahead of any message, so they open the `err`
// text of the cases that get as far as reading their files.
const std::string kCaldrisRunning = "\n Caldris running...\n\n";
const std::string kTolvaneRunning = "\n Tolvane running...\n\n";
// Closes the expected console text of the Tolvane runs that finish, even after skipped lines or a
// failed normalization. Caldris prints no such line.
const std::string kDone = "\nDone!\n";
const std::string kTolvaneUsage =
    "\n    Tolvane - include emittance effects in view factors.\n\n"
    "      Tolvane  input_VF  emit_file  output_VF \n\n"
    "    VF_file of view factors is created by Korvath or Sennel. \n"
    "    EM_file sets the surface emittances. \n";
const std::string kCaldrisUsage =
    "\n    CALDRIS - radiant heat transfer calculation.\n\n"
    "      Caldris  VF_file  TK_file  output_file \n\n"
    "    VF_file of view factors is created by Korvath or Sennel. \n"
    "    TK_file sets the surface temperatures. \n";
const std::string kFendrelUsage =
    "\n    Fendrel - Fix non-planar surfaces in Korvath data file\n"
    "               by subdividing those surfaces.\n\n"
    "      Fendrel  data_file  N\n\n"
    "               where N is the number of subdivisions: 2 or 4.\n\n";
const std::string kQuorrelUsage =
    "\n    Quorrel - convert binary VF file to text format. \n\n      Quorrel  binary_file  text_file \n\n";
// This usage text is expected on standard output, whereas those of the other four programs are
// expected on standard error. The case for two geometry files therefore fills `out` and leaves
// `err` empty.
const std::string kGlarionUsage =
    "\n    GLARION - graphic display of view factor vertex/surface data file.\n\n"
    "      GLARIONx  input_file \n\n";
// The middle of Fendrel's refusals: the reason stands before it, the file name and a newline after
// it. The cases that use it expect status 2 and a log as the only new file.
const std::string kOnlyVertexForm = "; only the 3-D vertex form (F 3) can be split, file left unchanged: ";

// The cases are filled in by position, so the order of the fields matters: `err` comes before
// `out`, and swapping two strings would still compile. Both are compared exactly, so an empty one
// demands silence, while an empty `log` or `table_has` means that nothing is checked.
struct Case {
  const char* what;
  const char* program;
  std::map<std::string, std::string> files;  // written before the run; must be unchanged after it
  std::vector<std::string> args;
  int status;
  std::string err;                   // standard error, exactly
  std::string out;                   // standard output, exactly
  std::vector<std::string> created;  // files the run leaves besides the inputs
  std::string log;                   // text the log holds (locations masked); "" for no check
  std::string table_has;             // text the heat table holds; "" for no check
};

std::string Ts(const std::string& line) { return "ERROR  In temperature file t.tk, line " + line + "\n"; }
std::string Em(const std::string& line) { return "ERROR  In emittance file e.em, line " + line + "\n"; }

// A function rather than a global table, so the example files are read when the test runs and not
// while the program starts.
std::vector<Case> Cases() {
  // Argument lists for the usual runs: `heat` for Caldris and `gray` for Tolvane, each with two
  // inputs and then the output. The cases must name their input files to match.
  const std::vector<std::string> heat = {"pair.vf", "t.tk", "heat.txt"}, gray = {"pair.vf", "e.em", "gray.vf"};
  const std::vector<std::string> caldris_made = {"Caldris.log", "heat.txt"}, tolvane_made = {"Tolvane.log", "gray.vf"};
  // A range line holds a first surface, a last surface and a value. A skipped line leaves its
  // surfaces as they were: after "1 1 3OO" surface 1 is listed at 0.00. 1e10 K is refused because
  // its fourth power, 1e40, is above the largest float, about 3.4e38. In the unequal pair the
  // areas are 1 and 2, so rows summing to 1 would need exchange areas of 1 and 2, yet both rows
  // share one symmetric value: no scaling can satisfy both.
  return {
      // Numbers in the range files are whole tokens; a bad line is named and skipped.
      {"temperature with a letter O for a zero", "Caldris", {{"pair.vf", kGrayPair}, {"t.tk", "1 1 3OO\n0 0 0\n"}},
       heat, 0, kCaldrisRunning + Ts("1: \"3OO\" is not a number; line skipped"), "", caldris_made,
       "ERROR  (file Caldris, line 0)\n  In temperature file t.tk, line 1: \"3OO\" is not a number; line skipped\n",
       "    1    1.000   0.500     0.00"},
      {"temperature with its unit attached; a unit after a blank is a comment", "Caldris",
       {{"pair.vf", kGrayPair}, {"t.tk", "1 1 300K\n2 2 400 K\n"}}, heat, 0,
       kCaldrisRunning + Ts("1: \"300K\" is not a number; line skipped"), "", caldris_made, "",
       "    2    1.000   0.250   400.00"},
      {"temperature written in hexadecimal", "Caldris", {{"pair.vf", kGrayPair}, {"t.tk", "1 1 0x12C\n"}}, heat, 0,
       kCaldrisRunning + Ts("1: \"0x12C\" is not a number; line skipped"), "", caldris_made, "",
       "    1    1.000   0.500     0.00"},
      {"temperature of a surface the model does not have", "Caldris",
       {{"pair.vf", kGrayPair}, {"t.tk", "1 2 300\n3 3 400\n"}}, heat, 0,
       kCaldrisRunning + "WARNING  In temperature file t.tk, line 2: surface 3 is beyond the 2 surfaces of the VF "
                         "file; taken as surface 2\n",
       "", caldris_made, "", "    2    1.000   0.250   400.00"},
      {"negative temperature; 0 K stays legal", "Caldris", {{"pair.vf", kGrayPair}, {"t.tk", "1 1 -300\n2 2 0\n"}},
       heat, 0, kCaldrisRunning + Ts("1: negative temperature -300 K; line skipped"), "", caldris_made, "", ""},
      {"temperature whose fourth power overflows", "Caldris", {{"pair.vf", kGrayPair}, {"t.tk", "1 2 1e10\n"}},
       heat, 0,
       kCaldrisRunning +
           Ts("1: temperature 1e10 K too high: its fourth power exceeds single precision; line skipped"),
       "", caldris_made, "", ""},
      {"surface number beyond the int range", "Caldris", {{"pair.vf", kGrayPair}, {"t.tk", "1 10000000000 300\n"}},
       heat, 0, kCaldrisRunning + Ts("1: surface number 10000000000 is out of range; line skipped"), "",
       caldris_made, "", "    2    1.000   0.250     0.00"},
      {"temperature file of NUL bytes that never ends", "Caldris", {{"pair.vf", kGrayPair}},
       {"pair.vf", "/dev/zero", "heat.txt"}, 0,
       kCaldrisRunning +
           "ERROR  In temperature file /dev/zero, line 1: NUL byte, not a text file; rest of the file not read\n",
       "", caldris_made, "", ""},
      {"control character in a temperature line", "Caldris",
       {{"pair.vf", kGrayPair}, {"t.tk", "1 1 300\x1b\n2 2 300\r\n"}}, heat, 0,
       kCaldrisRunning + Ts("1: control character 0x1B; line skipped"), "", caldris_made, "", ""},
      {"emittance with a decimal comma; a number cut short", "Tolvane",
       {{"pair.vf", kBlackPair}, {"e.em", "1 1 0,5\n2 2 1e\n"}}, gray, 0,
       kTolvaneRunning + Em("1: \"0,5\" is not a number; line skipped") +
           Em("2: \"1e\" is not a number; line skipped") + kDone,
       "", tolvane_made,
       "ERROR  (file Tolvane, line 0)\n  In emittance file e.em, line 1: \"0,5\" is not a number; line skipped\n",
       ""},
      {"emittance file of NUL bytes that never ends", "Tolvane", {{"pair.vf", kBlackPair}},
       {"pair.vf", "/dev/zero", "gray.vf"}, 0,
       kTolvaneRunning +
           "ERROR  In emittance file /dev/zero, line 1: NUL byte, not a text file; rest of the file not read\n" +
           kDone,
       "", tolvane_made, "", ""},
      {"surface number of an emittance line beyond the int range", "Tolvane",
       {{"pair.vf", kBlackPair}, {"e.em", "1 10000000000 0.3\n"}}, gray, 0,
       kTolvaneRunning + Em("1: surface number 10000000000 is out of range; line skipped") + kDone, "",
       tolvane_made, "", ""},

      // Caldris says when black view factors make every surface black.
      {"black view factors given to Caldris", "Caldris", {{"pair.vf", kBlackPair}, {"t.tk", "1 1 300\n"}}, heat, 0,
       kCaldrisRunning +
           "NOTE  Emittances are not included in the view factors of pair.vf: every surface is treated as black; "
           "Tolvane makes the gray VF file\n",
       "", caldris_made,
       "NOTE  (file Caldris, line 0)\n  Emittances are not included in the view factors of pair.vf: every surface "
       "is treated as black; Tolvane makes the gray VF file\n",
       "    1    1.000   1.000   300.00"},

      // Tolvane says on the console what the enclosure summary of its log shows.
      {"view factors whose rows sum to 0.7", "Tolvane",
       {{"pair.vf", "PAIR SHORT 0 1 0 2\n1 1\n0 0.7\n0.7 0\n0.5 0.5\n"}, {"e.em", "0 0 0\n"}}, gray, 0,
       kTolvaneRunning +
           "WARNING  Enclosure error above 1 % before normalization: the view factors of row 1 sum to 0.700000, "
           "30.0 % off 1; normalization scales the rows to sum to 1, see the enclosure summary in ./Tolvane.log\n" +
           kDone,
       "", tolvane_made,
       "Largest errors [row, error]:\n       1  0.300000\n       2  0.300000\n\n"
       "WARNING  (file Tolvane, line 0)\n  Enclosure error above 1 % before normalization",
       ""},
      {"view factors that normalisation cannot close", "Tolvane",
       {{"pair.vf", "PAIR UNEQUAL 0 1 0 2\n1 2\n0 1.5\n0.75 0\n0.5 0.5\n"}, {"e.em", "0 0 0\n"}}, gray, 0,
       kTolvaneRunning +
           "WARNING  Enclosure error above 1 % before normalization: the view factors of row 1 sum to 1.500000, "
           "50.0 % off 1; normalization scales the rows to sum to 1, see the enclosure summary in ./Tolvane.log\n"
           "ERROR Too many iterations for normalization: after 30 sweeps 1 row still misses its target sum by more "
           "than 1.00e-07: row 1 by 1.00e+00; the view factors of the last sweep are used\n" +
           kDone,
       "", tolvane_made, "", ""},

      // Fendrel splits only the 3-D vertex form, and names a fourth vertex that is not there.
      {"VF file given to Fendrel", "Fendrel", {{"pair.vf", kBlackPair}}, {"pair.vf", "2"}, 2,
       "FATAL Data file is a VF file, not a geometry file" + kOnlyVertexForm + "pair.vf\n", "", {"FENDREL.LOG"},
       "FATAL  (file fendrel, line 0)\n Data file is a VF file", ""},
      {"binary VF file given to Fendrel", "Fendrel", {{"duct.vf", Example("Quorrel-duct.vf")}}, {"duct.vf", "4"}, 2,
       "FATAL Data file is a VF file, not a geometry file" + kOnlyVertexForm + "duct.vf\n", "", {"FENDREL.LOG"}, "",
       ""},
      {"shape-form file given to Fendrel", "Fendrel", {{"shapes.vs", Example("Glarion-shapes.vs")}},
       {"shapes.vs", "2"}, 2, "FATAL Data file is in the 3-D shape form (F 3a)" + kOnlyVertexForm + "shapes.vs\n",
       "", {"FENDREL.LOG"}, "", ""},
      {"2-D file given to Fendrel", "Fendrel", {{"section.vs", Example("Glarion-section.vs")}},
       {"section.vs", "2"}, 2, "FATAL Data file is in the 2-D form (F 2)" + kOnlyVertexForm + "section.vs\n", "",
       {"FENDREL.LOG"}, "", ""},
      {"geometry file without a format line", "Fendrel",
       {{"room.vs", "T  room\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0.1\nV 4 0 1 0\nS 1 1 2 3 4 0 0 0.5 warped\nE\n"}},
       {"room.vs", "2"}, 2,
       "FATAL Data file has no format line (F 2, F 3 or F 3a)" + kOnlyVertexForm + "room.vs\n", "",
       {"FENDREL.LOG"}, "", ""},
      {"geometry file of an unknown format", "Fendrel", {{"room.vs", "T  room\nF 3b\nV 1 0 0 0\nE\n"}},
       {"room.vs", "2"}, 2, "FATAL Data file has the unknown format F 3b in line 2" + kOnlyVertexForm + "room.vs\n",
       "", {"FENDREL.LOG"}, "", ""},
      // Nothing to split: the file, and the surface's fourth vertex number in it, stay as they were.
      {"fourth vertex number out of range", "Fendrel", {{"square.vs", kSquareWithBadFourth}}, {"square.vs", "2"}, 0,
       "WARNING Incorrect fourth vertex number 99, surface: corner (file not rewritten: no surface to split)\n", "",
       {"FENDREL.LOG"},
       "WARNING  (file fendrel, line 0)\n Incorrect fourth vertex number 99, surface: corner (file not rewritten: "
       "no surface to split)\n",
       ""},

      // The viewer's view point may not be the origin it looks at.
      {"--view=0,0,0", "Glarion", {{"room.vs", Example("Glarion-room.vs")}}, {"--view=0,0,0", "room.vs"}, 1,
       "Glarion: --view point at the origin (0,0,0) not permitted: '0,0,0'\n", "", {}, "", ""},
      {"--view 0,0,0", "Glarion", {{"room.vs", Example("Glarion-room.vs")}},
       {"--headless", "--view", "0,0,0", "room.vs"}, 1,
       "Glarion: --view point at the origin (0,0,0) not permitted: '0,0,0'\n", "", {}, "", ""},

      // Only a whole byte-order mark at byte 0 is passed over: part of one, or one further on, is text.
      {"emittance file starting with part of a byte-order mark", "Tolvane",
       {{"pair.vf", kBlackPair}, {"e.em", "\xEF\xBB" "1 2 0.5\n"}}, gray, 0,
       kTolvaneRunning + Em("1: not two surface numbers and a value; line skipped") + kDone, "", tolvane_made, "",
       ""},
      {"geometry file starting with part of a byte-order mark, a whole one on line 3", "Glarion",
       {{"m.vs", "\xEF\xBBT  tri\nF 3\n\xEF\xBB\xBF! corner\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0\n"
                 "S 1 1 2 3 0 0 0 0.5 t\nE\n"}},
       {"--check", "m.vs"}, 0, "",
       "m.vs:1: warning: Undefined input identifier\nm.vs:3: warning: Undefined input identifier\n"
       "m.vs: 0 errors, 2 warnings (3-D vertex form, 3 vertices, 1 surface)\n",
       {}, "", ""},

      // Numbers of options are whole decimal numbers: 0x10 is not read as 16, nor "3 00" as 3.
      {"--view in hexadecimal", "Glarion", {{"room.vs", Example("Glarion-room.vs")}},
       {"--view=0x10,-3,2", "room.vs"}, 1, "Glarion: --view needs three numbers X,Y,Z, not '0x10,-3,2'\n", "", {},
       "", ""},
      {"--zoom of infinity", "Glarion", {{"room.vs", Example("Glarion-room.vs")}}, {"--zoom", "inf", "room.vs"}, 1,
       "Glarion: --zoom needs a magnification from 1 to 1000, not 'inf'\n", "", {}, "", ""},
      {"--environment with a blank inside", "Caldris", {{"pair.vf", kGrayPair}, {"t.tk", "1 2 300\n"}},
       {"--environment", "3 00", "pair.vf", "t.tk", "heat.txt"}, 1,
       "Caldris: --environment needs a temperature in kelvin, not '3 00'\n", "", {}, "", ""},

      // File names beyond those a program takes: the usage text, nothing read or written.
      {"Glarion with two geometry files", "Glarion", {{"room.vs", Example("Glarion-room.vs")}},
       {"room.vs", "extra.vs"}, 1, "", kGlarionUsage, {}, "", ""},
      {"Tolvane with four names", "Tolvane", {{"pair.vf", kBlackPair}, {"e.em", "0 0 0\n"}},
       {"pair.vf", "e.em", "gray.vf", "extra"}, 1, kTolvaneUsage, "", {}, "", ""},
      {"Caldris with four names", "Caldris", {{"pair.vf", kGrayPair}, {"t.tk", "1 2 300\n"}},
       {"pair.vf", "t.tk", "heat.txt", "extra"}, 1, kCaldrisUsage, "", {}, "", ""},
      {"Quorrel with three names", "Quorrel", {{"duct.vf", Example("Quorrel-duct.vf")}},
       {"duct.vf", "duct.txt", "extra"}, 1, kQuorrelUsage, "", {}, "", ""},
      {"Fendrel with three arguments", "Fendrel", {{"square.vs", kSquareWithBadFourth}}, {"square.vs", "2", "4"}, 1,
       kFendrelUsage, "", {}, "", ""},
  };
}

// The log names differ in case between the programs, which matters on a case-sensitive file
// system. They have to agree with the names in the `created` lists.
std::string LogName(const std::string& program) {
  if (program == "Fendrel") return "FENDREL.LOG";
  if (program == "Glarion") return "GLARION.LOG";
  return program + ".log";
}

// Runs each case in a fresh folder and compares status, both outputs, the input bytes and the list
// of files. The checks are EXPECT, so one wrong case does not hide the later ones, and
// SCOPED_TRACE puts the case's description into the failure.
TEST(Misreads, EachMistakeIsReportedAndNoInputChanges) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // The process number keeps test programs running at the same time out of each other's folders.
    // The cases of one process share the path in turn.
    const fs::path root = fs::temp_directory_path() / ("misread-" + std::to_string(getpid()));
    // The captured output lives beside the working folder and not in it, otherwise "in", "out" and
    // "err" would appear in the listing checked below.
    const fs::path work = root / "work", io = root / "io";
    // Clears what an interrupted process with the same number may have left; a stale log would
    // count as a file made by this run.
    fs::remove_all(root);
    fs::create_directories(work);
    fs::create_directories(io);
    for (const auto& [name, bytes] : c.files) WriteFile(work / name, bytes);

    const Outcome run = RunProgram(c.program, c.args, work, io);

    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(c.out, run.out);
    // The expected listing is the created files plus the inputs. `created` must therefore leave
    // the inputs out: a name in both would appear twice and never match.
    std::vector<std::string> expected = c.created;
    for (const auto& [name, bytes] : c.files) {
      expected.push_back(name);
      EXPECT_EQ(bytes, ReadFile(work / name)) << name << " changed";
    }
    std::sort(expected.begin(), expected.end());
    // Compared as a whole, so a missing file fails as well as an extra one. For the cases with an
    // empty `created` this also proves that no log was written.
    EXPECT_EQ(expected, Entries(work));
    if (!c.log.empty()) {
      const std::string log = MaskedLog(ReadFile(work / LogName(c.program)));
      EXPECT_NE(std::string::npos, log.find(c.log)) << log;
    }
    // The table name is fixed, so `table_has` suits only cases that write heat.txt, as those run
    // with the `heat` arguments do.
    if (!c.table_has.empty()) {
      const std::string table = ReadFile(work / "heat.txt");
      EXPECT_NE(std::string::npos, table.find(c.table_has)) << table;
    }
    fs::remove_all(root);
  }
}

}  // namespace

namespace {

// The UTF-8 byte-order mark.
const std::string kMark = "\xEF\xBB\xBF";

std::string DocExample(const std::string& name) {
  return ReadFile(fs::path(SOURCE_DIR) / "docs" / "examples" / name);
}

// A log without what differs from run to run: the time, the durations and the memory figures.
std::string SteadyLog(const std::string& log) {
  // Drops whole lines, not just the changing figures, so a difference elsewhere in such a line
  // goes unseen. Each kept line gets a newline, even a last one that had none.
  std::istringstream lines(log);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Time:") == std::string::npos && line.find(" seconds") == std::string::npos &&
        line.find(" bytes") == std::string::npos)
      kept += line + "\n";
  }
  return kept;
}

// One comparison of two runs. Each name in `marked` must also be a key of `files`; otherwise no
// file would get the mark, and the expected result would gain an entry that the second run lacks.
struct MarkCase {
  const char* what;
  const char* program;
  std::map<std::string, std::string> files;
  std::vector<std::string> marked;  // the files that begin with a byte-order mark in the second run
  std::vector<std::string> args;
};

// Every reader of text input passes over a byte-order mark at byte 0: a run on files that begin with
// one prints, returns and writes exactly what the run on the same files without it does, with line
// numbers that count from the first line after it. The geometry file that Fendrel rewrites keeps its
// mark.
TEST(ByteOrderMark, RunsAsWithoutIt) {
  // A bad line after the first: its number is the same in both runs.
  const std::string em = "1 1 0.9\n2 2 x\n" + DocExample("duct.em"), tk = "1 1 350\n2 2 bad\n" + DocExample("duct.tk");
  // The format line first: Fendrel reads it through the mark.
  const std::string cabinet = Example("Fendrel-cabinet.vs");
  // Cuts off the title line. Were there no newline, find would return npos, npos + 1 wraps to 0,
  // and the text would stay whole.
  const std::string untitled_cabinet = cabinet.substr(cabinet.find('\n') + 1);
  // Shared by the Tolvane and Caldris cases, which differ in the file that gets the mark. The bad
  // second lines make both programs report a line number, which would shift if the mark were
  // counted as a line.
  const std::map<std::string, std::string> duct = {
      {"duct.vf", DocExample("duct.vf")}, {"duct.em", em}, {"duct.tk", tk}};
  // Used twice, once with the mark on the geometry and once on the key script, so a failure shows
  // which reader stumbled.
  const std::map<std::string, std::string> room = {{"room.vs", Example("Glarion-room.vs")},
                                                   {"keys.txt", "Tab Tab Tab Enter\n"}};
  const MarkCase cases[] = {
      {"emittance file", "Tolvane", duct, {"duct.em"}, {"duct.vf", "duct.em", "gray.vf"}},
      {"text VF file, Tolvane", "Tolvane", duct, {"duct.vf"}, {"duct.vf", "duct.em", "gray.vf"}},
      {"text VF file, Tolvane --check", "Tolvane", duct, {"duct.vf"}, {"--check", "duct.vf"}},
      {"temperature file", "Caldris", duct, {"duct.tk"}, {"duct.vf", "duct.tk", "heat.txt"}},
      {"text VF file, Caldris", "Caldris", duct, {"duct.vf"}, {"duct.vf", "duct.tk", "heat.txt"}},
      {"geometry files of the three forms and an empty one, Glarion --check", "Glarion",
       {{"cabinet.vs", cabinet}, {"shapes.vs", Example("Glarion-shapes.vs")},
        {"section.vs", Example("Glarion-section.vs")}, {"empty.vs", ""}},
       {"cabinet.vs", "shapes.vs", "section.vs", "empty.vs"},
       {"--check", "cabinet.vs", "shapes.vs", "section.vs", "empty.vs"}},
      {"geometry file, Glarion drawing", "Glarion", room, {"room.vs"},
       {"--keys-file", "keys.txt", "--picture", "room.png", "room.vs"}},
      {"key script file", "Glarion", room, {"keys.txt"},
       {"--keys-file", "keys.txt", "--picture", "room.png", "room.vs"}},
      {"geometry file, Fendrel", "Fendrel", {{"cabinet.vs", untitled_cabinet}}, {"cabinet.vs"},
       {"cabinet.vs", "4"}},
  };
  const fs::path root = fs::temp_directory_path() / ("mark-" + std::to_string(getpid()));
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome runs[2];
    std::map<std::string, std::string> written[2];
    // The loop variable is both the index of the run and the switch for the mark: 0 is the plain
    // run, 1 the marked one.
    for (int marked = 0; marked < 2; ++marked) {
      const fs::path work = root / "work", io = root / "io";
      // Both runs use the same path, so messages that contain it agree, and the wipe between them
      // keeps the first run's output from passing for the second's.
      fs::remove_all(root);
      fs::create_directories(work);
      fs::create_directories(io);
      for (const auto& [name, bytes] : c.files) {
        const bool mark = marked && std::count(c.marked.begin(), c.marked.end(), name) > 0;
        WriteFile(work / name, (mark ? kMark : "") + bytes);
      }
      runs[marked] = RunProgram(c.program, c.args, work, io);
      // Takes in everything in the folder, inputs included, so a changed input or a stray file
      // shows up in the comparison. Only logs are filtered; pictures and tables must match to the
      // byte.
      for (const std::string& name : Entries(work)) {
        const std::string bytes = ReadFile(work / name);
        written[marked][name] = name.find(".log") != std::string::npos || name.find(".LOG") != std::string::npos
                                    ? SteadyLog(bytes)
                                    : bytes;
      }
    }
    // Everything needed is in memory by now, so the folder goes before the checks.
    fs::remove_all(root);
    EXPECT_EQ(runs[0].status, runs[1].status);
    EXPECT_EQ(runs[0].out, runs[1].out);
    EXPECT_EQ(runs[0].err, runs[1].err);
    // Puts the mark in front of the plain run's copy, which is what the marked run should hold.
    // For an untouched input that is simply the file as written; for the cabinet that Fendrel
    // rewrites it demands the same new text with the mark still at byte 0.
    for (const std::string& name : c.marked) written[0][name] = kMark + written[0][name];
    EXPECT_EQ(written[0], written[1]);
  }
}

}  // namespace
