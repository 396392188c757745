/*
 * Runs the file helpers against real files in a temporary folder made for each test, and checks
 * console text, file contents and the number of folder entries. The prompt tests feed answers
 * through standard input, capture standard error and compare it in full, so the order of refusals
 * and prompts counts as well as the wording. The output tests follow a stream from opening to
 * commit or discard, expecting the target to keep its old bytes until the commit and no temporary
 * to remain afterwards. Cases that end the process run as death tests, in a child process, and the
 * parent then looks at what is left on disk.
 */
#include "toolsupport/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "toolsupport/Message.h"
#include "toolsupport/TestFiles.h"

namespace tools {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using testing::EntryCount;
using testing::FeedStdin;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The folder is kept up to and including the last slash, so "/Caldris" yields "/" and a program
// started without a folder yields a bare name. The dot is added only when the extension is
// non-empty and lacks one: "LOG" becomes ".LOG", while an empty extension leaves "NOEXT" without a
// trailing dot.
TEST(LogPath, JoinsProgramFolderBaseAndExtension) {
  struct Case {
    const char* program;
    const char* base;
    const char* extension;
    const char* path;
  };
  const Case cases[] = {
      {"/opt/vf/bin/Tolvane", "Tolvane", ".log", "/opt/vf/bin/Tolvane.log"},
      {"bin/Fendrel", "FENDREL", "LOG", "bin/FENDREL.LOG"},
      {"./Fendrel", "TMP", ".TXT", "./TMP.TXT"},
      {"Caldris", "Caldris", ".log", "Caldris.log"},
      {"/Caldris", "Caldris", "log", "/Caldris.log"},
      {"", "ADD", ".TXT", "ADD.TXT"},
      {"bin/x", "NOEXT", "", "bin/NOEXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.path, LogPath(c.program, c.base, c.extension)) << c.program;
}

TEST(PromptOpen, ReadFormOpensAndCheckFormOnlySettlesTheName) {
  TempDir dir;
  WriteBytes(dir.File("in.vf"), "x");
  for (PromptForm form : {PromptForm::Open, PromptForm::Check}) {
    std::string path = dir.File("in.vf");
    CaptureStderr();
    FILE* stream = PromptOpen("Enter name of VF file", path, "r", form);
    EXPECT_EQ("", GetCapturedStderr()) << "a name that opens writes nothing";
    // A null stream means success in the check form, which closes the file again; a caller must
    // not take it for a failure.
    EXPECT_EQ(form == PromptForm::Open, stream != nullptr);
    if (stream) std::fclose(stream);
    EXPECT_EQ(dir.File("in.vf"), path);
  }
}

TEST(PromptOpen, BadNameFailsThenPromptsUntilAnAnswerOpens) {
  TempDir dir;
  WriteBytes(dir.File("good.vf"), "x");
  // Words are split at whitespace, so the blank line is skipped and does not cause a prompt of its
  // own. The folder is an answer that fopen can open for reading, and it is refused only by the
  // fstat check that follows. " extra" stays unread because the loop stops at good.vf.
  FeedStdin(dir, "  " + dir.File("nope.vf") + "\n\n" + dir.path() + "\n" + dir.File("good.vf") + " extra");
  std::string path = dir.File("missing.vf");
  CaptureStderr();
  FILE* stream = PromptOpen("Enter name of VF file", path, "rb");
  std::string console = GetCapturedStderr();
  ASSERT_NE(nullptr, stream);
  std::fclose(stream);
  EXPECT_EQ(dir.File("good.vf"), path);
  // Three refusals and three prompts: the first refusal is of the name passed in, which is tried
  // before anything is asked.
  EXPECT_EQ("Error! Failed to open: " + dir.File("missing.vf") + "\nTry again.\nEnter name of VF file: " +
                "Error! Failed to open: " + dir.File("nope.vf") + "\nTry again.\nEnter name of VF file: " +
                "Error! Failed to open: " + dir.path() + "\nTry again.\nEnter name of VF file: ",
            console);
}

TEST(PromptOpen, EmptyNameStartsWithThePrompt) {
  TempDir dir;
  WriteBytes(dir.File("a"), "x");
  // An empty path is not tried as a name, so the console shows the prompt with no error before it.
  FeedStdin(dir, dir.File("a") + "\n");
  std::string path;
  CaptureStderr();
  PromptOpen("Enter name of emittance file", path, "r", PromptForm::Check);
  EXPECT_EQ("Enter name of emittance file: ", GetCapturedStderr());
  EXPECT_EQ(dir.File("a"), path);
}

TEST(PromptOpen, OverlongAnswerIsRefusedWhole) {
  TempDir dir;
  WriteBytes(dir.File("a"), "x");
  // Of the 300 characters 260 are kept, one over the limit, which is enough for the length check
  // to refuse the word. The other 40 are read and dropped; left in the input, they would be taken
  // as the next answer instead of the good name.
  FeedStdin(dir, std::string(300, 'z') + " " + dir.File("a"));
  std::string path;
  CaptureStderr();
  PromptOpen("Name", path, "r", PromptForm::Check);
  std::string console = GetCapturedStderr();
  EXPECT_EQ(dir.File("a"), path);
  // The name is refused whole (shown cut after one character too many); its tail is not a new answer.
  EXPECT_EQ("Name: Error! File name longer than 259 characters: " + std::string(PATH_MAX_CHARS + 1, 'z') +
                "\nTry again.\nName: ",
            console);
}

// A name longer than the tools take, given as an argument, is refused as too long even when the
// file exists (it is never tried, so "Failed to open" would mislead), and asked for again; a name
// of the longest length is taken.
TEST(PromptOpen, NameLongerThanTheLimitIsRefusedAsTooLong) {
  TempDir dir;
  std::string folder = dir.path();
  // Each pass adds 51 characters while the folder is shorter than 199, so the loop ends between
  // 199 and 249. That leaves 9 to 59 characters for the file name, and no single path component
  // comes near the 255 a folder allows.
  while (folder.size() < PATH_MAX_CHARS - 60) {
    folder += "/" + std::string(50, 'd');
    std::filesystem::create_directory(folder);
  }
  const std::string longest = folder + "/" + std::string(PATH_MAX_CHARS - folder.size() - 1, 'f');
  const std::string longer = longest + "g";
  ASSERT_EQ(PATH_MAX_CHARS, longest.size());
  WriteBytes(longest, "x");
  WriteBytes(longer, "x");
  for (const char* mode : {"r", "w"}) {
    FeedStdin(dir, longest);
    std::string path = longer;
    CaptureStderr();
    // Writing uses the check form so that no output is left pending; the file already exists and
    // is writable, which is enough for the name to be accepted.
    FILE* stream = PromptOpen("Name", path, mode, *mode == 'r' ? PromptForm::Open : PromptForm::Check);
    if (stream) std::fclose(stream);
    EXPECT_EQ("Error! File name longer than 259 characters: " + longer + "\nTry again.\nName: ", GetCapturedStderr())
        << mode;
    EXPECT_EQ(longest, path) << mode;
  }
}

TEST(PromptOpenDeathTest, EndOfInputAtPromptExitsWithStatus1) {
  TempDir dir;
  EXPECT_EXIT(
      {
        FeedStdin(dir, "   \n");
        std::string path;
        PromptOpen("Enter name of binary VF file", path, "rb");
      },
      ::testing::ExitedWithCode(1), "Enter name of binary VF file: \nError! Input ended while waiting for: "
                                    "Enter name of binary VF file\n$");
}

TEST(PromptOpen, WriteModesNeverTruncateAndRefuseAnInput) {
  TempDir dir;
  WriteBytes(dir.File("in.vf"), "input");
  WriteBytes(dir.File("old.txt"), "old contents");
  std::filesystem::create_directory(dir.File("folder"));
  // Each answer fails for another reason before the last is accepted: a folder cannot be an
  // output, and a new file needs an existing folder. The check form returns null on success too,
  // so only the path shows which name was settled.
  FeedStdin(dir, dir.File("folder") + " " + dir.File("no/such/out.txt") + " " + dir.File("old.txt"));
  std::string path = dir.File("in.vf");
  CaptureStderr();
  FILE* stream = PromptOpen("Enter name of text VF file", path, "w", PromptForm::Check, {dir.File("in.vf")});
  std::string console = GetCapturedStderr();
  EXPECT_EQ(nullptr, stream);
  EXPECT_EQ(dir.File("old.txt"), path);
  EXPECT_EQ("Error! Output file is the same file as input: " + dir.File("in.vf") +
                "\nTry again.\nEnter name of text VF file: "
                "Error! Failed to open: " + dir.File("folder") + "\nTry again.\nEnter name of text VF file: "
                "Error! Failed to open: " + dir.File("no/such/out.txt") + "\nTry again.\nEnter name of text VF file: ",
            console);
  EXPECT_EQ("input", ReadBytes(dir.File("in.vf")));
  EXPECT_EQ("old contents", ReadBytes(dir.File("old.txt")));
}

TEST(PromptOpen, OpenFormForWritingReplacesTargetOnlyOnCommit) {
  TempDir dir;
  WriteBytes(dir.File("out.txt"), "old");
  std::string path = dir.File("out.txt");
  FILE* stream = PromptOpen("Out", path, "w");
  ASSERT_NE(nullptr, stream);
  std::fputs("new", stream);
  EXPECT_EQ("old", ReadBytes(dir.File("out.txt")));
  ASSERT_TRUE(CommitOutput(stream));
  EXPECT_EQ("new", ReadBytes(dir.File("out.txt")));
  // One entry means that the temporary was renamed over the target, not copied and left beside it.
  EXPECT_EQ(1, EntryCount(dir.path()));
}

TEST(SameFile, ComparesDeviceAndInode) {
  TempDir dir;
  WriteBytes(dir.File("a"), "x");
  // The same contents as "a" but another inode, so a comparison by contents would wrongly match
  // them.
  WriteBytes(dir.File("b"), "x");
  std::filesystem::create_hard_link(dir.File("a"), dir.File("hard"));
  std::filesystem::create_symlink(dir.File("a"), dir.File("soft"));
  EXPECT_TRUE(SameFile(dir.File("a"), dir.File("a")));
  EXPECT_TRUE(SameFile(dir.File("a"), dir.path() + "/./a"));
  EXPECT_TRUE(SameFile(dir.File("a"), dir.File("hard")));
  EXPECT_TRUE(SameFile(dir.File("soft"), dir.File("a")));
  EXPECT_FALSE(SameFile(dir.File("a"), dir.File("b")));
  EXPECT_FALSE(SameFile(dir.File("a"), dir.File("missing")));
}

TEST(CanCreate, ChecksWithoutCreatingOrTruncating) {
  TempDir dir;
  WriteBytes(dir.File("old"), "keep");
  std::filesystem::create_directory(dir.File("sub"));
  struct Case {
    std::string path;
    bool creatable;
  };
  // "old/child" is refused because its parent is a regular file, "missing/new" because its parent
  // does not exist.
  const Case cases[] = {{dir.File("new"), true},           {dir.File("old"), true},
                        {dir.File("sub"), false},          {dir.File("missing/new"), false},
                        {dir.File("old/child"), false},    {dir.File("sub/new"), true}};
  for (const Case& c : cases) EXPECT_EQ(c.creatable, CanCreate(c.path)) << c.path;
  EXPECT_EQ("keep", ReadBytes(dir.File("old")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("new")));
}

TEST(OutputFile, CommitKeepsPermissionsAndLeavesNoTemporary) {
  TempDir dir;
  std::string target = dir.File("result.txt");
  WriteBytes(target, "previous");
  // mkstemp creates the temporary with mode 0600, so 0640 can survive only if the commit copies
  // the old target's mode before the rename.
  ASSERT_EQ(0, chmod(target.c_str(), 0640));
  FILE* stream = OpenOutput(target, "w");
  ASSERT_NE(nullptr, stream);
  // The target and its temporary, which sits in the same folder so that the rename stays within
  // one file system.
  EXPECT_EQ(2, EntryCount(dir.path()));
  std::fputs("replacement", stream);
  ASSERT_TRUE(CommitOutput(stream));
  EXPECT_EQ("replacement", ReadBytes(target));
  struct stat st;
  ASSERT_EQ(0, stat(target.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ(1, EntryCount(dir.path()));
}

TEST(OutputFile, DiscardAndFailedCommitLeaveTheTargetAsItWas) {
  TempDir dir;
  std::string target = dir.File("result.txt");
  WriteBytes(target, "previous");
  FILE* discarded = OpenOutput(target, "w");
  std::fputs("half", discarded);
  DiscardOutput(discarded);
  EXPECT_EQ("previous", ReadBytes(target));
  EXPECT_EQ(1, EntryCount(dir.path()));

  // A rename that cannot happen (the target is a non-empty folder) fails the commit.
  std::filesystem::create_directory(dir.File("taken"));
  WriteBytes(dir.File("taken/inside"), "x");
  // Opening succeeds because a folder is not treated as a target to write in place: the temporary
  // is made beside it, and the fault shows only at the rename.
  FILE* blocked = OpenOutput(dir.File("taken"), "w");
  ASSERT_NE(nullptr, blocked);
  std::fputs("data", blocked);
  EXPECT_FALSE(CommitOutput(blocked));
  EXPECT_EQ("x", ReadBytes(dir.File("taken/inside")));
  // result.txt and the folder "taken"; the failed commit has removed its temporary.
  EXPECT_EQ(2, EntryCount(dir.path()));

  EXPECT_EQ(nullptr, OpenOutput(dir.File("missing/out"), "w"));
}

// A link stays a link and the file it names gets the output; a pipe, or a link to one of the
// process's descriptors as /dev/stdout is, is written in place and stays what it was.
TEST(OutputFile, LinksAndNonRegularTargetsAreWrittenThroughNotReplaced) {
  TempDir dir;
  WriteBytes(dir.File("real.txt"), "old");
  // The link text is relative, so it must be resolved against the link's own folder and not the
  // current directory.
  std::filesystem::create_symlink("real.txt", dir.File("link.txt"));
  // made.txt does not exist yet; the commit creates it, and the link then leads to a real file.
  std::filesystem::create_symlink("made.txt", dir.File("dangling.txt"));
  for (const char* name : {"link.txt", "dangling.txt"}) {
    EXPECT_TRUE(CanCreate(dir.File(name))) << name;
    FILE* stream = OpenOutput(dir.File(name), "w");
    ASSERT_NE(nullptr, stream) << name;
    std::fputs(name, stream);
    ASSERT_TRUE(CommitOutput(stream)) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File(name))) << name;
  }
  EXPECT_EQ("link.txt", ReadBytes(dir.File("real.txt")));
  EXPECT_EQ("dangling.txt", ReadBytes(dir.File("made.txt")));

  ASSERT_EQ(0, mkfifo(dir.File("fifo").c_str(), 0600));
  // A reader must exist first, since opening a pipe for writing waits for one; O_NONBLOCK lets
  // this end open without waiting for a writer.
  int fifo_reader = open(dir.File("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  int pipe_ends[2];
  ASSERT_EQ(0, pipe2(pipe_ends, O_NONBLOCK));  // a failed write must not leave the read waiting
  std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(pipe_ends[1]), dir.File("stdout"));
  for (auto [name, reader] : {std::pair{"fifo", fifo_reader}, std::pair{"stdout", pipe_ends[0]}}) {
    EXPECT_TRUE(CanCreate(dir.File(name))) << name;
    FILE* stream = OpenOutput(dir.File(name), "w");
    ASSERT_NE(nullptr, stream) << name;
    std::fputs("through", stream);
    ASSERT_TRUE(CommitOutput(stream)) << name;
    // Zero-filled, so the 7 bytes read are followed by a terminator for the string comparison.
    char got[16] = {};
    EXPECT_EQ(7, read(reader, got, sizeof got)) << name;
    EXPECT_STREQ("through", got);
    close(reader);
  }
  close(pipe_ends[1]);
  EXPECT_EQ(std::filesystem::file_type::fifo, std::filesystem::status(dir.File("fifo")).type());
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("stdout")));
  // real.txt, link.txt, dangling.txt, made.txt, fifo and stdout.
  EXPECT_EQ(6, EntryCount(dir.path())) << "no temporary left";
}

// The temporary beside a target with a name of the longest length a folder takes is still valid.
TEST(OutputFile, LongestNameCanBeWritten) {
  TempDir dir;
  // Adding a suffix to this name would pass the 255-character limit and make mkstemp fail, so the
  // temporary's name cannot simply extend the target's. The 259-character path limit is checked by
  // PromptOpen, not here.
  std::string target = dir.File(std::string(255, 'n'));
  FILE* stream = OpenOutput(target, "w");
  ASSERT_NE(nullptr, stream);
  std::fputs("long", stream);
  ASSERT_TRUE(CommitOutput(stream));
  EXPECT_EQ("long", ReadBytes(target));
  EXPECT_EQ(1, EntryCount(dir.path()));
}

// Whichever way the process ends early, an unfinished output leaves only the old file behind.
TEST(OutputFileDeathTest, UnfinishedOutputsAreRemovedAtExit) {
  TempDir dir;
  WriteBytes(dir.File("target"), "previous");
  struct Case {
    void (*end)();
    int status;
  };
  // Both ends must run the exit handlers, because the handler registered by the first OpenOutput
  // is what removes the temporary. An end that skipped them, such as _exit, would leave a second
  // entry in the folder.
  const Case cases[] = {{[] { std::exit(3); }, 3}, {[] { Message(MSG_FATAL, "SaveVF.cpp", 1, {"stop"}); }, 2}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          FILE* stream = OpenOutput(dir.File("target"), "w");
          std::fputs("partial", stream);
          c.end();
        },
        ::testing::ExitedWithCode(c.status), "");
    EXPECT_EQ("previous", ReadBytes(dir.File("target")));
    EXPECT_EQ(1, EntryCount(dir.path()));
  }
}

}  // namespace
}  // namespace tools
