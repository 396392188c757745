// Streaming a binary VF file into its text form, one row of N values at a time.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tools {

enum class ConvertResult { Done, WrongFormat, NoSurfaces, HeaderTooLong, BadSize, ReadFailed, NotFinite, WriteFailed };

// Reads the binary VF file from `binary` (positioned at its start) and writes the text VF file with
// the same header fields (format 0) and the same numbers to `text`. Only one row buffer of N values
// is held. On a result other than Done, `problem` holds the lines for the console (without the last
// newline); a wrong format gives "Input file is wrong format." and a second line naming the input
// (`name`) and what it holds instead. A value that is NaN or infinite is refused (NotFinite) before
// its line is written, in the words of the other readers of VF files, which could not read it back.
ConvertResult ConvertBinaryToText(FILE* binary, FILE* text, std::string& problem, std::string_view name);

}  // namespace tools
