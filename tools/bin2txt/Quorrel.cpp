#include "tools/bin2txt/Quorrel.h"

#include <cstdio>
#include <string>

#include "tools/bin2txt/Convert.h"
#include "toolsupport/Files.h"

namespace tools {
namespace {

constexpr const char* USAGE =
    "\n    Quorrel - convert binary VF file to text format. \n\n      Quorrel  binary_file  text_file \n\n";

}  // namespace

int QuorrelMain(int argc, char** argv) {
  if (argc > 1 && argv[1][0] == '?') {
    std::fputs(USAGE, stderr);
    return 1;
  }
  std::string binary_path = argc > 1 ? argv[1] : "";
  std::string text_path = argc > 2 ? argv[2] : "";
  FILE* binary = PromptOpen("Enter name of binary VF file", binary_path, "rb");
  FILE* text = PromptOpen("Enter name of text VF file", text_path, "w", PromptForm::Open, {binary_path});
  std::fputs("\n Quorrel running...\n\n", stderr);

  std::string problem;
  ConvertResult result = ConvertBinaryToText(binary, text, problem);
  std::fclose(binary);
  // The text file replaces an existing one only after a complete conversion.
  if (result != ConvertResult::Done) {
    DiscardOutput(text);
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  if (!CommitOutput(text)) {
    std::fprintf(stderr, "Error! Failed to write: %s\n", text_path.c_str());
    return 1;
  }
  std::fputs("Done!\n", stderr);
  return 0;
}

}  // namespace tools
