#include "tools/fixer/passes.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_order_mark.h"
#include "tools/fixer/module.h"
#include "toolsupport/Message.h"
#include "toolsupport/Texts.h"

namespace fendrel {
namespace {

[[noreturn]] void BadLine(int line, std::string_view what, const std::string& path) {
  tools::Fatal(MODULE, __LINE__, {what, ": line ", tools::IntText(line), " of ", path});
}

// Reads the next line; a line over MAX_LINE_CHARS is FATAL.
bool NextLine(LineReader& in, std::string& line, const std::string& path) {
  LineReader::Status status = in.Next(line);
  if (status == LineReader::TOO_LONG) BadLine(in.Number(), "Line longer than 65535 characters", path);
  return status == LineReader::LINE;
}

// A control character other than tab and carriage return, as the viewer takes them: the file is
// not text, and a NUL byte would cut the record it is in. -1 when the line has none before a
// Ctrl-Z, which ends the text as it does for the viewer (`end_of_text` is then set).
int ControlCharacter(std::string_view line, bool& end_of_text) {
  for (char ch : line) {
    const int c = static_cast<unsigned char>(ch);
    if (c == 26) {
      end_of_text = true;
      return -1;
    }
    if ((c < ' ' && c != '\t' && c != '\r') || c == 127) return c;
  }
  return -1;
}

// A read error (a folder given as the data file, a failing disk) must not pass for the end.
void CheckRead(FILE* data, const std::string& path) {
  if (std::ferror(data)) tools::Fatal(MODULE, __LINE__, {"Failed to read data file: ", path});
}

void CheckVertex(const std::string& line, int number, const std::string& path, FixState& state) {
  std::optional<VertexRecord> v = ScanVertex(line);
  if (!v) BadLine(number, "Incomplete vertex record", path);
  if (v->nr < 1 || v->nr > state.nV) BadLine(number, "Vertex number out of range", path);
  state.xyz[std::size_t(v->nr)] = v->point;
}

// A number moved behind the added surfaces; one that would pass the int range stops the rewrite
// before anything is replaced.
int Shifted(int number, int added) {
  if (number > INT_MAX - added)
    tools::Fatal(MODULE, __LINE__, {"Surface number too large to renumber: ", tools::IntText(number)});
  return number + added;
}

void ShiftBase(SurfaceRecord& s, int nS, int added) {
  if (s.base > nS) s.base = Shifted(s.base, added);
}

// Reads the next line of a work file; one longer than the tool ever writes is damage.
bool NextWorkLine(LineReader& in, std::string& line) {
  LineReader::Status status = in.Next(line);
  if (status == LineReader::TOO_LONG) tools::Fatal(MODULE, __LINE__, {"Work file is damaged"});
  return status == LineReader::LINE;
}

// The added surfaces, their base numbers shifted like those of the other surfaces.
void CopyAdded(FILE* add, FILE* out, int nS, int added) {
  LineReader in(add, MAX_WORK_LINE_CHARS);
  std::string line;
  while (NextWorkLine(in, line)) {
    std::optional<SurfaceRecord> s = ScanSurface(line);
    if (!s) tools::Fatal(MODULE, __LINE__, {"Work file of added surfaces is damaged"});
    ShiftBase(*s, nS, added);
    WriteSurface(out, *s);
  }
}

// One line of "TMP": obstructions renumbered behind the added surfaces, base numbers that refer
// to obstructions shifted with them, every other line copied.
void RewriteLine(const std::string& line, char letter, FILE* out, int nS, int added) {
  if (letter == 'O') {
    std::optional<ObstructionRecord> o = ScanObstruction(line);
    if (!o) tools::Fatal(MODULE, __LINE__, {"Work file of the rewritten data is damaged"});
    o->nr = Shifted(o->nr, added);
    WriteObstruction(out, *o);
  } else if (letter == 'M' || letter == 'N' || letter == 'S') {
    std::optional<SurfaceRecord> s = ScanSurface(line);
    if (!s) tools::Fatal(MODULE, __LINE__, {"Work file of the rewritten data is damaged"});
    ShiftBase(*s, nS, added);
    WriteSurface(out, *s);
  } else {
    WriteLine(out, line);
  }
}

// The words of a line, separated by any of `separators`.
std::vector<std::string_view> Words(std::string_view line, std::string_view separators) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(separators, at)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(separators, at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// A format line: "2", "3", "3a" or "3A" selects a form; any other value (or none) is remembered
// when no valid format line came before it.
void TakeFormat(std::string_view line, int number, Counts& counts) {
  const std::vector<std::string_view> words = Words(line, " \t,");  // the geometry file's separators
  const std::string_view value = words.size() > 1 ? words[1] : std::string_view();
  if (value == "2") {
    counts.form = GeometryForm::FORM_2D;
  } else if (value == "3") {
    counts.form = GeometryForm::FORM_3D;
  } else if (value == "3a" || value == "3A") {
    counts.form = GeometryForm::FORM_3A;
  } else if (counts.form == GeometryForm::NONE) {
    counts.form = GeometryForm::UNKNOWN;
    // An empty piece would end the message.
    counts.unknown_format = value.empty() ? "(no value)" : std::string(value.substr(0, 40));
    counts.unknown_format_line = number;
  }
}

// "%s %s %d %d %d %d" with nothing after it: two title words, then the format (0 or 1), the
// enclosure and emittance designators and a surface count that is not negative.
bool LooksLikeVFHeader(std::string_view line) {
  const std::vector<std::string_view> words = Words(line, " \t");
  if (words.size() != 6) return false;
  long numbers[4];
  for (int k = 0; k < 4; ++k) {
    const std::string text(words[2 + k]);
    char* end = nullptr;
    numbers[k] = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') return false;
  }
  return (numbers[0] == 0 || numbers[0] == 1) && numbers[3] >= 0;
}

}  // namespace

Counts CountRecords(FILE* data, const std::string& path) {
  Counts counts;
  counts.byte_order_mark = common::skip_byte_order_mark(data);
  LineReader in(data);
  std::string line;
  bool ended = false, vf_header = false;
  bool text_ended = false;  // after the E line or a Ctrl-Z: what the viewer never reads is copied as it is
  for (;;) {
    const LineReader::Status status = in.Next(line);
    if (status == LineReader::END) break;
    // A binary VF file may well hold a "line" beyond the limit: it is named as what it is.
    if (status == LineReader::TOO_LONG && vf_header) {
      counts.form = GeometryForm::VF_FILE;
      RefuseOtherForms(counts, path);
    }
    if (status == LineReader::TOO_LONG) BadLine(in.Number(), "Line longer than 65535 characters", path);
    if (in.Number() == 1) vf_header = LooksLikeVFHeader(line);
    // A binary VF file holds such bytes too: it is named as what it is after the count.
    if (!text_ended && !vf_header)
      if (const int c = ControlCharacter(line, text_ended); c >= 0)
        BadLine(in.Number(), "Control character " + std::to_string(c), path);
    char letter = RecordLetter(line);
    if (letter == 'M' || letter == 'N' || letter == 'S') ++counts.nS;
    if (letter == 'O') ++counts.nO;
    if (letter == 'V') ++counts.nV;
    if (letter == 'E') ended = text_ended = true;  // the viewer's pre-scan, which settles the form, ends there
    if (letter == 'F' && !ended) TakeFormat(line, in.Number(), counts);
  }
  CheckRead(data, path);
  if (vf_header && (counts.form == GeometryForm::NONE || counts.form == GeometryForm::UNKNOWN))
    counts.form = GeometryForm::VF_FILE;
  std::rewind(data);
  return counts;
}

void RefuseOtherForms(const Counts& counts, const std::string& path) {
  constexpr std::string_view only = "; only the 3-D vertex form (F 3) can be split, file left unchanged: ";
  switch (counts.form) {
    case GeometryForm::FORM_3D:
      return;
    case GeometryForm::FORM_3A:
      tools::Fatal(MODULE, __LINE__, {"Data file is in the 3-D shape form (F 3a)", only, path});
    case GeometryForm::FORM_2D:
      tools::Fatal(MODULE, __LINE__, {"Data file is in the 2-D form (F 2)", only, path});
    case GeometryForm::VF_FILE:
      tools::Fatal(MODULE, __LINE__, {"Data file is a VF file, not a geometry file", only, path});
    case GeometryForm::UNKNOWN:
      tools::Fatal(MODULE, __LINE__,
                   {"Data file has the unknown format F ", counts.unknown_format, " in line ",
                    tools::IntText(counts.unknown_format_line), only, path});
    case GeometryForm::NONE:
      break;
  }
  tools::Fatal(MODULE, __LINE__, {"Data file has no format line (F 2, F 3 or F 3a)", only, path});
}

void CheckAndSplit(FILE* data, const std::string& path, int n, FixState& state) {
  common::skip_byte_order_mark(data);
  LineReader in(data);
  std::string line;
  while (NextLine(in, line, path)) {
    char letter = RecordLetter(line);
    if (letter == 'M' || letter == 'N' || letter == 'S') {
      std::optional<SurfaceRecord> s = ScanSurface(line);
      if (!s) BadLine(in.Number(), "Incomplete surface record", path);
      FixSurface(*s, n, state);
      continue;
    }
    if (letter == 'V') CheckVertex(line, in.Number(), path, state);
    if (letter == 'O' && !ScanObstruction(line)) BadLine(in.Number(), "Incomplete obstruction record", path);
    WriteLine(state.tmp, line);
  }
  CheckRead(data, path);
}

bool Rewrite(FILE* tmp, FILE* add, FILE* out, int nS, int added) {
  LineReader in(tmp, MAX_WORK_LINE_CHARS);
  std::string line;
  bool placed = false;
  while (NextWorkLine(in, line)) {
    char letter = RecordLetter(line);
    if (!placed && (letter == 'E' || letter == '*' || letter == 'O')) {
      CopyAdded(add, out, nS, added);
      placed = true;
    }
    RewriteLine(line, letter, out, nS, added);
  }
  if (!placed) CopyAdded(add, out, nS, added);
  return placed;
}

}  // namespace fendrel
