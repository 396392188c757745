#include "tools/bin2txt/Convert.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolsupport/Texts.h"
#include "toolsupport/VFFile.h"

namespace tools {
namespace {

constexpr int HEADER_LINE_BYTES = 35;  // the line reader keeps at most 34 characters

// The header line: read up to and including the newline at byte 31 of a binary file. False when
// it is not the header of a binary VF file; `found` then says what the line is.
bool ReadHeader(FILE* binary, VFHeader& header, std::string& found) {
  char line[HEADER_LINE_BYTES];
  if (!std::fgets(line, sizeof line, binary)) {
    found = "an empty file";
    return false;
  }
  if (!ParseVFHeader(line, header)) {
    found = "no VF header on its first line (two title words, format, enclosure, emittances, surface count)";
    return false;
  }
  if (header.format == VF_BINARY) return true;
  found = header.format == VF_TEXT ? "a text VF file (format 0 in its header)"
                                   : "format " + std::to_string(header.format) + " in its header";
  found += ", where the binary form (format 1) is expected";
  return false;
}

// A binary VF file is exactly 32 + 4 N (N + 2) bytes; anything else would be read as wrong numbers.
bool CheckSize(FILE* binary, int n, std::string& problem) {
  struct stat st;
  if (fstat(fileno(binary), &st) != 0) return true;  // not a plain file: short reads are caught later
  if (!S_ISREG(st.st_mode) || BinaryVFSizeIs(n, static_cast<unsigned long long>(st.st_size))) return true;
  problem = "Input file is " + std::to_string(static_cast<long long>(st.st_size)) + " bytes, not " +
            BinaryVFSizeText(n) + " for " + CountText(n, "surface", "surfaces") + ".";
  return false;
}

// Reads one block of n values. The buffer reaches its full size of n values during the first
// block, growing with the values that arrive: from a pipe, whose size is not checked beforehand,
// a header with a huge count then ends at the end of the data instead of at an allocation.
bool ReadBlock(FILE* binary, std::vector<float>& buffer, std::size_t n) {
  std::size_t got = 0;
  while (buffer.size() < n) {
    buffer.resize(std::min(n, std::max<std::size_t>(4096, 2 * buffer.size())));
    std::size_t want = buffer.size() - got;
    if (ReadFloatsLE(binary, buffer.data() + got, want) != want) return false;
    got = buffer.size();
  }
  return got == n || ReadFloatsLE(binary, buffer.data(), n) == n;
}

// The body: areas, N rows of view factors, emittances, each read into the one buffer, checked and
// written.
ConvertResult ConvertBody(FILE* binary, FILE* text, int n, std::string& problem, std::string_view name) {
  std::vector<float> buffer;
  std::string line;
  for (long long block = 0; block < n + 2LL; ++block) {
    if (!ReadBlock(binary, buffer, static_cast<std::size_t>(n))) {
      problem = block == 0 ? "Input file ends in the areas."
                : block > n ? "Input file ends in the emittances."
                            : "Input file ends in row " + std::to_string(block) + " of the view factors.";
      return ConvertResult::ReadFailed;
    }
    if (const std::size_t k = FirstNonFinite(buffer.data(), buffer.size()); k < buffer.size()) {
      problem = NonFiniteVFValueText(name, n, block * n + static_cast<long long>(k)) + ".";
      return ConvertResult::NotFinite;
    }
    VFLine kind = block == 0 ? VFLine::Areas : block <= n ? VFLine::ViewFactors : VFLine::Emittances;
    line.clear();
    AppendVFLine(line, buffer.data(), buffer.size(), kind);
    if (std::fwrite(line.data(), 1, line.size(), text) != line.size()) {
      problem = "Failed to write the text file.";
      return ConvertResult::WriteFailed;
    }
  }
  return ConvertResult::Done;
}

}  // namespace

ConvertResult ConvertBinaryToText(FILE* binary, FILE* text, std::string& problem, std::string_view name) {
  VFHeader header;
  std::string found;
  if (!ReadHeader(binary, header, found)) {
    problem = "Input file is wrong format.\n";
    problem.append(name.empty() ? std::string_view("Input file") : name);
    problem += ": " + found + ".";
    return ConvertResult::WrongFormat;
  }
  if (header.surface_count < 1) {
    problem = "Input file has no surfaces (surface count " + std::to_string(header.surface_count) + ").";
    return ConvertResult::NoSurfaces;
  }
  if (!CheckSize(binary, header.surface_count, problem)) return ConvertResult::BadSize;
  header.format = VF_TEXT;
  std::string record;
  if (!FormatVFHeader(header, record)) {
    problem = "Header fields do not fit in 30 characters.";
    return ConvertResult::HeaderTooLong;
  }
  std::fseek(binary, VF_HEADER_BYTES, SEEK_SET);
  record += '\n';
  if (std::fputs(record.c_str(), text) == EOF) {
    problem = "Failed to write the text file.";
    return ConvertResult::WriteFailed;
  }
  const ConvertResult result = ConvertBody(binary, text, header.surface_count, problem, name);
  // A plain file's size was checked beforehand; from a pipe, bytes beyond the last value are found here.
  if (result == ConvertResult::Done && std::fgetc(binary) != EOF) {
    problem = "Input file is longer than the " + BinaryVFSizeText(header.surface_count) + " bytes of its " +
              CountText(header.surface_count, "surface", "surfaces") + ".";
    return ConvertResult::BadSize;
  }
  return result;
}

}  // namespace tools
