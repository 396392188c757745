// The viewer (headless) and the fixer installed in a read-only folder and run from a read-only
// working folder: both complete as they do anywhere else, and leave nothing in either folder.
// Permission bits do not stop the superuser, so as root the programs run as an unprivileged user.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolsupport/TestFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr auto& read_file = tools::testing::ReadBytes;
constexpr auto& write_file = tools::testing::WriteBytes;
constexpr auto& contents = tools::testing::EntryNames;

struct Outcome {
  int status = -1;
  std::string out, err;
};

// The account the programs run under: this one, or "nobody" for the superuser.
using Account = tools::testing::Account;
constexpr auto& run_account = tools::testing::UnprivilegedAccount;

// Runs `program` with `args` in `cwd` under `account`; standard output and error are collected in
// files of `scratch`. Status 125: the account could not be taken; 126: `cwd` could not be entered;
// 127: the program could not be started.
Outcome run(const Account& account, const std::string& scratch, const std::string& program,
            const std::vector<std::string>& args, const std::string& cwd,
            const std::vector<std::pair<std::string, std::string>>& env = {}) {
  const std::string out_path = scratch + "/stdout", err_path = scratch + "/stderr";
  int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  fchmod(out_fd, 0666);  // /dev/stdout is opened anew by the program, under its own account
  pid_t pid = fork();
  if (pid == 0) {
    int in_fd = open("/dev/null", O_RDONLY);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    close_range(3, ~0U, 0);
    if (!tools::testing::TakeAccount(account)) _exit(125);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out_fd);
  close(err_fd);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, read_file(out_path), read_file(err_path)};
}

// As the superuser's stand-in the run may fail to start: the account cannot be taken (125), or it
// cannot enter the test's folders (126) or start the program (127), e.g. under a private $TMPDIR.
bool unreachable(const Account& account, const Outcome& run) {
  return account.drop && run.status >= 125 && run.status <= 127;
}

void make_read_only(const std::string& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root))
    fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  fs::permissions(root, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

class InstalledReadOnly : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "installed-run-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::permissions(root_, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
    for (const char* folder : {"prefix", "work", "data", "reference", "run"}) fs::create_directory(root_ + "/" + folder);
    fs::permissions(data(), fs::perms::all);
    const std::string install = std::string(CMAKE_COMMAND) + " --install '" + BINARY_DIR + "' --prefix '" +
                                root_ + "/prefix' > '" + root_ + "/run/install.txt' 2>&1";
    ASSERT_EQ(0, std::system(install.c_str())) << read_file(root_ + "/run/install.txt");
    make_read_only(root_ + "/prefix");
    make_read_only(work());
  }
  void TearDown() override {
    for (const std::string& folder : {root_ + "/prefix", work()}) {
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
      for (const auto& entry : fs::recursive_directory_iterator(folder))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }
    fs::remove_all(root_);
  }
  std::string bin() const { return root_ + "/prefix/bin"; }
  std::string work() const { return root_ + "/work"; }
  std::string data() const { return root_ + "/data"; }
  std::string reference() const { return root_ + "/reference"; }
  std::string scratch() const { return root_ + "/run"; }

  // A file of the data folder that the account may read and write.
  void put_data(const std::string& name, const std::string& bytes, const Account& account) {
    write_file(data() + "/" + name, bytes);
    fs::permissions(data() + "/" + name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                              fs::perms::others_read);
    ASSERT_EQ(0, chown((data() + "/" + name).c_str(), account.uid, account.gid));
  }

  std::string root_;
};

const std::string kDrawAll = "Tab Tab Tab Enter";

TEST_F(InstalledReadOnly, GlarionAndFendrelRunAndLeaveNothingInEitherFolder) {
  const Account account = run_account();
  const std::string room = read_file(std::string(SOURCE_DIR) + "/examples/Glarion-room.vs");
  const std::string cabinet = read_file(std::string(SOURCE_DIR) + "/examples/Fendrel-cabinet.vs");
  const std::vector<std::string> installed = contents(bin());

  // The same work in a writable folder, by the built programs, for comparison.
  write_file(reference() + "/room.vs", room);
  write_file(reference() + "/cabinet.vs", cabinet);
  Outcome viewer_there = run({}, scratch(), PROG_Glarion,
                             {"--keys", kDrawAll, "--picture", "room.png", "room.vs"}, reference());
  ASSERT_EQ(0, viewer_there.status) << viewer_there.out << viewer_there.err;
  Outcome fixer_there = run({}, scratch(), PROG_Fendrel, {"cabinet.vs", "4"}, reference());
  ASSERT_EQ(0, fixer_there.status) << fixer_there.err;

  put_data("room.vs", room, account);
  put_data("cabinet.vs", cabinet, account);
  Outcome viewer = run(account, scratch(), bin() + "/Glarion",
                       {"--keys", kDrawAll, "--picture", data() + "/room.png", data() + "/room.vs"}, work());
  if (unreachable(account, viewer)) GTEST_SKIP() << "the programs cannot run as an unprivileged user (uid " << account.uid << ") here";
  EXPECT_EQ(0, viewer.status) << viewer.out << viewer.err;
  EXPECT_EQ(viewer_there.out, viewer.out);
  EXPECT_EQ("  *** note ***  No log written: cannot create GLARION.LOG in the current directory (Permission denied) nor " +
                bin() + "/GLARION.LOG\n",
            viewer.err);
  EXPECT_TRUE(read_file(reference() + "/room.png") == read_file(data() + "/room.png")) << "the same picture";

  Outcome fixer = run(account, scratch(), bin() + "/Fendrel", {data() + "/cabinet.vs", "4"}, work());
  EXPECT_EQ(0, fixer.status) << fixer.err;
  EXPECT_EQ("NOTE No log written: cannot create " + bin() + "/FENDREL.LOG (Permission denied) nor FENDREL.LOG in the current directory\n" +
                fixer_there.err,
            fixer.err);
  EXPECT_EQ(read_file(reference() + "/cabinet.vs"), read_file(data() + "/cabinet.vs"));

  EXPECT_EQ(std::vector<std::string>{}, contents(work()));
  EXPECT_EQ(installed, contents(bin()));
  EXPECT_EQ((std::vector<std::string>{"cabinet.vs", "room.png", "room.vs"}), contents(data()));
}

// Neither the working folder nor the data folder takes a file and $TMPDIR does not exist: the
// viewer's saved screen areas live in /tmp or in memory, and the picture written to standard
// output is the same as anywhere else (the note goes to standard error).
TEST_F(InstalledReadOnly, GlarionRunsWhereNoFolderOfItsOwnTakesAFile) {
  const Account account = run_account();
  const std::string room = read_file(std::string(SOURCE_DIR) + "/examples/Glarion-room.vs");
  write_file(reference() + "/room.vs", room);
  Outcome there = run({}, scratch(), PROG_Glarion, {"--keys", kDrawAll, "--picture", "room.png", "room.vs"}, reference());
  ASSERT_EQ(0, there.status) << there.out << there.err;

  put_data("room.vs", room, account);
  make_read_only(data());
  Outcome viewer = run(account, scratch(), bin() + "/Glarion",
                       {"--keys", kDrawAll, "--picture", "/dev/stdout", data() + "/room.vs"}, work(),
                       {{"TMPDIR", root_ + "/no-such-folder"}});
  fs::permissions(data(), fs::perms::owner_write, fs::perm_options::add);
  if (unreachable(account, viewer)) GTEST_SKIP() << "the programs cannot run as an unprivileged user (uid " << account.uid << ") here";
  EXPECT_EQ(0, viewer.status) << viewer.err;
  EXPECT_TRUE(read_file(reference() + "/room.png") == viewer.out) << "the same picture";
  EXPECT_NE(std::string::npos, viewer.err.find("No log written")) << viewer.err;
  EXPECT_EQ(std::vector<std::string>{}, contents(work()));
  EXPECT_EQ((std::vector<std::string>{"room.vs"}), contents(data()));
}

}  // namespace
