// Glarion --check run as an analyst runs it: every reader message of a bad
// file as FILE:LINE: kind: TEXT with the input line of its record, one
// summary line a file, exit status 0 or 2, and no log or scratch file.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "viewer/core/test_support.h"

namespace {

namespace fs = std::filesystem;

using viewer::testing::fresh_test_folder;
using viewer::testing::shell_quoted;
using viewer::testing::read_file;

// Holds what one run left behind. status is the exit code the shell passed on, or -1 when the
// shell could not be started or did not end by an ordinary exit.
struct Outcome {
  int status;
  std::string out, err;
};

// Gives each test a new folder of its own. The program runs inside it, so files are passed by bare
// name, and a log or scratch file written to the working directory would show up there.
class Check : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fresh_test_folder("glarion_check_");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    viewer::testing::write_file(dir_ / name, text);
  }
  // Runs the program through the shell and collects its exit status and both output streams. The
  // cd makes the names in the messages match the bare arguments, and quoting keeps each argument
  // whole. With timeout, a run that hangs comes back as a wrong status after 60 seconds instead of
  // blocking the suite.
  Outcome run(const std::vector<std::string>& args) {
    std::string cmd = "cd " + shell_quoted(dir_.string()) + " && timeout 60 " + shell_quoted(PROG_Glarion);
    for (const std::string& a : args) cmd += " " + shell_quoted(a);
    cmd += " </dev/null >out.txt 2>err.txt";
    const int raw = std::system(cmd.c_str());
    // Both files are read while the Outcome is built, so they can be removed right after. A later
    // run then starts without them, and the folder holds just the test's own files and whatever
    // the program made.
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir_ / "out.txt"), read_file(dir_ / "err.txt")};
    fs::remove(dir_ / "out.txt");
    fs::remove(dir_ / "err.txt");
    return o;
  }

  fs::path dir_;
};

// The corners run counter-clockwise seen from +z, so a surface listing them as 1 2 3 4 faces +z.
// The subsurface.vs mask lists 1 2 3 as well, hence faces the same way as its base and is
// reported.
const char* const kSquare =  // four corners of a unit square at z = 0 (lines 2-5)
    "V 1 0 0 0\n"
    "V 2 1 0 0\n"
    "V 3 1 1 0\n"
    "V 4 0 1 0\n";

// name is both the file written and the prefix expected on its output lines. text is a std::string
// because nul.vs contains a zero byte, which would cut a C string short.
struct BadFile {
  const char* name;
  std::string text;
  const char* messages;  // every line before the summary
  const char* summary;
};

// One fault a file (or a few on different lines), each with the exact lines.
std::vector<BadFile> BadFiles() {
  const std::string sq = kSquare;
  return {
      {"sequence.vs", "F 3\nV 1 0 0 0\nV 3 1 0 0\nV 3 1 1 0\nS 2 1 2 3 0 0 0 0.5 a\nE\n",
       "sequence.vs:3: error: Vertex out of sequence:3\n"
       "sequence.vs:5: error: Surface out of sequence:2\n"
       "sequence.vs:5: error: Radiating surface out of sequence:2\n",
       "sequence.vs: 3 errors, 0 warnings (3-D vertex form, 3 vertices, 1 surface)\n"},
      {"vertex.vs", "F 3\n" + sq + "! comment line\n\nS 1 1 2 3 9 0 0 0.5 a\nS 2 0 2 3 4 0 0 0.5 b\nE\n",
       "vertex.vs:8: error: Improper fourth vertex:1\n"
       "vertex.vs:9: error: Improper first vertex:2\n",
       "vertex.vs: 2 errors, 0 warnings (3-D vertex form, 4 vertices, 2 surfaces)\n"},
      {"warnings.vs", "F 3\n" + sq + "S 1 1 2 3 4 0 0 1.5 a\nQ 7\nE\n",
       "warnings.vs:6: warning: Replacing surface 1 emittance (1.5) with 0.999\n"
       "warnings.vs:7: warning: Undefined input identifier\n",
       "warnings.vs: 0 errors, 2 warnings (3-D vertex form, 4 vertices, 1 surface)\n"},
      {"warped.vs", "T warped\nF 3\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0.5\nV 4 0 1 0\nS 1 1 2 3 4 0 0 0.5 a\nE\n",
       "warped.vs:7: error: Vertices not in common plane, surface 1\n",
       "warped.vs: 1 error, 0 warnings (3-D vertex form, 4 vertices, 1 surface)\n"},
      // Found at the end of the pass, named at the subsurface's own line.
      {"subsurface.vs",
       "F 3\n" + sq + "V 5 0 0 1\nV 6 1 0 1\nV 7 1 1 1\nS 1 1 2 3 4 0 0 0.5 floor\nS 2 5 6 7 0 1 0 0.5 above\n"
                      "M 3 1 2 3 0 1 0 0.5 mask\nE\n",
       "subsurface.vs:10: error: Subsurface 2 not in plane of base 1\n"
       "subsurface.vs:11: error: Mask/null surfacee 3 should face opposite direction as base\n",
       "subsurface.vs: 2 errors, 0 warnings (3-D vertex form, 7 vertices, 3 surfaces)\n"},
      {"combine.vs", "F 3\n" + sq + "S 1 1 2 3 4 0 0 0.5 a\nS 2 1 2 3 4 0 1 0.5 b\nS 3 1 2 3 4 0 2 0.5 c\nE\n",
       "combine.vs:8: error: May not chain combined surfaces:2\n",
       "combine.vs: 1 error, 0 warnings (3-D vertex form, 4 vertices, 3 surfaces)\n"},
      // A field that is no number is named at its own line, the record's
      // other messages at the surface line.
      {"shapes.vs",
       "F 3a\nS 1 Z 0 0 0.5 a\n  0 0 0  0 0  1 1\nS 2 R 0 0 0.5 b\n  x 0 0\n  0 0  1 1\nS 3 R 0 0 0.5 c\n"
       "  0 0 0  0 0  1 0\nE\n",
       "shapes.vs:2: error: invalid shape identifier\n"
       "shapes.vs:2: error: Incorrect number of vertices\n"
       "shapes.vs:5: error: Bad float value: x\n"
       "shapes.vs:7: error: Vertices give invalid area, surface 3\n",
       "shapes.vs: 4 errors, 0 warnings (reading stopped at a fatal error)\n"},
      {"control.vs", "T t\nF 3b\nC list=x encl=1\nF 3\n" + sq + "S 1 1 2 3 4 0 0 0.5 a\nE\n",
       "control.vs:2: error: Invalid input geometry: 3b\n"
       "control.vs:3: error: Bad integer value: x\n",
       "control.vs: 2 errors, 0 warnings (3-D vertex form, 4 vertices, 1 surface)\n"},
      {"noend.vs", "F 3\n" + sq + "S 1 1 2 3 4 0 0 0.5 a\n",
       "noend.vs:6: error: Attempt to read past end-of-file\n",
       "noend.vs: 1 error, 0 warnings (reading stopped at a fatal error)\n"},
      // Carriage returns do not change the line numbers.
      {"crlf.vs", "F 2\r\nV 1 0 0\r\nV 2 1 0\r\nS 1 1 3 0 0 0 0.5 a\r\nE\r\n",
       "crlf.vs:4: error: Improper second vertex:1\n",
       "crlf.vs: 1 error, 0 warnings (2-D form, 2 vertices, 1 surface)\n"},
      // A stray NUL past the start is not taken for binary data: the reader
      // names it at its line.
      {"nul.vs", "F 3\n! " + std::string(600, 'x') + "\n" + sq + "S 1 1 2 3 4 0 0 0.5 a" + std::string(1, '\0') + "\nE\n",
       "nul.vs:7: error: Control character 0 in line 7 of nul.vs\n",
       "nul.vs: 1 error, 0 warnings (reading stopped at a fatal error)\n"},
      {"noformat.vs", "T only a title\nV 1 0 0 0\nE\n",
       "noformat.vs: error: No valid format line (F 2, F 3 or F 3a) in input file: noformat.vs\n",
       "noformat.vs: 1 error, 0 warnings (reading stopped at a fatal error)\n"},
  };
}

// All the files are written first, then each is checked in a run of its own, so a fatal stop in
// one cannot hide the messages of another.
TEST_F(Check, BadFilesGiveEveryMessageWithItsLine) {
  for (const BadFile& f : BadFiles()) write(f.name, f.text);
  for (const BadFile& f : BadFiles()) {
    SCOPED_TRACE(f.name);
    const Outcome r = run({"--check", f.name});
    // The expected status is derived from the summary text. Warnings alone leave it at 0, as in
    // warnings.vs. The leading colon and blank matter: without them a count such as 10 errors
    // would match too.
    const bool clean = std::string(f.summary).find(": 0 errors") != std::string::npos;
    EXPECT_EQ(clean ? 0 : 2, r.status);
    EXPECT_EQ(std::string(f.messages) + f.summary, r.out);
    // Findings about a file belong on standard output; standard error must stay empty even when
    // the file is bad.
    EXPECT_EQ("", r.err);
  }
  // Tested after the loop because all the runs share one folder, so a file left by any one of them
  // is caught here.
  EXPECT_FALSE(fs::exists(dir_ / "GLARION.LOG"));
  EXPECT_FALSE(fs::exists(dir_ / "GLARION.WDW"));
}

// Nine unusable arguments go into one run. Each must give exactly one line, in argument order and
// without a summary line, and none may keep the later ones from being checked.
TEST_F(Check, FilesThatAreNoGeometryFileSaySoInOneLine) {
  write("empty.vs", "");
  write("text.vf", "ROOM-1 STRIPS 0 1 0 2         \n1 1\n0 1\n1 0\n0.9 0.9\n");
  write("binary.vf", std::string("ROOM-1 STRIPS 1 1 0 1         \r\n") + std::string(12, '\0'));
  // The length 16 is passed because the literal has zero bytes inside; without it the string would
  // end after the first 8 bytes.
  write("image.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  write("notes.txt", "Some notes\nabout the room\n");
  // This file does have a format line and an end line, so it shows that the 40 control bytes
  // decide the matter, unlike the single late zero byte in nul.vs, which is left to the reader.
  write("random.bin", std::string("T x\nF 3\n") + std::string(40, '\x01') + "\nE\n");
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(0, mkfifo((dir_ / "pipe.vs").c_str(), 0600));  // no writer: opening it would wait for ever
  const Outcome r = run({"--check", "empty.vs", "text.vf", "binary.vf", "image.png", "random.bin", "notes.txt",
                         "folder", "gone.vs", "pipe.vs"});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ(
      "empty.vs: error: not a geometry file: the file is empty\n"
      "text.vf: error: not a geometry file: a VF file (text form, 2 surfaces)\n"
      "binary.vf: error: not a geometry file: a VF file (binary form, 1 surface)\n"
      "image.png: error: not a geometry file: binary data\n"
      "random.bin: error: not a geometry file: binary data\n"
      "notes.txt: error: not a geometry file: no format line (F 2, F 3 or F 3a) and no end line (E)\n"
      "folder: error: is a folder, not a geometry file\n"
      "gone.vs: error: cannot open: No such file or directory\n"
      "pipe.vs: error: is a pipe, which cannot be read a second time\n",
      r.out);
}

// Covers the exit status over several files and the refusal of wrong command lines. Status 2 means
// a file had errors, while 1 means that the command line itself was not accepted.
TEST_F(Check, CleanFilesExitZeroAndOneBadFileMakesItTwo) {
  fs::copy_file(fs::path(SOURCE_DIR) / "examples/Glarion-room.vs", dir_ / "room.vs");
  fs::copy_file(fs::path(SOURCE_DIR) / "examples/Glarion-shapes.vs", dir_ / "shapes.vs");
  fs::copy_file(fs::path(SOURCE_DIR) / "examples/Glarion-section.vs", dir_ / "section.vs");
  // The surface figure includes obstructions: the room has 4 radiating surfaces and 6 in total. In
  // the shape form each surface brings four vertices, so 5 surfaces give 20.
  const std::string clean =
      "room.vs: 0 errors, 0 warnings (3-D vertex form, 19 vertices, 6 surfaces)\n"
      "shapes.vs: 0 errors, 0 warnings (3-D shape form, 20 vertices, 5 surfaces)\n"
      "section.vs: 0 errors, 0 warnings (2-D form, 8 vertices, 7 surfaces)\n";
  Outcome r = run({"--check", "room.vs", "shapes.vs", "section.vs"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(clean, r.out);
  // The errors of one file do not count against the next.
  write("bad.vs", "F 3\nV 2 0 0 0\nE\n");
  // The bad file comes first so that any count carried over would spoil the summaries after it.
  // Its vertex is numbered 2 instead of 1, yet that goes unreported: with no surfaces the array
  // range is 1 to 0, and the run stops before the reading pass that checks numbers.
  r = run({"--check", "bad.vs", "room.vs", "shapes.vs", "section.vs"});
  EXPECT_EQ(2, r.status);
  // A file without surfaces stops at the allocation, a message about the whole file.
  EXPECT_EQ("bad.vs: error: Max index < min index: SRF3\n"
            "bad.vs: 1 error, 0 warnings (reading stopped at a fatal error)\n" +
                clean,
            r.out);
  EXPECT_FALSE(fs::exists(dir_ / "GLARION.LOG"));

  r = run({"--check"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("Glarion: --check needs the names of the geometry files to check\n", r.err);

  // An option of a drawing run is refused, not ignored: --check draws nothing.
  for (const std::vector<std::string>& drawing :
       {std::vector<std::string>{"--picture", "room.png"}, {"--keys=Enter"}, {"--view", "1,2,3"}, {"--zoom=2"},
        {"--colour", "kind"}, {"--headless"}}) {
    // room.vs is known to be good from the runs above, so status 1 can come only from the added
    // option.
    std::vector<std::string> args = {"--check", "room.vs"};
    args.insert(args.end(), drawing.begin(), drawing.end());
    r = run(args);
    EXPECT_EQ(1, r.status) << drawing[0];
    EXPECT_EQ("", r.out) << drawing[0];
    // The message names the option without its value, so --keys=Enter is cut to --keys. Where
    // there is no equals sign, find returns npos and substr keeps the whole word.
    const std::string option = drawing[0].substr(0, drawing[0].find('='));
    EXPECT_EQ("Glarion: --check draws nothing: " + option + " does not go with it\n", r.err);
  }
  EXPECT_FALSE(fs::exists(dir_ / "room.png"));
}

}  // namespace
