#include "tools/fixer/passes.h"

#include <climits>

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

}  // namespace

Counts CountRecords(FILE* data, const std::string& path) {
  Counts counts;
  LineReader in(data);
  std::string line;
  while (NextLine(in, line, path)) {
    char letter = RecordLetter(line);
    if (letter == 'M' || letter == 'N' || letter == 'S') ++counts.nS;
    if (letter == 'O') ++counts.nO;
    if (letter == 'V') ++counts.nV;
  }
  CheckRead(data, path);
  std::rewind(data);
  return counts;
}

void CheckAndSplit(FILE* data, const std::string& path, int n, FixState& state) {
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
