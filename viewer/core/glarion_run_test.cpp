// The built viewer run as an analyst runs it: arguments, standard input,
// exit status, console text and GLARION.LOG. Graphics run headless.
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

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct RunOutcome {
  int status;
  std::string out;
  std::string log;
  bool has_log;
};

class GlarionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("glarion_run_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(fs::path(SOURCE_DIR) / "examples/Glarion-room.vs", dir_ / "room.vs");
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunOutcome run(const std::vector<std::string>& args, const std::string& input = "") {
    write_file(dir_ / "stdin.txt", input);
    std::string cmd = "cd " + quoted(dir_.string()) + " && SDL_AUDIODRIVER=dummy " +
                      ::quoted(program_);
    for (const std::string& a : args) cmd += " " + quoted(a);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RunOutcome r = run({"--headless", c.file});
    EXPECT_EQ(2, r.status);
    EXPECT_EQ(c.console, without_line_numbers(r.out));
    EXPECT_NE(std::string::npos, without_line_numbers(r.log).find(c.console)) << r.log;
  }
}

TEST_F(GlarionRun, PromptAsksAgainForAWrongNameAndEndsWhenInputEnds) {
  RunOutcome r = run({"--headless", "--keys", kQuit}, "nosuch.vs\nroom.vs\n");
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(0u, r.out.find("Enter name of input file: Error! Failed to open file: nosuch.vs\n"
                           "Try again.\nEnter name of input file: "))
      << r.out;
  EXPECT_NE(std::string::npos, r.log.find("Data:  room.vs\n"));
  r = run({"--headless"}, "  nosuch.vs  ");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("Enter name of input file: Error! Failed to open file: nosuch.vs\nTry again.\n"
            "Enter name of input file: \nNo input file name: standard input ended.\n",
            r.out);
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
    EXPECT_EQ("cannot write picture missing/a.png\n", read_file(dir_ / "stderr.txt"));
  }
}

TEST_F(GlarionRun, ShapeFormCountsFourVerticesPerSurfaceAndLaterFormLineWins) {
  write_file(dir_ / "shapes.vs",
             "F 3\nF 3a\nS 1 R 0 0 0.5 a\n0 0 0 0 0 1 1\nS 2 R 0 0 0.5 b\n0 0 1 0 0 1 1\n"
             "O 3 R\n0 0 2 0 0 1 1\nE\n");
  RunOutcome r = run({"--headless", "--keys", kQuit, "shapes.vs"});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_NE(std::string::npos, r.log.find("Title: \n       number of vertices:  12 '_nvrt'\n"));
}

}  // namespace
