#include "toolsupport/SaveVF.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "toolsupport/Files.h"
#include "toolsupport/Message.h"
#include "toolsupport/Parallel.h"
#include "toolsupport/Texts.h"
#include "toolsupport/VFFile.h"

namespace tools {
namespace {

// Text lines are gathered and written in blocks of about this size.
constexpr std::size_t FLUSH_BYTES = 1 << 16;
// Bytes handed to the system's write-back at a time while the rows are written.
constexpr std::size_t WRITEBACK_BYTES = 16 << 20;
// Body rows are formed and written this many at a time.
constexpr int ROW_BLOCK = 8;

// Rows first..last of view factors from the symmetric exchange areas, row i at rows + (i - first)
// * (n + 1), elements 1..n: F(i,j) = (1 / area(i)) * G(i,j), formed in double precision and
// rounded to single precision. The stored columns (G[j][i], j > i) of all the rows are read in one
// walk down the rows j.
void FillRows(int first, int last, int n, const float* area, double* const* G, float* rows) {
  const std::size_t width = static_cast<std::size_t>(n) + 1;
  double inverse[ROW_BLOCK];
  for (int i = first; i <= last; ++i) {
    inverse[i - first] = 1.0 / area[i];
    float* row = rows + (i - first) * width;
    for (int j = 1; j <= i; ++j) row[j] = static_cast<float>(inverse[i - first] * G[i][j]);
  }
  for (int j = first + 1; j <= n; ++j) {
    const double* column = G[j];
    const int end = std::min(last, j - 1);
    for (int i = first; i <= end; ++i) rows[(i - first) * width + j] = static_cast<float>(inverse[i - first] * column[i]);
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
    if (std::fwrite(text_.data(), 1, text_.size(), stream_) != text_.size()) Failed(errno, __LINE__);
    text_.clear();
  }

  void Floats(const float* values, int n) {
    Flush(true);
    if (!WriteFloatsLE(stream_, values, n)) Failed(errno, __LINE__);
  }

  // Writes `bytes` after the gathered text; false on a write error (then call Failed).
  bool Bytes(std::string_view bytes) {
    Flush(true);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
      error_ = errno;
      return false;
    }
    unsynced_ += bytes.size();
    if (unsynced_ >= WRITEBACK_BYTES) {
      StartWriteback(stream_);
      unsynced_ = 0;
    }
    return true;
  }

  void Commit() {
    Flush(true);
    FILE* stream = stream_;
    stream_ = nullptr;
    errno = 0;
    if (!CommitOutput(stream)) Failed(errno, __LINE__);
  }

  // The message names the reason (errno of the failed call; EIO when the call gave none).
  [[noreturn]] void Failed(int error, int line) {
    if (stream_) DiscardOutput(stream_);
    stream_ = nullptr;
    Fatal(__FILE__, line, {"Failed to write VF file: ", path_, ": ", std::strerror(error != 0 ? error : EIO)});
  }

  // After Bytes returned false.
  [[noreturn]] void Failed() { Failed(error_, __LINE__); }


 private:
  std::string path_;
  FILE* stream_;
  std::string text_;
  std::size_t unsynced_ = 0;  // bytes written since the last StartWriteback
  int error_ = 0;             // errno of the write that failed in Bytes
};

// The bytes of body rows first..last: text lines, or little-endian floats. `rows` holds
// ROW_BLOCK rows of n + 1 floats.
void FormatRows(int first, int last, int n, const float* area, double* const* G, bool binary, float* rows,
                std::string& out) {
  FillRows(first, last, n, area, G, rows);
  out.clear();
  const std::size_t width = static_cast<std::size_t>(n) + 1;
  for (int i = first; i <= last; ++i) {
    const float* row = rows + (i - first) * width;
    if (!binary) {
      AppendVFLine(out, row + 1, n, VFLine::ViewFactors);
      continue;
    }
    std::size_t at = out.size();
    out.resize(at + 4 * static_cast<std::size_t>(n));
    for (int j = 1; j <= n; ++j, at += 4) {
      const auto bits = std::bit_cast<std::uint32_t>(row[j]);
      for (int b = 0; b < 4; ++b) out[at + b] = static_cast<char>(bits >> (8 * b));
    }
  }
}

// Block b (rows b*ROW_BLOCK+1..) passes through slot b % slots: `turn` is the block that may be
// formed in it next, `ready` the block whose bytes it holds plus one. Each slot has cache lines of
// its own: a worker grows its slot's string a number at a time, and string ends sharing a line with
// a neighbour's made every number a cache miss on both threads.
struct alignas(64) Slot {
  std::string bytes;
  std::atomic<int> turn{0};
  std::atomic<int> ready{0};
};

// The n body rows formed on `threads` worker threads, a block at a time, and written by this
// thread in order through a ring of one slot per worker and two more. A failed write stops the
// workers before it is reported.
void WriteRows(Writer& out, int n, const float* area, double* const* G, bool binary, int threads) {
  const int blocks = (n + ROW_BLOCK - 1) / ROW_BLOCK;
  const int slots = threads + 2;
  auto ring = std::make_unique<Slot[]>(slots);
  for (int k = 0; k < slots; ++k) ring[k].turn = k;
  std::atomic<int> next{0};
  auto work = [&] {
    std::vector<float> rows(ROW_BLOCK * (static_cast<std::size_t>(n) + 1));
    for (int b; (b = next.fetch_add(1)) < blocks;) {
      Slot& slot = ring[b % slots];
      for (int t; (t = slot.turn.load(std::memory_order_acquire)) != b;) {
        if (t < 0) return;  // stopped
        slot.turn.wait(t);
      }
      const int first = b * ROW_BLOCK + 1;
      FormatRows(first, std::min(n, first + ROW_BLOCK - 1), n, area, G, binary, rows.data(), slot.bytes);
      slot.ready.store(b + 1, std::memory_order_release);
      slot.ready.notify_one();
    }
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) workers.emplace_back(work);
  bool ok = true;
  for (int b = 0; b < blocks && ok; ++b) {
    Slot& slot = ring[b % slots];
    for (int v; (v = slot.ready.load(std::memory_order_acquire)) != b + 1;) slot.ready.wait(v);
    ok = out.Bytes(slot.bytes);
    slot.turn.store(b + slots, std::memory_order_release);
    slot.turn.notify_all();
  }
  if (!ok) {
    for (int k = 0; k < slots; ++k) {
      ring[k].turn.store(-1, std::memory_order_release);
      ring[k].turn.notify_all();
    }
  }
  for (auto& worker : workers) worker.join();
  if (!ok) out.Failed();
}

// One body line of the text form, written once enough text has gathered.
void Line(Writer& out, const float* values, int n, VFLine kind) {
  AppendVFLine(out.text(), values + 1, n, kind);
  out.Flush();
}

}  // namespace

namespace {

// The header record, after the checks of CheckVFHeader.
std::string HeaderRecord(const std::string& path, std::string_view title1, std::string_view title2, int format,
                         int enclosure, int emittances_included, int n) {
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
  return record;
}

}  // namespace

void CheckVFHeader(const std::string& path, std::string_view title1, std::string_view title2, int format,
                   int enclosure, int emittances_included, int n) {
  HeaderRecord(path, title1, title2, format, enclosure, emittances_included, n);
}

void SaveVF(const std::string& path, std::string_view title1, std::string_view title2, int format, int enclosure,
            int emittances_included, int n, const float* area, const float* emit, double* const* G, float* row) {
  const std::string record = HeaderRecord(path, title1, title2, format, enclosure, emittances_included, n);
  bool binary = format == VF_BINARY;
  Writer out(path, binary ? "wb" : "w");
  out.text() = record + (binary ? "\r\n" : "\n");
  if (binary) {
    out.Floats(area + 1, n);
  } else {
    Line(out, area, n, VFLine::Areas);
  }
  if (const int threads = VFThreads(n); threads > 1) {
    WriteRows(out, n, area, G, binary, threads);
  } else {
    // One row at a time through the caller's row vector.
    std::string bytes;
    for (int i = 1; i <= n; ++i) {
      FormatRows(i, i, n, area, G, binary, row, bytes);
      if (!out.Bytes(bytes)) out.Failed();
    }
  }
  if (binary) {
    out.Floats(emit + 1, n);
  } else {
    Line(out, emit, n, VFLine::Emittances);
  }
  out.Commit();
}

}  // namespace tools
