/*
 * Runs one conversion from command line to exit status. Usage and information requests are
 * answered before any file is opened; then both streams are opened, prompting where needed, and
 * passed to ConvertBinaryToText. Its result decides what becomes of the output: DiscardOutput
 * after a failure, CommitOutput after Done. Console text goes to stderr, and each failure returns
 * 1.
 */
#include "tools/bin2txt/Quorrel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/bin2txt/Convert.h"
#include "toolsupport/Files.h"
#include "toolsupport/Usage.h"

namespace tools {
namespace {

constexpr const char* USAGE =
    "\n    Quorrel - convert binary VF file to text format. \n\n      Quorrel  binary_file  text_file \n\n";

constexpr const char* HELP =
    "Usage: Quorrel [options] [BINARY_FILE [TEXT_FILE]]\n"
    "Convert a binary VF file to the text form (same header fields with format 0),\n"
    "one row at a time.\n"
    "\n"
    "Arguments (asked for when missing; a name that does not open is asked again):\n"
    "  BINARY_FILE  binary VF file (read)\n"
    "  TEXT_FILE    text VF file (written; /dev/stdout and pipes written directly)\n"
    "\n"
    "Options:\n"
    "  --help, -h   print this help and exit\n"
    "  --version    print the program name and version and exit\n"
    "  ?            (first argument) print the short usage text, exit status 1\n"
    "\n"
    "Keeps no log; messages go to standard error. The output replaces an existing\n"
    "file only when the conversion is complete.\n"
    "\n"
    "Exit status: 0 success; 1 usage text (also for more than two file names), an\n"
    "input that is not a complete binary VF file or holds NaN or infinity, an output\n"
    "that cannot be written, or standard input ended at a prompt.\n"
    "File formats: viewfactor-files(5) and FORMATS.md.\n";

}  // namespace

int QuorrelMain(int argc, char** argv) {
  // Only the first character is compared, so "?help" gets the usage text just as "?" does.
  if (argc > 1 && argv[1][0] == '?') {
    std::fputs(USAGE, stderr);
    return 1;
  }
  if (AnswerInfoOption(argc, argv, "Quorrel", HELP)) return 0;
  // More file names than the two it takes: the usage, not a run that ignores some of them.
  if (argc > 3) {
    std::fputs(USAGE, stderr);
    return 1;
  }
  // A missing argument becomes an empty name, which PromptOpen asks for; the name finally accepted
  // is left in the string for later messages.
  std::string binary_path = argc > 1 ? argv[1] : "";
  std::string text_path = argc > 2 ? argv[2] : "";
  FILE* binary = PromptOpen("Enter name of binary VF file", binary_path, "rb");
  // Opened second because the settled input name is passed along: the output may not be the same
  // file as the input.
  FILE* text = PromptOpen("Enter name of text VF file", text_path, "w", PromptForm::Open, {binary_path});
  std::fputs("\n Quorrel running...\n\n", stderr);

  std::string problem;
  // Cleared so that an error left by an earlier step, such as a name that did not open, is not
  // reported as the reason for a failed write.
  errno = 0;
  ConvertResult result = ConvertBinaryToText(binary, text, problem, binary_path);
  // Saved before fclose and DiscardOutput, which may change errno; EIO stands in when no reason
  // was set.
  const int write_error = errno != 0 ? errno : EIO;
  std::fclose(binary);
  // A write that fails in the middle (a device or disk that fills) is named as one at the end is.
  if (result == ConvertResult::WriteFailed) {
    DiscardOutput(text);
    std::fprintf(stderr, "Error! Failed to write: %s: %s\n", text_path.c_str(), std::strerror(write_error));
    return 1;
  }
  // The text file replaces an existing one only after a complete conversion.
  if (result != ConvertResult::Done) {
    DiscardOutput(text);
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  errno = 0;
  // A short text may still sit in the stream's buffer, so a full device can first show up here,
  // after the conversion returned Done.
  if (!CommitOutput(text)) {
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "Error! Failed to write: %s: %s\n", text_path.c_str(), std::strerror(error));
    return 1;
  }
  std::fputs("Done!\n", stderr);
  return 0;
}

}  // namespace tools
