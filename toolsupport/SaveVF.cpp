#include "toolsupport/SaveVF.h"

#include <cstdio>
#include <string>

#include "toolsupport/Files.h"
#include "toolsupport/Message.h"
#include "toolsupport/Texts.h"
#include "toolsupport/VFFile.h"

namespace tools {
namespace {

// Text lines are gathered and written in blocks of about this size.
constexpr std::size_t FLUSH_BYTES = 1 << 16;

// Row i of view factors from the symmetric exchange areas: F(i,j) = (1 / area(i)) * G(i,j),
// formed in double precision and rounded to single precision.
void FillRow(int i, int n, const float* area, double* const* G, float* row) {
  double inverse = 1.0 / area[i];
  for (int j = 1; j <= n; ++j) {
    double g = j <= i ? G[i][j] : G[j][i];
    row[j] = static_cast<float>(inverse * g);
  }
}

class Writer {
 public:
  Writer(const std::string& path, const char* mode) : path_(path), stream_(OpenOutput(path, mode)) {
    if (!stream_) Message(MSG_FATAL, __FILE__, __LINE__, {"Failed to create VF file: ", path});
  }

  std::string& text() { return text_; }

  void Flush(bool always = false) {
    if (text_.empty() || (!always && text_.size() < FLUSH_BYTES)) return;
    if (std::fwrite(text_.data(), 1, text_.size(), stream_) != text_.size()) Failed();
    text_.clear();
  }

  void Floats(const float* values, int n) {
    Flush(true);
    if (!WriteFloatsLE(stream_, values, n)) Failed();
  }

  void Commit() {
    Flush(true);
    FILE* stream = stream_;
    stream_ = nullptr;
    if (!CommitOutput(stream)) Message(MSG_FATAL, __FILE__, __LINE__, {"Failed to write VF file: ", path_});
  }

 private:
  [[noreturn]] void Failed() {
    DiscardOutput(stream_);
    stream_ = nullptr;
    Fatal(__FILE__, __LINE__, {"Failed to write VF file: ", path_});
  }

  std::string path_;
  FILE* stream_;
  std::string text_;
};

// One body line of the text form, written once enough text has gathered.
void Line(Writer& out, const float* values, int n, VFLine kind) {
  AppendVFLine(out.text(), values + 1, n, kind);
  out.Flush();
}

}  // namespace

void SaveVF(const std::string& path, std::string_view title1, std::string_view title2, int format, int enclosure,
            int emittances_included, int n, const float* area, const float* emit, double* const* G, float* row) {
  if (format != VF_TEXT && format != VF_BINARY) {
    Message(MSG_FATAL, __FILE__, __LINE__, {"Undefined format: ", IntText(format)});
  }
  VFHeader header{std::string(title1), std::string(title2), format, enclosure, emittances_included, n};
  std::string record;
  if (!FormatVFHeader(header, record)) {
    Message(MSG_FATAL, __FILE__, __LINE__, {"VF header fields do not fit in 30 characters: ", path});
  }
  if (!VFTitlesValid(title1, title2)) {
    Message(MSG_FATAL, __FILE__, __LINE__,
            {"VF header titles must be words of at most 15 and 7 characters: ", path});
  }
  bool binary = format == VF_BINARY;
  Writer out(path, binary ? "wb" : "w");
  out.text() = record + (binary ? "\r\n" : "\n");
  if (binary) {
    out.Floats(area + 1, n);
    for (int i = 1; i <= n; ++i) {
      FillRow(i, n, area, G, row);
      out.Floats(row + 1, n);
    }
    out.Floats(emit + 1, n);
  } else {
    Line(out, area, n, VFLine::Areas);
    for (int i = 1; i <= n; ++i) {
      FillRow(i, n, area, G, row);
      Line(out, row, n, VFLine::ViewFactors);
    }
    Line(out, emit, n, VFLine::Emittances);
  }
  out.Commit();
}

}  // namespace tools
