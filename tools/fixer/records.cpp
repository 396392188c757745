#include "tools/fixer/records.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace fendrel {
namespace {

// Reads fields the way "%d", "%f" and "%s" do, each skipping white space first, but a number must
// also take up its whole word ("3.5" is no integer 3); any field that is missing or malformed
// fails the whole scan.
class FieldScanner {
 public:
  explicit FieldScanner(const std::string& line) : at_(line.c_str() + (line.empty() ? 0 : 1)) {}

  bool Int(int& value) {
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(at_, &end, 10);
    if (end == at_ || !AtWordEnd(end) || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
      return false;
    value = int(parsed);
    at_ = end;
    return true;
  }

  bool Real(float& value) {
    char* end = nullptr;
    errno = 0;
    float parsed = std::strtof(at_, &end);
    if (end == at_ || !AtWordEnd(end) || !std::isfinite(parsed)) return false;
    value = parsed;
    at_ = end;
    return true;
  }

  bool Word(std::string& word) {
    while (std::isspace(static_cast<unsigned char>(*at_))) ++at_;
    const char* start = at_;
    while (*at_ != '\0' && !std::isspace(static_cast<unsigned char>(*at_))) ++at_;
    word.assign(start, at_);
    return at_ != start;
  }

 private:
  static bool AtWordEnd(const char* p) { return *p == '\0' || std::isspace(static_cast<unsigned char>(*p)); }

  const char* at_;
};

}  // namespace

bool LineReader::Refill() {
  at_ = 0;
  end_ = std::fread(block_.data(), 1, block_.size(), stream_);
  return end_ > 0;
}

LineReader::Status LineReader::Next(std::string& line) {
  line.clear();
  bool any = false;
  while (at_ < end_ || Refill()) {
    any = true;
    const char* start = block_.data() + at_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - at_));
    std::size_t piece = newline ? std::size_t(newline - start) : end_ - at_;
    if (line.size() + piece > max_chars_) {
      ++number_;
      return TOO_LONG;
    }
    line.append(start, piece);
    at_ += piece + (newline ? 1 : 0);
    if (newline) break;
  }
  if (!any) return END;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++number_;
  return LINE;
}

char RecordLetter(std::string_view line) {
  return line.empty() ? '\0' : char(std::toupper(static_cast<unsigned char>(line[0])));
}

std::optional<SurfaceRecord> ScanSurface(const std::string& line) {
  SurfaceRecord s;
  FieldScanner in(line);
  if (line.empty()) return std::nullopt;
  s.letter = line[0];
  bool ok = in.Int(s.nr) && in.Int(s.v[0]) && in.Int(s.v[1]) && in.Int(s.v[2]) && in.Int(s.v[3]) &&
            in.Int(s.base) && in.Int(s.cmb) && in.Word(s.emit) && in.Word(s.name);
  if (!ok) return std::nullopt;
  return s;
}

std::optional<VertexRecord> ScanVertex(const std::string& line) {
  VertexRecord v;
  FieldScanner in(line);
  if (line.empty()) return std::nullopt;
  bool ok = in.Int(v.nr) && in.Real(v.point.x) && in.Real(v.point.y) && in.Real(v.point.z);
  if (!ok) return std::nullopt;
  return v;
}

std::optional<ObstructionRecord> ScanObstruction(const std::string& line) {
  ObstructionRecord o;
  FieldScanner in(line);
  if (line.empty()) return std::nullopt;
  o.letter = line[0];
  bool ok = in.Int(o.nr) && in.Int(o.v[0]) && in.Int(o.v[1]) && in.Int(o.v[2]) && in.Int(o.v[3]);
  if (!ok) return std::nullopt;
  return o;
}

void WriteSurface(FILE* out, const SurfaceRecord& s, std::string_view suffix) {
  std::fprintf(out, "%c %4d %4d %4d %4d %4d %4d %4d  %s  %s%.*s\n", RecordLetter({&s.letter, 1}),
               s.nr, s.v[0], s.v[1], s.v[2], s.v[3], s.base, s.cmb, s.emit.c_str(), s.name.c_str(),
               int(suffix.size()), suffix.data());
}

void WriteVertex(FILE* out, int nr, Vec3 p) {
  std::fprintf(out, "V %4d %9g %9g %9g\n", nr, double(p.x), double(p.y), double(p.z));
}

void WriteObstruction(FILE* out, const ObstructionRecord& o) {
  std::fprintf(out, "%c %4d %4d %4d %4d %4d\n", RecordLetter({&o.letter, 1}), o.nr, o.v[0], o.v[1],
               o.v[2], o.v[3]);
}

void WriteLine(FILE* out, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
}

std::optional<int> ParseShortInt(std::string_view text) {
  std::string copy(text);
  const char* start = copy.c_str();
  while (std::isspace(static_cast<unsigned char>(*start))) ++start;
  const char* digits = start + (*start == '+' || *start == '-');
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(start, &end, 10);
  if (*end != '\0' || errno == ERANGE || value < -32768 || value > 32767) return std::nullopt;
  return int(value);
}

}  // namespace fendrel
