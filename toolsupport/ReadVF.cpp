#include "toolsupport/ReadVF.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "toolsupport/Message.h"
#include "toolsupport/Texts.h"
#include "toolsupport/TextNumbers.h"

namespace tools {
namespace {

constexpr int HEADER_LINE_BYTES = 35;  // the line reader keeps at most 34 characters

struct FileCloser {
  void operator()(FILE* stream) const { std::fclose(stream); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenOrDie(const std::string& path, const char* mode) {
  File file(std::fopen(path.c_str(), mode));
  if (!file) Message(MSG_FATAL, __FILE__, __LINE__, {"Failed to open VF file: ", path});
  return file;
}

// Names a value of the body for messages: "area 3", "view factor (2,5)", "emittance 1".
std::string ValueName(const char* part, int i, int j) {
  std::string name = part;
  if (j > 0) {
    name += " (";
    name += IntText(i);
    name += ",";
    name += IntText(j);
    name += ")";
  } else {
    name += " ";
    name += IntText(i);
  }
  return name;
}

bool IsSpace(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The line reader keeps 34 characters: true when one of the six header fields goes on past them
// (a surface count read from there would be cut short). Text after the six fields is never read.
bool FieldRunsPastLine(const char* line, FILE* file) {
  std::size_t length = std::strlen(line);
  if (length + 1 < HEADER_LINE_BYTES || line[length - 1] == '\n' || IsSpace(line[length - 1])) return false;
  int next = std::fgetc(file);
  if (next == EOF || IsSpace(next)) return false;
  int fields = 0;
  for (std::size_t k = 0; k < length; ++k) {
    if (!IsSpace(line[k]) && (k == 0 || IsSpace(line[k - 1]))) ++fields;
  }
  return fields <= 6;
}

// The tools read a VF file twice (header, then body), so it must be a file that reads the same twice:
// a pipe, a socket or a device is refused before it is opened (opening a pipe could wait for ever).
// A folder is left to the header read, which finds no header in it.
void RefuseUnrereadable(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    Message(MSG_FATAL, __FILE__, __LINE__, {"VF file cannot be read a second time: ", path});
  }
}

std::string SizeText(const struct stat& st) { return std::to_string(static_cast<long long>(st.st_size)); }

// The vectors and matrix for N surfaces are allocated after the header is read: a file that cannot
// hold N surfaces is refused first, so that a wrong count cannot exhaust memory.
void CheckFileHolds(const std::string& path, FILE* file, const VFHeader& header) {
  int n = header.surface_count;
  if (n < 1 || (header.format != VF_TEXT && header.format != VF_BINARY)) return;  // refused by the body read
  struct stat st {};
  if (fstat(fileno(file), &st) != 0) st.st_size = 0;
  unsigned long long size = static_cast<unsigned long long>(st.st_size);
  if (header.format == VF_BINARY && !BinaryVFSizeIs(n, size)) {
    Message(MSG_FATAL, __FILE__, __LINE__,
            {"Binary VF file ", path, " is ", SizeText(st), " bytes, not ", BinaryVFSizeText(n), " for ",
             IntText(n), " surfaces"});
  }
  if (header.format == VF_TEXT && size < TextVFMinimumBytes(n)) {
    Message(MSG_FATAL, __FILE__, __LINE__,
            {"VF file ", path, " is ", SizeText(st), " bytes, too small for the ", IntText(n),
             " surfaces of its header (at least ", std::to_string(TextVFMinimumBytes(n)), " bytes)"});
  }
}

void ReadHeader(const std::string& path, VFHeader& header) {
  RefuseUnrereadable(path);
  File file = OpenOrDie(path, "r");
  char line[HEADER_LINE_BYTES];
  if (!std::fgets(line, sizeof line, file.get()) || !ParseVFHeader(line, header)) {
    Message(MSG_FATAL, __FILE__, __LINE__,
            {"Bad VF header in ", path,
             ": expected title1 (up to 15 characters), title2 (up to 7) and four integers"});
  }
  if (FieldRunsPastLine(line, file.get())) {
    Message(MSG_FATAL, __FILE__, __LINE__, {"Bad VF header in ", path, ": a field runs past character 34"});
  }
  CheckFileHolds(path, file.get(), header);
}

// The body's values in file order, from either form; every failure names the value.
class BodySource {
 public:
  BodySource(const std::string& path, const VFHeader& header) : path_(path), n_(header.surface_count) {
    if (header.format == VF_TEXT) {
      file_ = OpenOrDie(path, "r");
      text_ = std::make_unique<TextNumbers>(file_.get());
      text_->SkipLine();
    } else {
      file_ = OpenOrDie(path, "rb");
      CheckBinarySize();
      std::fseek(file_.get(), VF_HEADER_BYTES, SEEK_SET);
    }
  }

  // Reads n values of one block of the body (part names the block, row its row or 0).
  void Read(float* values, int n, const char* part, int row) {
    if (!text_) {
      if (ReadFloatsLE(file_.get(), values, n) != static_cast<std::size_t>(n)) Missing(part, row, 1, "ends");
      CheckFinite(values, n, part, row);
      return;
    }
    for (int k = 0; k < n; ++k) {
      switch (text_->Next(values[k])) {
        case TextNumbers::Result::Number: break;
        case TextNumbers::Result::End: Missing(part, row, k + 1, "ends"); break;
        case TextNumbers::Result::NotANumber: Missing(part, row, k + 1, "has no number"); break;
      }
    }
    CheckFinite(values, n, part, row);
  }

 private:
  void CheckBinarySize() {
    struct stat st {};
    if (fstat(fileno(file_.get()), &st) != 0 || !BinaryVFSizeIs(n_, static_cast<unsigned long long>(st.st_size))) {
      Message(MSG_FATAL, __FILE__, __LINE__,
              {"Binary VF file ", path_, " is ", SizeText(st), " bytes, not ", BinaryVFSizeText(n_), " for ",
               IntText(n_), " surfaces"});
    }
  }

  // NaN, infinity or a text number beyond single precision would pass into every result it reaches.
  void CheckFinite(const float* values, int n, const char* part, int row) {
    for (int k = 0; k < n; ++k) {
      if (std::isfinite(values[k])) continue;
      std::string value = row > 0 ? ValueName(part, row, k + 1) : ValueName(part, k + 1, 0);
      Fatal(__FILE__, __LINE__, {"VF file ", path_, ": ", value, " is not a finite single-precision number"});
    }
  }

  [[noreturn]] void Missing(const char* part, int row, int column, const char* what) {
    std::string value = row > 0 ? ValueName(part, row, column) : ValueName(part, column, 0);
    Fatal(__FILE__, __LINE__, {"VF file ", path_, " ", what, " where ", value, " should be"});
  }

  std::string path_;
  int n_;
  File file_;
  std::unique_ptr<TextNumbers> text_;
};

void ReadBody(const std::string& path, const VFHeader& header, float* area, float* emit, double** G, float** F,
              bool vf_layout) {
  int n = header.surface_count;
  BodySource body(path, header);
  body.Read(area + 1, n, "area", 0);
  std::vector<float> row(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    if (vf_layout) {
      body.Read(F[i] + 1, n, "view factor", i);
      continue;
    }
    // Exchange areas keep the lower triangle only: G[i][j] = F(i,j) * area(i), j <= i.
    body.Read(row.data() + 1, n, "view factor", i);
    for (int j = 1; j <= i; ++j) G[i][j] = static_cast<double>(row[j]) * area[i];
  }
  body.Read(emit + 1, n, "emittance", 0);
}

}  // namespace

void ReadVF(const std::string& path, VFHeader& header, float* area, float* emit, double** G, float** F,
            bool header_only, bool vf_layout) {
  if (header_only) {
    ReadHeader(path, header);
    return;
  }
  if (header.format != VF_TEXT && header.format != VF_BINARY) {
    Message(MSG_FATAL, __FILE__, __LINE__, {"Undefined format: ", IntText(header.format)});
  }
  if (header.surface_count < 1) {
    Message(MSG_FATAL, __FILE__, __LINE__, {"VF file ", path, " has no surfaces"});
  }
  ReadBody(path, header, area, emit, G, F, vf_layout);
}

}  // namespace tools
