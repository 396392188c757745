// scripts/setup.sh with stand-ins for the package tools and CMake on PATH:
// what it would install for the demo and for the tests, and that a build
// folder configured before keeps its generator.
#include <sys/stat.h>

#include <string>

#include "docs/doc_test_support.h"

namespace {

using namespace doc_test;

// Runs the real setup script with stub commands found first on PATH. The stubs append their calls
// to one log, and that log, not the script's output, is what RunSetup returns for the tests to
// search.
class Setup : public Folder {
 protected:
  void SetUp() override {
    // Must come first: it empties and creates dir_, where the stubs go.
    Folder::SetUp();
    fs::create_directories(dir_ / "stubs");
    // Nothing is installed; apt-get and CMake only note how they were called.
    Stub("dpkg-query", "exit 1");
    Stub("apt-get", "echo \"apt-get $*\" >> \"$STUB_LOG\"");
    // Runs its arguments as they are, so an apt-get called through sudo still reaches the log.
    Stub("sudo", "\"$@\"");
    Stub("cmake", "echo \"cmake $*\" >> \"$STUB_LOG\"");
  }
  void Stub(const std::string& name, const std::string& body) {
    const fs::path p = dir_ / "stubs" / name;
    // The temporary stream closes at the end of this statement, so the stub is complete before it
    // is made executable.
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
  }
  std::string RunSetup(const std::vector<std::string>& args) {
    // $PATH stands outside the quotes so that the shell expands it; the real tools stay reachable
    // behind the stubs.
    std::string cmd = "PATH=" + Quoted((dir_ / "stubs").string()) + ":$PATH STUB_LOG=" +
                      Quoted((dir_ / "log.txt").string()) + " " +
                      Quoted((fs::path(SOURCE_DIR) / "scripts/setup.sh").string());
    for (const std::string& a : args) cmd += " " + Quoted(a);
    // Each result covers one run only. If no stub writes, the file stays missing and ReadFile
    // gives an empty string.
    fs::remove(dir_ / "log.txt");
    const Outcome r = RunIn(dir_, "sh", {"-c", cmd});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    return ReadFile(dir_ / "log.txt");
  }
};

const char* const kTestTools[] = {"libgtest-dev", "libbenchmark-dev", "xvfb", "xdotool", "imagemagick",
                                  "groff-base", "man-db"};

TEST_F(Setup, DemoInstallsOnlyWhatTheBuildNeedsAndTestsAddTheirTools) {
  const std::string demo = RunSetup({(dir_ / "b1").string()});
  // The newline closes the package list, so an extra package at its end fails the test too.
  EXPECT_NE(std::string::npos, demo.find("install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "
                                         "cmake g++ ninja-build libsdl2-dev libpng-dev\n"))
      << demo;
  for (const char* tool : kTestTools) EXPECT_EQ(std::string::npos, demo.find(tool)) << tool;
  const std::string tests = RunSetup({"--tests", (dir_ / "b2").string()});
  for (const char* tool : kTestTools) EXPECT_NE(std::string::npos, tests.find(tool)) << tool;
  // The demo asks for the build's packages only.
  const std::string script = ReadFile(fs::path(SOURCE_DIR) / "scripts/demo.sh");
  // The newlines on both sides require a whole line, with no further arguments.
  EXPECT_NE(std::string::npos, script.find("\nscripts/setup.sh build\n"));
  EXPECT_EQ(std::string::npos, script.find("--tests"));
}

TEST_F(Setup, HelpPrintsTheUsageAndDoesNothingElse) {
  // An empty log means that neither apt-get nor cmake was called.
  EXPECT_EQ("", RunSetup({"--help"}));
  // Run again directly because RunSetup returns the log and not the printed text.
  const Outcome r = RunIn(dir_, "bash", {(fs::path(SOURCE_DIR) / "scripts/setup.sh").string(), "--help"});
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find("Usage: scripts/setup.sh [--tests] [build-dir [extra cmake args...]]\n"))
      << r.out;
  EXPECT_NE(std::string::npos, r.out.find("  --tests:  the test tooling as well")) << r.out;
}

TEST_F(Setup, ABuildFolderConfiguredBeforeKeepsItsGenerator) {
  const fs::path fresh = dir_ / "fresh", by_hand = dir_ / "by-hand";
  EXPECT_NE(std::string::npos, RunSetup({fresh.string()}).find("cmake -S . -B " + fresh.string() + " -G Ninja\n"));
  fs::create_directories(by_hand);
  // The cache file alone makes this folder count as configured; no real CMake run is needed.
  std::ofstream(by_hand / "CMakeCache.txt") << "CMAKE_GENERATOR:INTERNAL=Unix Makefiles\n";
  const std::string log = RunSetup({"--tests", by_hand.string(), "-DSUITE_TESTS=ON"});
  EXPECT_NE(std::string::npos, log.find("cmake -S . -B " + by_hand.string() + " -DSUITE_TESTS=ON\n")) << log;
  // CMake refuses a generator that differs from the one in the cache, so a -G here could break a
  // folder set up for Makefiles.
  EXPECT_EQ(std::string::npos, log.find("-G")) << log;
}

}  // namespace
