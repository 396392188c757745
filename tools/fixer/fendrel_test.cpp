// End-to-end tests: the built Fendrel run as a user would, on small geometry files.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tools/fixer/run_program.h"
#include "tools/fixer/sample_geometry.h"

namespace fendrel_test {
namespace {

namespace fs = std::filesystem;

const std::string TESTDATA = std::string(SOURCE_DIR) + "/tools/fixer/testdata/";

const std::string USAGE =
    "\n    Fendrel - Fix non-planar surfaces in Korvath data file\n"
    "               by subdividing those surfaces.\n\n"
    "      Fendrel  data_file  N\n\n"
    "               where N is the number of subdivisions: 2 or 4.\n\n";

// A program folder bin/ holding Fendrel and a work folder work/ (the current directory of the
// runs) holding the data file data.dat.
struct Sandbox {
  std::string root = MakeScratchFolder();
  std::string bin = root + "/bin";
  std::string work = root + "/work";

  Sandbox() {
    fs::create_directory(bin);
    fs::create_directory(work);
    fs::create_symlink(PROG_Fendrel, bin + "/Fendrel");
  }
  std::string Data() const { return work + "/data.dat"; }
  std::string Log() const { return ReadFile(bin + "/FENDREL.LOG"); }
  RunResult Fendrel(std::vector<std::string> args, std::string input = "") const {
    return RunProgram({PROG_Fendrel, bin + "/Fendrel", std::move(args), std::move(input), work});
  }
};

// Message locations carry the source line of the call; the goldens show it as "_".
std::string WithoutLineNumbers(std::string log) {
  const std::string location = "(file fendrel, line ";
  for (std::size_t at = log.find(location); at != std::string::npos; at = log.find(location, at + 1)) {
    std::size_t digits = at + location.size();
    std::size_t end = log.find(')', digits);
    if (end != std::string::npos) log.replace(digits, end - digits, "_");
  }
  return log;
}

std::string WithCrLf(const std::string& text) {
  std::string result;
  for (char c : text) result += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return result;
}

std::vector<std::string> FolderContents(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

// Golden cases: testdata/<name>.dat is the input; <name>.out the rewritten file (absent when the
// file must stay as it was); <name>.err the console text; <name>.log the log.
struct Golden {
  const char* name;
  const char* n;
  int status;
};

void PrintTo(const Golden& c, std::ostream* out) { *out << c.name << " N=" << c.n; }

class GoldenRun : public testing::TestWithParam<Golden> {};

TEST_P(GoldenRun, RewritesFileAndReportsExactly) {
  const Golden& c = GetParam();
  Sandbox box;
  std::string input = ReadFile(TESTDATA + c.name + ".dat");
  WriteFile(box.Data(), input);
  ino_t before = Inode(box.Data());

  RunResult run = box.Fendrel({"data.dat", c.n});

  EXPECT_EQ(c.status, run.status);
  EXPECT_EQ(ReadFile(TESTDATA + c.name + ".err"), run.error);
  EXPECT_EQ(ReadFile(TESTDATA + c.name + ".log"), WithoutLineNumbers(box.Log()));
  bool rewritten = fs::exists(TESTDATA + c.name + ".out");
  EXPECT_EQ(rewritten ? ReadFile(TESTDATA + c.name + ".out") : input, ReadFile(box.Data()));
  if (!rewritten) {
    EXPECT_EQ(before, Inode(box.Data())) << "an unchanged file is not replaced";
  }
  EXPECT_EQ((std::vector<std::string>{"data.dat"}), FolderContents(box.work)) << "no work files left";
  EXPECT_EQ((std::vector<std::string>{"FENDREL.LOG", "Fendrel"}), FolderContents(box.bin));
}

INSTANTIATE_TEST_SUITE_P(Fendrel, GoldenRun,
                         testing::Values(Golden{"planar", "2", 0},      // square untouched
                                         Golden{"split2", "2", 0},      // diagonal choices
                                         Golden{"split4", "4", 0},      // vertex 21, surfaces 11-13
                                         Golden{"bases", "2", 0},       // base and cmb references
                                         Golden{"noend", "2", 0},       // no O, E or * line
                                         Golden{"corner", "2", 0},      // fourth vertex 99: a triangle
                                         Golden{"coincident", "2", 2}),  // zero-area corner
                         [](const auto& info) { return std::string(info.param.name); });

// The example of the demo: both lid panels split; a second run finds nothing left to split.
TEST(Fendrel, ExampleCabinetIsFixedInOneRun) {
  for (const char* n : {"2", "4"}) {
    Sandbox box;
    WriteFile(box.Data(), ReadFile(std::string(SOURCE_DIR) + "/examples/Fendrel-cabinet.vs"));
    RunResult first = box.Fendrel({"data.dat", n});
    EXPECT_EQ(0, first.status);
    EXPECT_EQ("WARNING Vertices not in common plane: surface lid-l\n"
              "WARNING Vertices not in common plane: surface lid-r\n",
              first.error);
    std::string fixed = ReadFile(box.Data());
    RunResult second = box.Fendrel({"data.dat", n});
    EXPECT_EQ(0, second.status);
    EXPECT_EQ("", second.error) << n;
    EXPECT_EQ(fixed, ReadFile(box.Data())) << n;
  }
}

TEST(Fendrel, ReadsCrLfLinesAndWritesLfLines) {
  Sandbox box;
  std::string input = WithCrLf(ReadFile(TESTDATA + "split2.dat"));
  WriteFile(box.Data(), input);
  RunResult run = box.Fendrel({"data.dat", "2"});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(ReadFile(TESTDATA + "split2.out"), ReadFile(box.Data()));
}

TEST(Fendrel, UsageTextForWrongArgumentsEndsWithStatus1) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {}, {"data.dat"}, {"?"}, {"?x", "2"}, {"data.dat", "2", "4"}}) {
    Sandbox box;
    RunResult run = box.Fendrel(args);
    EXPECT_EQ(1, run.status) << args.size();
    EXPECT_EQ(USAGE, run.error);
  }
}

TEST(Fendrel, SubdivisionCountMustBe2Or4) {
  struct Case {
    const char* n;
    const char* error;
  } cases[] = {
      {"x", "FATAL x is not an integer\n"},
      {"2.0", "FATAL 2.0 is not an integer\n"},
      {"2 ", "FATAL 2  is not an integer\n"},
      {"40000", "FATAL 40000 is not an integer\n"},
      {"", "FATAL  is not an integer\n"},  // an empty text must not end the message
      {"3", "FATAL  Second argument should be 2 or 4\n"},
      {"-2", "FATAL  Second argument should be 2 or 4\n"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    WriteFile(box.Data(), ReadFile(TESTDATA + "split2.dat"));
    RunResult run = box.Fendrel({"data.dat", c.n});
    EXPECT_EQ(2, run.status) << c.n;
    EXPECT_EQ(c.error, run.error);
    EXPECT_EQ(ReadFile(TESTDATA + "split2.dat"), ReadFile(box.Data()));
  }
  for (const char* n : {" 4", "+2"}) {
    Sandbox box;
    WriteFile(box.Data(), ReadFile(TESTDATA + "split2.dat"));
    EXPECT_EQ(0, box.Fendrel({"data.dat", n}).status) << n;
  }
}

// Records that do not scan stop the run before anything is written; the file stays as it was.
TEST(Fendrel, BadRecordsAreFatalAndLeaveTheFileAlone) {
  const std::string head = "T  bad\nF 3\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0.01\nV 4 0 1 0\n";
  const std::string warped = "S 1 1 2 3 4 0 0 0.9 wall\n";
  const std::string WARNED = "WARNING Vertices not in common plane: surface wall\n";
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {warped + "S 2 1 2 3 4 0 0 0.9\nE\n", WARNED + "FATAL Incomplete surface record: line 8 of data.dat\n"},
      {"V 5 1 1\n" + warped, "FATAL Incomplete vertex record: line 7 of data.dat\n"},
      {"V 9 1 1 1\n" + warped, "FATAL Vertex number out of range: line 7 of data.dat\n"},
      {"V 0 1 1 1\n" + warped, "FATAL Vertex number out of range: line 7 of data.dat\n"},
      {warped + "O 2 1 2 x 4\nE\n", WARNED + "FATAL Incomplete obstruction record: line 8 of data.dat\n"},
      {warped + "S 2 1 2 3 4 0 0 0.9 w" + std::string(70000, 'x') + "\nE\n",
       "FATAL Line longer than 65535 characters: line 8 of data.dat\n"},
      // Not text: a NUL byte would cut the name short in the rewritten record.
      {warped + "S 2 1 2 4 0 0 0 0.9 a" + std::string(1, '\0') + "b\nE\n", "FATAL Control character 0: line 8 of data.dat\n"},
      {"V 5 1 1 \x01\n" + warped, "FATAL Control character 1: line 7 of data.dat\n"},
      {"! \x7f\n" + warped, "FATAL Control character 127: line 7 of data.dat\n"},
      {"S 1 0 9 3 4 0 0 0.9 bent\n",
       "ERROR Incorrect vertex number, surface: bent\nERROR Incorrect vertex number, surface: bent\n"
       "FATAL Incorrect number of vertices, surface: bent\n"},
      // Numbers that the shift by the added surfaces would carry beyond the int range.
      {warped + "O 2147483647 1 2 3 4\nE\n", WARNED + "FATAL Surface number too large to renumber: 2147483647\n"},
      {warped + "S 2 1 2 4 0 2147483647 0 0.9 sub\nE\n",
       WARNED + "FATAL Surface number too large to renumber: 2147483647\n"},
      {"S 2 9 2 3 4 0 0 0.9 bent\n" + warped + "E\n",
       "ERROR Incorrect vertex number, surface: bent\n"
       "WARNING Vertices not in common plane: surface wall\n"
       "FATAL Errors found; data file not rewritten: data.dat\n"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    WriteFile(box.Data(), head + c.body);
    RunResult run = box.Fendrel({"data.dat", "2"});
    EXPECT_EQ(2, run.status) << c.error;
    EXPECT_EQ(c.error, run.error);
    EXPECT_EQ(head + c.body, ReadFile(box.Data()));
    EXPECT_EQ((std::vector<std::string>{"data.dat"}), FolderContents(box.work));
  }
  // After the E line, or after a Ctrl-Z, nothing is read as text (nor by the viewer): copied as it is.
  for (const std::string& tail : {std::string("E\n! notes\0\x01\n", 13), std::string("E\x1a\0\0\n", 6)}) {
    Sandbox box;
    WriteFile(box.Data(), head + warped + tail);
    RunResult run = box.Fendrel({"data.dat", "2"});
    EXPECT_EQ(0, run.status) << run.error;
    EXPECT_EQ(std::string::npos, ReadFile(box.Data()).find(warped));
    EXPECT_NE(std::string::npos, ReadFile(box.Data()).find(tail.substr(1))) << "the tail copied";
  }
}

// A geometry file holds at most 32767 surfaces (obstructions included) and 32767 vertices: a split
// that would pass either is FATAL and leaves the file as it was; one that reaches the limit is written.
TEST(Fendrel, SplitBeyondTheLimitsOfAGeometryFileLeavesTheFileAlone) {
  struct Case {
    int extra_vertices, warped, obstructions;
    const char* n;
    std::string last_line;  // of standard error; empty: the file is rewritten
  } cases[] = {
      {0, 8192, 0, "4", "FATAL Splitting gives 32768 surfaces, more than the 32767 a geometry file can hold; "
                        "data file not rewritten: data.dat\n"},
      {0, 16383, 2, "2", "FATAL Splitting gives 32768 surfaces, more than the 32767 a geometry file can hold; "
                         "data file not rewritten: data.dat\n"},
      {32756, 8, 0, "4", "FATAL Splitting gives 32768 vertices, more than the 32767 a geometry file can hold; "
                         "data file not rewritten: data.dat\n"},
      {0, 8191, 3, "4", ""},
      {32755, 8, 0, "4", ""},
  };
  for (const Case& c : cases) {
    std::string text = "T  limits\nF 3\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0.01\nV 4 0 1 0\n";
    for (int v = 0; v < c.extra_vertices; ++v) text += "V " + std::to_string(5 + v) + " 2 2 2\n";
    for (int k = 1; k <= c.warped; ++k) text += "S " + std::to_string(k) + " 1 2 3 4 0 0 0.9 w\n";
    for (int k = 1; k <= c.obstructions; ++k) text += "O " + std::to_string(c.warped + k) + " 1 2 3 0\n";
    text += "E\n";
    Sandbox box;
    WriteFile(box.Data(), text);
    RunResult run = box.Fendrel({"data.dat", c.n});
    const std::string last = run.error.substr(run.error.rfind('\n', run.error.size() - 2) + 1);
    if (c.last_line.empty()) {
      EXPECT_EQ(0, run.status) << c.warped << " warped: " << last;
      EXPECT_NE(text, ReadFile(box.Data()));
    } else {
      EXPECT_EQ(2, run.status) << c.last_line;
      EXPECT_EQ(c.last_line, last);
      EXPECT_EQ(text, ReadFile(box.Data()));
    }
    EXPECT_EQ((std::vector<std::string>{"data.dat"}), FolderContents(box.work));
  }
}

// The longest line read gets longer when it is re-spaced; the rewrite must still hold all of it
// and every line after it.
TEST(Fendrel, LongestSurfaceLineSurvivesTheRewrite) {
  Sandbox box;
  const std::string head = "T  long\nF 3\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0.01\nV 4 0 1 0\n";
  const std::string prefix = "S 1 1 2 3 4 0 0 0.9 ";
  std::string name(65535 - prefix.size(), 'n');
  WriteFile(box.Data(), head + prefix + name + "\nS 2 1 2 4 0 0 0 0.5 tri\nO 3 1 2 3 4\nE\n");
  RunResult run = box.Fendrel({"data.dat", "4"});
  EXPECT_EQ(0, run.status) << run.error.substr(0, 200);
  EXPECT_EQ(head + "V    5       0.5       0.5    0.0025\n"
                   "S    1    5    2    3    0    0    0  0.9  " + name + "\n"
                   "S    2    1    2    4    0    0    0  0.5  tri\n"
                   "S    3    5    3    4    0    0    1  0.9  " + name + "-a\n"
                   "S    4    5    4    1    0    0    1  0.9  " + name + "-b\n"
                   "S    5    5    1    2    0    0    1  0.9  " + name + "-c\n"
                   "O    6    1    2    3    4\nE\n",
            ReadFile(box.Data()));
}

// A folder is no data file: it is refused like a name that cannot be opened.
TEST(Fendrel, FolderGivenAsDataFileIsAskedForAgain) {
  Sandbox box;
  fs::create_directory(box.work + "/model");
  WriteFile(box.Data(), ReadFile(TESTDATA + "planar.dat"));
  RunResult run = box.Fendrel({"model", "2"}, "data.dat\n");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("Error! Failed to open: model\nTry again.\nEnter name of V/S data file: ", run.error);
}

TEST(Fendrel, AsksForTheDataFileUntilOneOpens) {
  Sandbox box;
  WriteFile(box.Data(), ReadFile(TESTDATA + "noend.dat"));
  RunResult run = box.Fendrel({"missing.dat", "2"}, "other.dat\ndata.dat\n");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("Error! Failed to open: missing.dat\nTry again.\nEnter name of V/S data file: "
            "Error! Failed to open: other.dat\nTry again.\nEnter name of V/S data file: "
            "WARNING Vertices not in common plane: surface wall\n"
            "WARNING No O, E or * line after the surfaces; added surfaces written at the end of data.dat\n",
            run.error);
  EXPECT_EQ(ReadFile(TESTDATA + "noend.out"), ReadFile(box.Data()));

  RunResult ended = box.Fendrel({"missing.dat", "2"}, "");
  EXPECT_EQ(1, ended.status);
}

TEST(Fendrel, RewrittenFileKeepsItsPermissionsAndLink) {
  Sandbox box;
  std::string real = box.root + "/model.dat";
  WriteFile(real, ReadFile(TESTDATA + "split2.dat"));
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, box.Data());
  ASSERT_EQ(0, box.Fendrel({"data.dat", "2"}).status);
  EXPECT_EQ(ReadFile(TESTDATA + "split2.out"), ReadFile(real));
  EXPECT_TRUE(fs::is_symlink(box.Data()));
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
            fs::status(real).permissions());
}

// Permission bits do not stop the superuser, so as root the run is made as an unprivileged user
// in folders that user may write.
TEST(Fendrel, ReadOnlyDataFileIsNotReplaced) {
  Sandbox box;
  std::string input = ReadFile(TESTDATA + "split2.dat");
  WriteFile(box.Data(), input);
  fs::permissions(box.Data(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(box.root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(box.work, fs::perms::all);
  fs::permissions(box.bin, fs::perms::all);
  RunOptions options{PROG_Fendrel, box.bin + "/Fendrel", {"data.dat", "2"}, "", box.work};
  options.unprivileged = true;
  RunResult run = RunProgram(options);
  if (geteuid() == 0 && run.status >= 125 && run.status <= 127)  // no account taken, folder or program out of reach
    GTEST_SKIP() << "the superuser may write any file, and the unprivileged account cannot run the program here";
  EXPECT_EQ(2, run.status);
  EXPECT_TRUE(run.error.ends_with("FATAL Cannot write the data file or its folder: data.dat\n")) << run.error;
  EXPECT_EQ(input, ReadFile(box.Data()));
}

// A write that fails part way through the rewrite (the file size limit is reached) must leave the
// data file exactly as it was and no temporary behind.
TEST(Fendrel, FailedRewriteLeavesTheDataFileIntact) {
  Sandbox box;
  std::string input = ReadFile(TESTDATA + "split4.dat");
  WriteFile(box.Data(), input);
  long limit = long(ReadFile(TESTDATA + "split4.out").size()) - 20;
  RunResult run = RunProgram({PROG_Fendrel, box.bin + "/Fendrel", {"data.dat", "4"}, "", box.work, limit});
  EXPECT_EQ(2, run.status);
  EXPECT_NE(std::string::npos,
            run.error.find("FATAL Failed to rewrite data file (left unchanged): data.dat\n"))
      << run.error;
  EXPECT_EQ(input, ReadFile(box.Data()));
  EXPECT_EQ((std::vector<std::string>{"data.dat"}), FolderContents(box.work));
}

// A data file on a pipe (read twice, then rewritten) and the program's own log as data file are
// refused before anything is read or emptied; a log that cannot be written is named on the
// console and the run goes on.
TEST(Fendrel, PipesAndTheOwnLogAreRefused) {
  Sandbox box;
  const std::string data = ReadFile(TESTDATA + "split2.dat");
  ASSERT_EQ(0, mkfifo((box.work + "/pipe.dat").c_str(), 0600));
  const std::string again = "Enter name of V/S data file: \nError! Input ended while waiting for: Enter name of V/S data file\n";
  struct Case {
    const char* what;
    std::string name;
    std::string log_link;  // what bin/FENDREL.LOG is made a link to ("" for none)
    int status;
    std::string console;
  } cases[] = {
      {"data file on a pipe", "pipe.dat", "", 1,
       "Error! Input file cannot be read a second time: pipe.dat\nTry again.\n" + again},
      {"data file is the log", "data.dat", box.work + "/data.dat", 2,
       "FATAL Input file is the program's log: data.dat\n"},
      {"log on a full disk", "data.dat", "/dev/full", 0,
       "WARNING Vertices not in common plane: surface warp\n"
       "WARNING Cannot write log " + box.bin + "/FENDREL.LOG: No space left on device\n"
       "WARNING Vertices not in common plane: surface twist\nWARNING Vertices not in common plane: surface kite\n"},
  };
  for (const Case& c : cases) {
    WriteFile(box.Data(), data);
    fs::remove(box.bin + "/FENDREL.LOG");
    if (!c.log_link.empty()) fs::create_symlink(c.log_link, box.bin + "/FENDREL.LOG");
    RunOptions options{"/usr/bin/timeout", box.bin + "/Fendrel", {"20", box.bin + "/Fendrel", c.name, "2"}, "", box.work};
    options.argv0 = "timeout";
    RunResult run = RunProgram(options);
    EXPECT_EQ(c.status, run.status) << c.what;
    EXPECT_EQ(c.console, run.error) << c.what;
    EXPECT_EQ(c.status == 0 ? ReadFile(TESTDATA + "split2.out") : data, ReadFile(box.Data())) << c.what;
  }
}

// A program folder that cannot hold the log or the work files: the log goes to the current
// directory with one NOTE naming it; the work files leave nothing anywhere.
TEST(Fendrel, UnwritableProgramFolderFallsBackToCurrentDirectory) {
  Sandbox box;
  WriteFile(box.Data(), ReadFile(TESTDATA + "split4.dat"));
  RunResult run = RunProgram({PROG_Fendrel, box.root + "/no-such-folder/Fendrel", {"data.dat", "4"}, "", box.work});
  EXPECT_EQ(0, run.status) << run.error;
  EXPECT_EQ("NOTE Log written to " + fs::canonical(box.work).string() + "/FENDREL.LOG: cannot create " + box.root +
                "/no-such-folder/FENDREL.LOG (No such file or directory)\n" + ReadFile(TESTDATA + "split4.err"),
            run.error);
  EXPECT_EQ(ReadFile(TESTDATA + "split4.out"), ReadFile(box.Data()));
  EXPECT_EQ(ReadFile(TESTDATA + "split4.log"),
            WithoutLineNumbers(ReadFile(box.work + "/FENDREL.LOG")));
  EXPECT_EQ((std::vector<std::string>{"FENDREL.LOG", "data.dat"}), FolderContents(box.work));
}

// Neither the program folder (absent) nor the current directory (removed) can hold a file: the
// work files go beside the data file, unnamed, and the run is complete without a log.
TEST(Fendrel, NoProgramFolderNorCurrentDirectoryStillFixesTheFile) {
  Sandbox box;
  WriteFile(box.Data(), ReadFile(TESTDATA + "split2.dat"));
  std::string gone = box.root + "/gone";
  fs::create_directory(gone);
  RunOptions options{PROG_Fendrel, box.root + "/no-such-folder/Fendrel", {box.Data(), "2"}, "", gone};
  options.cwd_removed = true;
  RunResult run = RunProgram(options);
  EXPECT_EQ(0, run.status) << run.error;
  EXPECT_TRUE(run.error.starts_with("NOTE No log written: cannot create " + box.root +
                                    "/no-such-folder/FENDREL.LOG (No such file or directory) nor FENDREL.LOG"))
      << run.error;
  EXPECT_EQ(ReadFile(TESTDATA + "split2.out"), ReadFile(box.Data()));
  EXPECT_EQ((std::vector<std::string>{"data.dat"}), FolderContents(box.work));
}

// Runs started together from one program folder, on different files and on the same file, each
// end with the result of a run on its own.
TEST(Fendrel, ConcurrentRunsDoNotDisturbEachOther) {
  Sandbox box;
  std::vector<std::string> inputs, expected;
  for (int k = 0; k < 3; ++k) {
    inputs.push_back(SampleGeometry(3000 + 500 * k, 3 + k));
    Sandbox alone;
    WriteFile(alone.Data(), inputs.back());
    ASSERT_EQ(0, alone.Fendrel({"data.dat", k % 2 ? "4" : "2"}).status);
    expected.push_back(ReadFile(alone.Data()));
  }
  std::vector<RunOptions> runs;
  for (int k = 0; k < 3; ++k) {
    std::string name = "data" + std::to_string(k) + ".dat";
    WriteFile(box.work + "/" + name, inputs[k]);
    runs.push_back({PROG_Fendrel, box.bin + "/Fendrel", {name, k % 2 ? "4" : "2"}, "", box.work});
  }
  runs.push_back(runs[0]);  // the same file twice
  for (const RunResult& run : RunPrograms(runs)) EXPECT_EQ(0, run.status) << run.error;
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(expected[k], ReadFile(box.work + "/data" + std::to_string(k) + ".dat")) << k;
}

}  // namespace
}  // namespace fendrel_test
