// --help and --version of the four tools.
#pragma once

#include <string_view>

namespace tools {

// True when an argument before "--" is --help, -h or --version: the help
// text, or "<program> (<suite>) <version>", has then been written to standard
// output and the program ends with exit status 0. The first one found counts.
bool AnswerInfoOption(int argc, char** argv, std::string_view program, std::string_view help);

// The version line of --version, with its line end.
std::string_view VersionLine(std::string_view program);

}  // namespace tools
