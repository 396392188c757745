// The built viewer run as an analyst runs it: arguments, standard input,
// exit status, console text and GLARION.LOG. Graphics run headless.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "viewer/core/test_support.h"

namespace {

namespace fs = std::filesystem;

using viewer::testing::fresh_test_folder;
using viewer::testing::shell_quoted;
using viewer::testing::read_file;
using viewer::testing::write_file;

struct RunOutcome {
  int status;
  std::string out;
  std::string log;
  bool has_log;
};

class GlarionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fresh_test_folder("glarion_run_");
    fs::copy_file(fs::path(SOURCE_DIR) / "examples/Glarion-room.vs", dir_ / "room.vs");
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunOutcome run(const std::vector<std::string>& args, const std::string& input = "") {
    write_file(dir_ / "stdin.txt", input);
    // timeout: a run that waits for ever fails instead of stopping the tests.
    std::string cmd = "cd " + shell_quoted(dir_.string()) + " && SDL_AUDIODRIVER=dummy timeout 60 " +
                      shell_quoted(program_);
    for (const std::string& a : args) cmd += " " + shell_quoted(a);
    cmd += " < stdin.txt > stdout.txt 2> stderr.txt";
    int raw = std::system(cmd.c_str());
    RunOutcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir_ / "stdout.txt"),
          read_file(dir_ / "GLARION.LOG"), fs::exists(dir_ / "GLARION.LOG")};
    return r;
  }

  fs::path dir_;
  std::string program_ = PROG_Glarion;  // the path the program is started under
};

std::string without_line_numbers(const std::string& text) {
  return viewer::testing::mask_numbers_after(text, "line: ");
}

std::string without_byte_counts(const std::string& line) {
  return viewer::testing::mask_numbers_after(line, ":  ");
}

// "Tue Dec 22 04:41:32 2026": letters, digits and blanks where the classic
// 24-character calendar text has them.
bool is_calendar_text(const std::string& t) {
  const char* shape = "Aaa Aaa #D ##:##:## ####";
  if (t.size() != 24) return false;
  for (std::size_t k = 0; k < 24; ++k) {
    char c = t[k], s = shape[k];
    bool ok = s == 'A'   ? (c >= 'A' && c <= 'Z')
              : s == 'a' ? (c >= 'a' && c <= 'z')
              : s == '#' ? (c >= '0' && c <= '9')
              : s == 'D' ? (c == ' ' || (c >= '0' && c <= '9'))
                         : c == s;
    if (!ok) return false;
  }
  return true;
}

const char* const kQuit = "Down Down Down Down Down Down Down Down Enter";

TEST_F(GlarionRun, UsageTextEndsWithStatusOneBeforeAnyLog) {
  for (const char* arg : {"?", "?abc"}) {
    SCOPED_TRACE(arg);
    RunOutcome r = run({arg});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("\n    GLARION - graphic display of view factor vertex/surface data file.\n\n"
              "      GLARIONx  input_file \n\n",
              r.out);
    EXPECT_FALSE(r.has_log);
  }
}

TEST_F(GlarionRun, FatalErrorsEndWithStatusTwo) {
  write_file(dir_ / "bad.vs", "F 3\nV 1 0 0 0\nV 2 1 0 0\nV 3 1 1 0\nS 1 1 2 4 0 0 0 0.5 a\nE\n");
  write_file(dir_ / "noformat.vs", "T nothing\nE\n");
  fs::create_directory(dir_ / "folder");
  struct Case {
    const char* file;
    const char* console;
  } cases[] = {
      {"missing.vs",
       " Failed to open input file: missing.vs\n"
       " *** fatal ***       file/function: glarion,    line: #\n"},
      {"folder",
       " Failed to open input file: folder\n"
       " *** fatal ***       file/function: glarion,    line: #\n"},
      {"bad.vs",
       " Improper third vertex:1\n"
       " *** error ***       file/function: getdat,    line: #\n"
       " Fix errors in input data\n"
       " *** fatal ***       file/function: getdat,    line: #\n"},
      {"noformat.vs",
       " No valid format line (F 2, F 3 or F 3a) in input file: noformat.vs\n"
       " *** fatal ***       file/function: glarion,    line: #\n"},
      // Not text: stopped at the first control character instead of reading for ever.
      {"/dev/zero",
       " Control character 0 in line 1 of /dev/zero\n"
       " *** fatal ***       file/function: misc,    line: #\n"},
      {"nul.vs",
       " Control character 0 in line 1 of nul.vs\n"
       " *** fatal ***       file/function: misc,    line: #\n"},
      {"binary.vs",
       " Control character 1 in line 3 of binary.vs\n"
       " *** fatal ***       file/function: misc,    line: #\n"},
      // Read twice: refused before opening, which would wait for a writer.
      {"pipe.vs",
       " Input file cannot be read a second time: pipe.vs\n"
       " *** fatal ***       file/function: glarion,    line: #\n"},
  };
  ASSERT_EQ(0, mkfifo((dir_ / "pipe.vs").c_str(), 0600));
  write_file(dir_ / "nul.vs", std::string(100000, '\0'));
  write_file(dir_ / "binary.vs", "T title\nF 3\nV 1 0 \x01 0\nE\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RunOutcome r = run({"--headless", c.file});
    EXPECT_EQ(2, r.status);
    EXPECT_EQ(c.console, without_line_numbers(r.out));
    EXPECT_NE(std::string::npos, without_line_numbers(r.log).find(c.console)) << r.log;
  }
  // A fatal message on the screen (here: a message file that is no message file) reaches the
  // console too when there is no window to show it.
  write_file(dir_ / "GLARION.HLP", "garbage\n");
  RunOutcome r = run({"--headless", "--keys", "Tab", "room.vs"});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ(" Bad message: 6\n *** fatal ***       file/function: grfield,    line: #\n", without_line_numbers(r.out));
}

TEST_F(GlarionRun, PromptAsksAgainForAWrongNameAndEndsWhenInputEnds) {
  RunOutcome r = run({"--headless", "--keys", kQuit}, "nosuch.vs\nroom.vs\n");
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(0u, r.out.find("Enter name of input file: Error! Failed to open file: nosuch.vs\n"
                           "Try again.\nEnter name of input file: "))
      << r.out;
  EXPECT_NE(std::string::npos, r.log.find("Data:  room.vs\n"));
  ASSERT_EQ(0, mkfifo((dir_ / "pipe.vs").c_str(), 0600));
  r = run({"--headless"}, "pipe.vs\n");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("Enter name of input file: Error! Input file cannot be read a second time: pipe.vs\nTry again.\n"
            "Enter name of input file: \nNo input file name: standard input ended.\n",
            r.out);
  r = run({"--headless"}, "  nosuch.vs  ");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("Enter name of input file: Error! Failed to open file: nosuch.vs\nTry again.\n"
            "Enter name of input file: \nNo input file name: standard input ended.\n",
            r.out);
  // A name with a blank is one word too: what follows the blank on that line
  // is no answer to the next prompt, though a file of that name exists.
  r = run({"--headless", "--keys", kQuit}, "my room.vs\n");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("Enter name of input file: Error! Failed to open file: my\nTry again.\n"
            "Enter name of input file: \nNo input file name: standard input ended.\n",
            r.out);
  r = run({"--headless", "--keys", kQuit}, "my room.vs\nroom.vs\n");
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos, r.log.find("Data:  room.vs\n"));
}

TEST_F(GlarionRun, LogOfANormalRunLineByLine) {
  RunOutcome r = run({"--headless", "--keys", kQuit, "room.vs"});
  ASSERT_EQ(0, r.status) << r.out;
  std::vector<std::string> lines;
  std::istringstream in(r.log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 12u) << r.log;
  std::vector<std::string> expected = {
      "Initial allocations: Largest unallocated block:  # bytes",
      "Unallocated stack:  # bytes",
      "Program: " + fs::canonical(PROG_Glarion).string(),
      "Time:  ",
      "Data:  room.vs",
      "Title:  Office corner: floor, north and east walls, window, partition, table",
      "       number of vertices:  19 '_nvrt'",
      " total radiating surfaces:   4 '_nsrf'",
      " total number of surfaces:   6 '_ntot'",
      "",
  };
  for (std::size_t k = 0; k < expected.size(); ++k) {
    if (k == 3) {
      EXPECT_EQ(0u, lines[k].find("Time:  "));
      EXPECT_TRUE(is_calendar_text(lines[k].substr(7))) << lines[k];
      continue;
    }
    EXPECT_EQ(expected[k], k < 2 ? without_byte_counts(lines[k]) : lines[k]);
  }
  std::size_t n = lines.size();
  EXPECT_EQ("After freeing all allocations: Largest unallocated block:  # bytes",
            without_byte_counts(lines[n - 2]));
  EXPECT_EQ("Unallocated stack:  # bytes", without_byte_counts(lines[n - 1]));
}

// GLARION.LOG that cannot be created in the current directory goes to the folder the program was
// started from, with one note on standard error; where neither takes it, the run goes on without
// a log. (A folder in the way stops the superuser too.)
TEST_F(GlarionRun, LogFallsBackToTheProgramFolderElseTheRunGoesOnWithoutALog) {
  fs::create_directory(dir_ / "GLARION.LOG");
  fs::create_directory(dir_ / "bin");
  fs::create_symlink(PROG_Glarion, dir_ / "bin/Glarion");
  program_ = "bin/Glarion";
  const std::string cannot = "cannot create GLARION.LOG in the current directory (Is a directory)";
  RunOutcome r = run({"--headless", "--keys", kQuit, "room.vs"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ("", r.out);
  EXPECT_EQ("  *** note ***  Log written to " + fs::canonical(dir_).string() + "/bin/GLARION.LOG: " + cannot + "\n",
            read_file(dir_ / "stderr.txt"));
  EXPECT_NE(std::string::npos, read_file(dir_ / "bin/GLARION.LOG").find("Data:  room.vs\n"));

  // The fallback log is an input: refused before it is emptied.
  const std::string room = read_file(dir_ / "room.vs");
  write_file(dir_ / "bin/GLARION.LOG", room);
  r = run({"--headless", "--keys", kQuit, "bin/GLARION.LOG"});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ(0u, r.out.find(" Input file is the viewer's log: bin/GLARION.LOG\n *** fatal *** ")) << r.out;
  EXPECT_EQ(room, read_file(dir_ / "bin/GLARION.LOG"));
  // So is the message file that the fallback log links to.
  const std::string help = read_file(fs::path(PROG_Glarion).parent_path() / "GLARION.HLP");
  write_file(dir_ / "GLARION.HLP", help);
  fs::remove(dir_ / "bin/GLARION.LOG");
  fs::create_symlink("../GLARION.HLP", dir_ / "bin/GLARION.LOG");
  r = run({"--headless", "--keys", kQuit, "room.vs"});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ(0u, r.out.find(" Input file is the viewer's log: GLARION.HLP\n *** fatal *** ")) << r.out;
  EXPECT_EQ(help, read_file(dir_ / "GLARION.HLP"));
  fs::remove(dir_ / "GLARION.HLP");

  fs::remove(dir_ / "bin/GLARION.LOG");
  fs::create_directory(dir_ / "bin/GLARION.LOG");
  r = run({"--headless", "--keys", kQuit, "room.vs"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ("", r.out);
  EXPECT_EQ("  *** note ***  No log written: " + cannot + " nor bin/GLARION.LOG\n", read_file(dir_ / "stderr.txt"));
  write_file(dir_ / "bad.vs", "F 3\nV 1 0 0 0\nE\n");
  r = run({"--headless", "bad.vs"});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ(0u, r.out.find(" Max index < min index: SRF3\n *** fatal ***       file/function: heap,"));
}

TEST_F(GlarionRun, PictureThroughALinkAndAFailedPictureEndsWithStatusTwo) {
  write_file(dir_ / "real.png", "old");
  fs::create_symlink("real.png", dir_ / "shot.png");
  RunOutcome r = run({"--keys", "Tab", "--picture", "shot.png", "room.vs"});
  EXPECT_EQ(0, r.status);
  EXPECT_TRUE(fs::is_symlink(dir_ / "shot.png"));
  EXPECT_EQ("\x89PNG", read_file(dir_ / "real.png").substr(0, 4));

  for (const char* keys : {"Tab", kQuit}) {  // ended as by Ctrl-C, and by the quit button
    SCOPED_TRACE(keys);
    r = run({"--keys", std::string("shot:missing/a.png ") + keys, "room.vs"});
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("cannot write picture missing/a.png: No such file or directory\n", read_file(dir_ / "stderr.txt"));
  }
  // A full device: the reason, and nothing of the PNG library's own.
  r = run({"--keys", "Tab", "--picture", "/dev/full", "room.vs"});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("cannot write picture /dev/full: No space left on device\n", read_file(dir_ / "stderr.txt"));
}

TEST_F(GlarionRun, ShapeFormCountsFourVerticesPerSurfaceAndLaterFormLineWins) {
  write_file(dir_ / "shapes.vs",
             "F 3\nF 3a\nS 1 R 0 0 0.5 a\n0 0 0 0 0 1 1\nS 2 R 0 0 0.5 b\n0 0 1 0 0 1 1\n"
             "O 3 R\n0 0 2 0 0 1 1\nE\n");
  RunOutcome r = run({"--headless", "--keys", kQuit, "shapes.vs"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_NE(std::string::npos, r.log.find("Title: \n       number of vertices:  12 '_nvrt'\n"));
}

// No file the viewer writes may be one it reads: a picture, the sequence
// file or a shot named as the geometry file (by the same name, ./name, a hard
// link or a symbolic link) or as a key file, and the log or scratch file
// named as a picture or as the geometry file, end the run before anything is
// written; every input stays byte for byte as it was.
TEST_F(GlarionRun, AFileItWritesIsNeverOneItReads) {
  const std::string room = read_file(dir_ / "room.vs");
  const std::string draw = "Tab Tab Tab Enter";
  fs::create_hard_link(dir_ / "room.vs", dir_ / "hard.vs");
  fs::create_symlink("room.vs", dir_ / "link.vs");
  write_file(dir_ / "keys.txt", draw);
  const fs::path help = fs::path(PROG_Glarion).parent_path() / "GLARION.HLP";  // the message file read
  const std::string help_bytes = read_file(help);
  fs::create_symlink(help, dir_ / "help.png");
  // The scratch file holds a key script, so that it may be named as a key file.
  const std::string scratch = "Enter";
  struct Case {
    std::vector<std::string> args;
    std::string input;    // standard input (the prompted name)
    std::string message;  // the fatal message line
  } cases[] = {
      {{"--keys", draw, "--picture", "room.vs", "room.vs"}, "", "Output file is the same file as input: room.vs"},
      {{"--keys", draw, "--picture", "./room.vs", "room.vs"}, "", "Output file is the same file as input: ./room.vs"},
      {{"--keys", draw, "--picture", "hard.vs", "room.vs"}, "", "Output file is the same file as input: hard.vs"},
      {{"--keys", draw, "--picture", "link.vs", "room.vs"}, "", "Output file is the same file as input: link.vs"},
      {{"--keys", draw, "--picture", "room.vs"}, "room.vs\n", "Output file is the same file as input: room.vs"},
      {{"--keys", draw, "--sequence", "room.vs", "room.vs"}, "", "Output file is the same file as input: room.vs"},
      {{"--keys", "shot:link.vs " + draw, "room.vs"}, "", "Output file is the same file as input: link.vs"},
      {{"--keys-file", "keys.txt", "--picture", "keys.txt", "room.vs"}, "",
       "Output file is the same file as input: keys.txt"},
      {{"--keys", draw, "--picture", "help.png", "room.vs"}, "", "Output file is the same file as input: help.png"},
      {{"--keys", draw, "--picture", "GLARION.LOG", "room.vs"}, "", "Output file is the viewer's log: GLARION.LOG"},
      {{"--keys", draw, "--sequence", "GLARION.WDW", "room.vs"}, "",
       "Output file is the viewer's scratch file: GLARION.WDW"},
      {{"--keys", draw, "--picture", "out.txt", "--sequence", "out.txt", "room.vs"}, "",
       "Sequence file is also a picture: out.txt"},
      {{"--keys", "shot:seq.txt " + draw, "--sequence", "seq.txt", "room.vs"}, "",
       "Sequence file is also a picture: seq.txt"},
      {{"--keys", draw, "GLARION.LOG"}, "", "Input file is the viewer's log: GLARION.LOG"},
      {{"--keys", draw, "GLARION.WDW"}, "", "Input file is the viewer's scratch file: GLARION.WDW"},
      {{"--keys", draw}, "GLARION.WDW\n", "Input file is the viewer's scratch file: GLARION.WDW"},
      {{"--keys-file", "GLARION.WDW", "room.vs"}, "", "Input file is the viewer's scratch file: GLARION.WDW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + " " + c.args[c.args.size() - 1]);
    write_file(dir_ / "GLARION.LOG", room);
    write_file(dir_ / "GLARION.WDW", scratch);
    RunOutcome r = run(c.args, c.input);
    EXPECT_EQ(2, r.status);
    std::string console = without_line_numbers(r.out);
    if (!c.input.empty()) console = console.substr(console.find(": ") + 2);  // after the prompt
    EXPECT_EQ(" " + c.message + "\n *** fatal ***       file/function: glarion,    line: #\n", console);
    EXPECT_EQ(room, read_file(dir_ / "room.vs"));
    EXPECT_EQ(draw, read_file(dir_ / "keys.txt"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.vs"));
    EXPECT_EQ(help_bytes, read_file(help));
    if (c.message.starts_with("Input") && c.input.empty()) {
      EXPECT_EQ(room, r.log);
    }
    EXPECT_EQ(scratch, read_file(dir_ / "GLARION.WDW"));
  }
  // The message file read from the current directory, linked as the log or hard-linked as the
  // scratch file: refused before opening either empties it.
  fs::remove(dir_ / "GLARION.LOG");
  fs::remove(dir_ / "GLARION.WDW");
  write_file(dir_ / "GLARION.HLP", help_bytes);
  fs::create_symlink("GLARION.HLP", dir_ / "GLARION.LOG");
  RunOutcome r = run({"--keys", draw, "room.vs"});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ(" Input file is the viewer's log: GLARION.HLP\n *** fatal ***       file/function: glarion,    line: #\n",
            without_line_numbers(r.out));
  EXPECT_EQ(help_bytes, read_file(dir_ / "GLARION.HLP"));
  fs::remove(dir_ / "GLARION.LOG");
  fs::create_hard_link(dir_ / "GLARION.HLP", dir_ / "GLARION.WDW");
  r = run({"--keys", draw, "room.vs"});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ(" Input file is the viewer's scratch file: GLARION.HLP\n *** fatal ***       file/function: glarion,    line: #\n",
            without_line_numbers(r.out));
  EXPECT_EQ(help_bytes, read_file(dir_ / "GLARION.HLP"));
}

// A sequence file or log that cannot be written is named with the reason;
// the sequence file's failure ends the run with status 2 as a picture's does,
// the log's is a warning.
TEST_F(GlarionRun, FailedWritesAreNamedWithTheReason) {
  struct Case {
    std::string sequence, shell;
    int status;
    std::string error;  // standard error
  } cases[] = {
      {"nodir/s.txt", "", 2, "cannot write sequence file nodir/s.txt: No such file or directory\n"},
      {"/dev/full", "", 2, "cannot write sequence file /dev/full: No space left on device\n"},
      {"s.txt", "ln -sf /dev/full GLARION.LOG;", 0, "WARNING Cannot write log GLARION.LOG: No space left on device\n"},
      // A full disk, as a file size limit of 0 makes it for every file the
      // viewer writes (standard error goes to a pipe, outside the limit).
      {"s.txt", "trap '' XFSZ; ulimit -f 0;", 2,
       "WARNING Cannot write log GLARION.LOG: File too large\ncannot write sequence file s.txt: File too large\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence + " " + c.shell);
    const std::string command = "cd " + shell_quoted(dir_.string()) + " && bash -o pipefail -c " +
                                shell_quoted("(" + c.shell + " exec " + shell_quoted(PROG_Glarion) +
                                       " --keys 'Tab Tab Tab Enter' --sequence " + c.sequence +
                                       " room.vs) 2>&1 >/dev/null </dev/null | cat > stderr.txt");
    const int raw = std::system(command.c_str());
    EXPECT_EQ(c.status, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1);
    EXPECT_EQ(c.error, read_file(dir_ / "stderr.txt"));
    fs::remove(dir_ / "GLARION.LOG");
  }
  // Written by the run whose log failed; the run on the full disk left it as it was.
  EXPECT_EQ("1\n2\n3\n4\n5\n6\n", read_file(dir_ / "s.txt"));
}

}  // namespace
