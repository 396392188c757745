// Streaming a binary VF file into its text form, one row of N values at a time.
#pragma once

#include <cstdio>
#include <string>

namespace tools {

enum class ConvertResult { Done, WrongFormat, NoSurfaces, HeaderTooLong, BadSize, ReadFailed, WriteFailed };

// Reads the binary VF file from `binary` (positioned at its start) and writes the text VF file with
// the same header fields (format 0) and the same numbers to `text`. Only one row buffer of N values
// is held. On a result other than Done, `problem` holds the line for the console (without newline).
ConvertResult ConvertBinaryToText(FILE* binary, FILE* text, std::string& problem);

}  // namespace tools
