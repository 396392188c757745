/*
 * Answers the help and version options before a tool does its work, by scanning the arguments from
 * the left and writing the chosen text to standard output.
 */
#include "toolsupport/Usage.h"

#include <cstdio>
#include <string>

#include "suite_version.h"

namespace tools {

std::string_view VersionLine(std::string_view program) {
  // Static because the returned view points into it; the next call overwrites the text that
  // earlier views refer to.
  static std::string line;
  line.assign(program);
  line.append(" (").append(suite::kProjectName).append(") ").append(suite::kVersion).append("\n");
  return line;
}

bool AnswerInfoOption(int argc, char** argv, std::string_view program, std::string_view help) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") return false;
    std::string_view text;
    if (a == "--help" || a == "-h")
      text = help;
    else if (a == "--version")
      text = VersionLine(program);
    else
      continue;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return true;
  }
  return false;
}

}  // namespace tools
