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

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

const std::map<std::string, std::string>& Programs() {
  static const std::map<std::string, std::string> programs = {
      {"Tolvane", PROG_Tolvane}, {"Caldris", PROG_Caldris}, {"Fendrel", PROG_Fendrel},
      {"Quorrel", PROG_Quorrel}, {"Glarion", PROG_Glarion}};
  return programs;
}

// Message locations carry the source line of the call; shown here as 0.
std::string MaskedLocations(std::string log) {
  for (std::size_t at = log.find("(file "); at != std::string::npos; at = log.find("(file ", at + 1)) {
    const std::size_t digits = log.find(", line ", at), end = log.find(')', at);
    if (digits != std::string::npos && end != std::string::npos && digits < end)
      log.replace(digits + 7, end - digits - 7, "0");
  }
  return log;
}

struct Outcome {
  int status;  // -1: killed (a run that did not end within the alarm)
  std::string out, err;
};

// Runs the program as "./<name> args..." from `work` (its log lands there), standard input from
// an empty file. An alarm ends a run that would not end by itself.
Outcome RunProgram(const std::string& name, const std::vector<std::string>& args, const fs::path& work,
            const fs::path& io) {
  const std::string program = Programs().at(name), argv0 = "./" + name;
  WriteFile(io / "in", "");
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(work.c_str()) != 0) _exit(126);
    const int fds[3] = {open((io / "in").c_str(), O_RDONLY),
                        open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                        open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    for (int k = 0; k < 3; ++k) dup2(fds[k], k);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    alarm(60);
    std::vector<char*> argv = {const_cast<char*>(argv0.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(io / "out"), ReadFile(io / "err")};
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Two black surfaces of 1 m^2 that see only each other.
const std::string kPairVF = "PAIR BLACK 0 1 0 2\n1 1\n0 1\n1 0\n0.5 0.25\n";
const std::string kCaldrisRunning = "\n Caldris running...\n\n";
const std::string kTolvaneRunning = "\n Tolvane running...\n\n";

struct Case {
  const char* what;
  const char* program;
  std::map<std::string, std::string> files;  // written before the run; must be unchanged after it
  std::vector<std::string> args;
  int status;
  std::string err;                     // standard error, exactly
  std::string out;                     // standard output, exactly
  std::vector<std::string> created;    // files the run leaves besides the inputs
  std::string log;                     // text the log holds (locations masked); "" for no check
};

std::string Ts(const std::string& line) { return "ERROR  In temperature file t.tk, line " + line + "\n"; }
std::string Em(const std::string& line) { return "ERROR  In emittance file e.em, line " + line + "\n"; }

std::vector<Case> Cases() {
  return {
      // Numbers in the range files are whole tokens; a bad line is named and skipped.
      {"temperature with a letter O for a zero", "Caldris", {{"pair.vf", kPairVF}, {"t.tk", "1 1 3OO\n0 0 0\n"}},
       {"pair.vf", "t.tk", "heat.txt"}, 0, kCaldrisRunning + Ts("1: \"3OO\" is not a number; line skipped"), "",
       {"Caldris.log", "heat.txt"},
       "ERROR  (file Caldris, line 0)\n  In temperature file t.tk, line 1: \"3OO\" is not a number; line skipped\n"},
      {"temperature with its unit attached, and a unit after a blank", "Caldris",
       {{"pair.vf", kPairVF}, {"t.tk", "1 1 300K\n2 2 400 K\n"}}, {"pair.vf", "t.tk", "heat.txt"}, 0,
       kCaldrisRunning + Ts("1: \"300K\" is not a number; line skipped"), "", {"Caldris.log", "heat.txt"}, ""},
      {"negative temperature; 0 K stays legal", "Caldris", {{"pair.vf", kPairVF}, {"t.tk", "1 1 -300\n2 2 0\n"}},
       {"pair.vf", "t.tk", "heat.txt"}, 0, kCaldrisRunning + Ts("1: negative temperature -300 K; line skipped"), "",
       {"Caldris.log", "heat.txt"}, ""},
      {"temperature whose fourth power overflows", "Caldris", {{"pair.vf", kPairVF}, {"t.tk", "1 2 1e10\n"}},
       {"pair.vf", "t.tk", "heat.txt"}, 0,
       kCaldrisRunning +
           Ts("1: temperature 1e10 K too high: its fourth power exceeds single precision; line skipped"),
       "", {"Caldris.log", "heat.txt"}, ""},
      {"surface number beyond the int range", "Caldris", {{"pair.vf", kPairVF}, {"t.tk", "1 10000000000 300\n"}},
       {"pair.vf", "t.tk", "heat.txt"}, 0,
       kCaldrisRunning + Ts("1: surface number 10000000000 is out of range; line skipped"), "",
       {"Caldris.log", "heat.txt"}, ""},
      {"temperature file of NUL bytes that never ends", "Caldris", {{"pair.vf", kPairVF}},
       {"pair.vf", "/dev/zero", "heat.txt"}, 0,
       kCaldrisRunning +
           "ERROR  In temperature file /dev/zero, line 1: NUL byte, not a text file; rest of the file not read\n",
       "", {"Caldris.log", "heat.txt"}, ""},
      {"control character in a temperature line", "Caldris",
       {{"pair.vf", kPairVF}, {"t.tk", "1 1 300\x1b\n2 2 300\r\n"}}, {"pair.vf", "t.tk", "heat.txt"}, 0,
       kCaldrisRunning + Ts("1: control character 0x1B; line skipped"), "", {"Caldris.log", "heat.txt"}, ""},
      {"emittance with a decimal comma", "Tolvane", {{"pair.vf", kPairVF}, {"e.em", "1 1 0,5\n2 2 1e\n"}},
       {"pair.vf", "e.em", "gray.vf"}, 0,
       kTolvaneRunning + Em("1: \"0,5\" is not a number; line skipped") +
           Em("2: \"1e\" is not a number; line skipped") + "\nDone!\n",
       "", {"Tolvane.log", "gray.vf"},
       "ERROR  (file Tolvane, line 0)\n  In emittance file e.em, line 1: \"0,5\" is not a number; line skipped\n"},
      {"emittance file of NUL bytes that never ends", "Tolvane", {{"pair.vf", kPairVF}},
       {"pair.vf", "/dev/zero", "gray.vf"}, 0,
       kTolvaneRunning +
           "ERROR  In emittance file /dev/zero, line 1: NUL byte, not a text file; rest of the file not read\n"
           "\nDone!\n",
       "", {"Tolvane.log", "gray.vf"}, ""},
      {"surface number of an emittance line beyond the int range", "Tolvane",
       {{"pair.vf", kPairVF}, {"e.em", "1 10000000000 0.3\n"}}, {"pair.vf", "e.em", "gray.vf"}, 0,
       kTolvaneRunning + Em("1: surface number 10000000000 is out of range; line skipped") + "\nDone!\n", "",
       {"Tolvane.log", "gray.vf"}, ""},
  };
}

TEST(Misreads, EachMistakeIsReportedAndNoInputChanges) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    const fs::path root = fs::temp_directory_path() / ("misread-" + std::to_string(getpid()));
    const fs::path work = root / "work", io = root / "io";
    fs::remove_all(root);
    fs::create_directories(work);
    fs::create_directories(io);
    for (const auto& [name, bytes] : c.files) WriteFile(work / name, bytes);

    const Outcome run = RunProgram(c.program, c.args, work, io);

    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(c.out, run.out);
    std::vector<std::string> expected = c.created;
    for (const auto& [name, bytes] : c.files) {
      expected.push_back(name);
      EXPECT_EQ(bytes, ReadFile(work / name)) << name << " changed";
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Entries(work));
    if (!c.log.empty()) {
      const std::string log_name = std::string(c.program) + ".log";
      const std::string log = MaskedLocations(ReadFile(work / log_name));
      EXPECT_NE(std::string::npos, log.find(c.log)) << log;
    }
    fs::remove_all(root);
  }
}

}  // namespace
