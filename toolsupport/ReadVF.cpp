#include "toolsupport/ReadVF.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/byte_order_mark.h"
#include "toolsupport/Message.h"
#include "toolsupport/Parallel.h"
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

// The file's status; a size of 0 when it cannot be had.
struct stat StatusOf(FILE* file) {
  struct stat st {};
  if (fstat(fileno(file), &st) != 0) st.st_size = 0;
  return st;
}

// A binary file of n surfaces (n >= 1) must have exactly its size.
void CheckBinarySize(const std::string& path, const struct stat& st, int n) {
  if (!BinaryVFSizeIs(n, static_cast<unsigned long long>(st.st_size))) {
    Message(MSG_FATAL, __FILE__, __LINE__,
            {"Binary VF file ", path, " is ", SizeText(st), " bytes, not ", BinaryVFSizeText(n), " for ",
             CountText(n, "surface", "surfaces")});
  }
}

// The vectors and matrix for N surfaces are allocated after the header is read: a file that cannot
// hold N surfaces is refused first, so that a wrong count cannot exhaust memory. A text file's
// byte-order mark is no part of its text: its size is counted without it.
void CheckFileHolds(const std::string& path, FILE* file, const VFHeader& header, std::size_t mark_bytes) {
  int n = header.surface_count;
  if (n < 1 || (header.format != VF_TEXT && header.format != VF_BINARY)) return;  // refused by the body read
  struct stat st = StatusOf(file);
  st.st_size -= std::min<off_t>(st.st_size, static_cast<off_t>(mark_bytes));
  unsigned long long size = static_cast<unsigned long long>(st.st_size);
  if (header.format == VF_BINARY) CheckBinarySize(path, st, n);
  if (header.format == VF_TEXT && size < TextVFMinimumBytes(n)) {
    Message(MSG_FATAL, __FILE__, __LINE__,
            {"VF file ", path, " is ", SizeText(st), " bytes, too small for the ", IntText(n),
             " surfaces of its header (at least ", std::to_string(TextVFMinimumBytes(n)), " bytes)"});
  }
}

// The header line, after a byte-order mark at the start of the file. The mark belongs to the text
// form only: a binary header after one is read again with it, so that such a file is refused as
// before (the body of the binary form lies at fixed offsets from byte 0).
// `mark_bytes` gets the length of the mark passed over (0 without one).
bool ReadHeaderLine(FILE* file, char (&line)[HEADER_LINE_BYTES], VFHeader& header, std::size_t& mark_bytes) {
  mark_bytes = common::skip_byte_order_mark(file) ? common::BYTE_ORDER_MARK.size() : 0;
  bool ok = std::fgets(line, sizeof line, file) && ParseVFHeader(line, header);
  if (mark_bytes > 0 && ok && header.format == VF_BINARY) {
    std::rewind(file);
    mark_bytes = 0;
    ok = std::fgets(line, sizeof line, file) && ParseVFHeader(line, header);
  }
  return ok;
}

void ReadHeader(const std::string& path, VFHeader& header) {
  RefuseUnrereadable(path);
  File file = OpenOrDie(path, "r");
  char line[HEADER_LINE_BYTES];
  std::size_t mark_bytes = 0;
  if (!ReadHeaderLine(file.get(), line, header, mark_bytes)) {
    Message(MSG_FATAL, __FILE__, __LINE__,
            {"Bad VF header in ", path,
             ": expected title1 (up to 15 characters), title2 (up to 7) and four integers"});
  }
  if (FieldRunsPastLine(line, file.get())) {
    Message(MSG_FATAL, __FILE__, __LINE__, {"Bad VF header in ", path, ": a field runs past character 34"});
  }
  CheckFileHolds(path, file.get(), header, mark_bytes);
}

// The body in file order is N areas, N rows of N view factors and N emittances: value v (from 0)
// is element v % N + 1 of block v / N (0 the areas, 1..N the rows, N + 1 the emittances). The
// reading is shared among threads; the values stored and the first failure reported are those of
// reading value after value, block after block: a block's missing value before any non-finite
// value of that block, a non-finite value before anything in a later block.
class Body {
 public:
  Body(const std::string& path, const VFHeader& header, float* area, float* emit, double** G, float** F,
       bool vf_layout)
      : path_(path), n_(header.surface_count), area_(area), emit_(emit), G_(G), F_(F), vf_layout_(vf_layout),
        needed_(static_cast<long long>(n_) * n_ + 2LL * n_), threads_(VFThreads(n_)) {}

  void ReadText() {
    File file = OpenOrDie(path_, "r");
    // A few pieces per thread, taken in turn, so that a thread held up does not hold up the chunk.
    const int piece_count = threads_ > 1 ? 4 * threads_ : 1;
    WorkerTeam team(threads_);
    team_ = &team;
    TextSource source(file.get(), piece_count, team);
    std::vector<PieceValues> parsed(piece_count);
    long long have = 0;
    bool bad = false;
    while (have < needed_) {
      std::vector<Piece> pieces = source.NextPieces();
      if (pieces.empty()) Missing(have, "ends");
      ForEachPiece(static_cast<int>(pieces.size()), [&](int t) {
        parsed[t].values.clear();
        parsed[t].result = TextNumbers::ParseAll(pieces[t].first, pieces[t].last, parsed[t].values, &parsed[t].stop);
      });
      // Values before the first field that is not a number, and where each piece's values go.
      std::vector<long long> base(pieces.size());
      long long end = have;
      std::size_t bad_piece = 0;
      for (std::size_t t = 0; t < pieces.size() && !bad; ++t) {
        base[t] = end;
        end += static_cast<long long>(parsed[t].values.size());
        bad = parsed[t].result == TextNumbers::Result::NotANumber;
        bad_piece = t;
      }
      const long long stored = std::min(end, needed_);
      StoreParallel(parsed, base, stored);
      have = end;
      ReportNonFinite(std::min(have, needed_));
      if (bad && have <= needed_) RefuseRunningOn(pieces[bad_piece], parsed[bad_piece].stop, have - 1);
      if (bad && have < needed_) Missing(have, "has no number");
    }
    // A number after the last emittance: the file holds more surfaces than its header says, and
    // every value was read into the wrong place. Text that is no number ends the body.
    while (have == needed_ && !bad) {
      std::vector<Piece> pieces = source.NextPieces();
      if (pieces.empty()) return;
      for (std::size_t t = 0; t < pieces.size() && !bad && have == needed_; ++t) {
        std::vector<float>& values = parsed[0].values;
        values.clear();
        bad = TextNumbers::ParseAll(pieces[t].first, pieces[t].last, values) == TextNumbers::Result::NotANumber;
        have += static_cast<long long>(values.size());
      }
    }
    if (have > needed_)
      Fatal(__FILE__, __LINE__,
            {"VF file ", path_, " has numbers after emittance ", IntText(n_), ", the last value for the ",
             CountText(n_, "surface", "surfaces"), " of its header"});
  }

  void ReadBinary() {
    File file = OpenOrDie(path_, "rb");
    // Checked again on this opening: the file may have changed since its header was read.
    CheckBinarySize(path_, StatusOf(file.get()), n_);
    const int fd = fileno(file.get());
    std::vector<float> block(n_);
    ReadBinaryBlockOrDie(fd, 0, block.data());
    Store(0, block.data(), n_);
    ReportNonFinite(n_);
    // The rows, one at a time from a shared counter; the first row that cannot be read is kept.
    std::atomic<int> next{1};
    RunParallel(threads_, [&](int) {
      std::vector<float> row(n_);
      for (int i; (i = next.fetch_add(1)) <= n_;) {
        if (ReadBinaryBlock(fd, i, row.data())) {
          Store(static_cast<long long>(i) * n_, row.data(), n_);
          continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (first_unread_row_ == 0 || i < first_unread_row_) first_unread_row_ = i;
      }
    });
    const long long rows_end = static_cast<long long>(n_ + 1) * n_;
    if (first_unread_row_ > 0) Missing(static_cast<long long>(first_unread_row_) * n_, "ends");
    ReportNonFinite(rows_end);
    ReadBinaryBlockOrDie(fd, n_ + 1, block.data());
    Store(rows_end, block.data(), n_);
    ReportNonFinite(needed_);
  }

 private:
  struct Piece {
    const char* first;
    const char* last;
  };

  // A number that runs into text that is no number ("0,5" is read as 0, then ",5") is itself no
  // number: value v, the last one read, is named with its field, rather than the place after it
  // where the reading stopped, or nothing when v is the last emittance (text after the last
  // emittance ends the body). A control character may follow a number directly, as the Ctrl-Z of
  // a DOS file or the NUL bytes that pad a file: that is no text, and the fields are taken as before.
  void RefuseRunningOn(const Piece& piece, const char* stop, long long v) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto control = [](char c) { return static_cast<unsigned char>(c) < ' ' || c == 127; };
    if (stop <= piece.first || space(stop[-1]) || control(*stop)) return;
    const char* field = stop;
    while (field > piece.first && !space(field[-1])) --field;
    const char* field_end = stop;
    while (field_end < piece.last && !space(*field_end) && !control(*field_end)) ++field_end;
    const std::string text(field, std::min<std::size_t>(field_end - field, 40));
    if (first_non_finite_ >= 0 && first_non_finite_ / n_ < v / n_) ReportNonFinite(first_non_finite_ / n_ * n_ + n_);
    Fatal(__FILE__, __LINE__, {"VF file ", path_, ": ", VFValueName(n_, v), " is not a number: \"", text, "\""});
  }

  // The numbers of one piece. Each on a cache line of its own: the threads grow their vectors side
  // by side, and vector ends sharing a line made every value a cache miss on every thread.
  struct alignas(64) PieceValues {
    std::vector<float> values;
    TextNumbers::Result result = TextNumbers::Result::Number;
    const char* stop = nullptr;  // where the text that is no number begins
  };

  // The text after the header line, handed out in chunks cut at white space into one piece per
  // thread; a field cut by the end of a chunk is carried into the next one. A byte-order mark at
  // the start is part of the header line, which is passed over whole however the chunks fall.
  class TextSource {
   public:
    TextSource(FILE* file, int pieces, WorkerTeam& team)
        : fd_(fileno(file)), pieces_(pieces), readers_(team.size()), team_(team), chunk_(VFChunkBytes()),
          buffer_(chunk_ + TEXT_FIELD_LIMIT) {}

    // The next chunk's pieces; none at the end of the text.
    std::vector<Piece> NextPieces() {
      std::vector<Piece> pieces;
      for (;;) {
        std::memmove(buffer_.data(), buffer_.data() + carry_begin_, carry_end_ - carry_begin_);
        std::size_t end = carry_end_ - carry_begin_;
        carry_begin_ = carry_end_ = 0;
        if (at_eof_ && end == 0) return pieces;
        // The carried part of a field is shorter than the limit, so a whole chunk always fits.
        std::size_t got = at_eof_ ? 0 : ReadOn(buffer_.data() + end, chunk_);
        if (got < chunk_) at_eof_ = true;
        std::size_t begin = 0;
        end += got;
        if (!past_header_) {
          const void* newline = std::memchr(buffer_.data(), '\n', end);
          if (!newline) {
            if (at_eof_) return pieces;
            continue;
          }
          past_header_ = true;
          begin = static_cast<const char*>(newline) - buffer_.data() + 1;
        }
        // The chunk ends after its last white space unless the text ends; a field that has grown to
        // the limit without ending is refused at its start whatever follows, so it ends the chunk.
        std::size_t cut = end;
        if (!at_eof_) {
          while (cut > begin && !IsSpace(buffer_[cut - 1])) --cut;
          if (end - cut >= TEXT_FIELD_LIMIT) cut = end;
          carry_begin_ = cut;
          carry_end_ = end;
        }
        if (cut == begin && !at_eof_) continue;  // only part of a field so far
        Split(begin, cut, pieces);
        return pieces;
      }
    }

   private:
    // Up to `bytes` bytes from the reading position on, in slices read on several threads; fewer
    // only where the file ends (or cannot be read further), at the first slice that comes short.
    std::size_t ReadOn(char* out, std::size_t bytes) {
      const int slices = bytes >= 64 * static_cast<std::size_t>(readers_) ? readers_ : 1;
      const std::size_t slice = (bytes + slices - 1) / slices;
      std::vector<std::size_t> got(slices, 0);
      team_.Run(slices, [&](int t) {
        const std::size_t from = std::min(bytes, slice * t), to = std::min(bytes, from + slice);
        std::size_t done = 0;
        while (from + done < to) {
          const ssize_t n = pread(fd_, out + from + done, to - from - done, static_cast<off_t>(offset_ + from + done));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          done += static_cast<std::size_t>(n);
        }
        got[t] = done;
      });
      std::size_t total = 0;
      for (int t = 0; t < slices; ++t) {
        total += got[t];
        if (got[t] < std::min(bytes, slice * (t + 1)) - std::min(bytes, slice * t)) break;
      }
      offset_ += total;
      return total;
    }

    // Pieces of about equal size, each ending after white space (or at `last`).
    void Split(std::size_t first, std::size_t last, std::vector<Piece>& pieces) const {
      const char* data = buffer_.data();
      std::size_t start = first;
      for (int k = 1; k <= pieces_; ++k) {
        std::size_t stop = k == pieces_ ? last : first + (last - first) / pieces_ * k;
        stop = std::max(stop, start);
        while (stop < last && !IsSpace(data[stop])) ++stop;
        pieces.push_back({data + start, data + stop});
        start = stop;
      }
    }

    int fd_;
    int pieces_, readers_;
    WorkerTeam& team_;
    std::size_t chunk_;
    unsigned long long offset_ = 0;  // of the next byte to read
    std::vector<char> buffer_;
    std::size_t carry_begin_ = 0, carry_end_ = 0;
    bool at_eof_ = false;
    bool past_header_ = false;
  };

  static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  // work(k) for k = 0..count-1, shared among the threads.
  template <class Work>
  void ForEachPiece(int count, Work&& work) const {
    std::atomic<int> next{0};
    team_->Run(std::min(threads_, count), [&](int) {
      for (int k; (k = next.fetch_add(1)) < count;) work(k);
    });
  }

  // Stores values[t] (value base[t] onwards) below `stored`: the areas first, on this thread, as the
  // exchange areas of the rows need them; then the rest with one thread per piece.
  void StoreParallel(const std::vector<PieceValues>& parsed, const std::vector<long long>& base,
                     long long stored) {
    const int pieces = static_cast<int>(base.size());
    std::vector<int> skip(pieces, 0);
    for (int t = 0; t < pieces; ++t) {
      const long long areas = std::min<long long>(n_, stored) - base[t];
      if (areas <= 0) break;
      const std::vector<float>& values = parsed[t].values;
      skip[t] = static_cast<int>(std::min<long long>(areas, static_cast<long long>(values.size())));
      Store(base[t], values.data(), skip[t]);
    }
    ForEachPiece(pieces, [&](int t) {
      const std::vector<float>& values = parsed[t].values;
      const long long first = base[t] + skip[t];
      const long long count = std::min(stored, base[t] + static_cast<long long>(values.size())) - first;
      if (count > 0) Store(first, values.data() + skip[t], static_cast<int>(count));
    });
  }

  // Stores `count` values from value `first` on (within one thread's share), and notes the first
  // of them that is not finite.
  void Store(long long first, const float* values, int count) {
    long long non_finite = -1;
    for (int k = 0; k < count;) {
      const long long v = first + k;
      const int block = static_cast<int>(v / n_);
      const int column = static_cast<int>(v % n_);
      const int take = std::min(count - k, n_ - column);
      const float* x = values + k;
      for (int c = 0; c < take && non_finite < 0; ++c) {
        if (!std::isfinite(x[c])) non_finite = v + c;
      }
      if (block == 0) {
        std::copy(x, x + take, area_ + 1 + column);
      } else if (block == n_ + 1) {
        std::copy(x, x + take, emit_ + 1 + column);
      } else if (vf_layout_) {
        std::copy(x, x + take, F_[block] + 1 + column);
      } else {
        // Exchange areas keep the lower triangle only: G[i][j] = F(i,j) * area(i), j <= i.
        double* g = G_[block];
        const double a = area_[block];
        const int stop = std::min(take, block - column);
        for (int c = 0; c < stop; ++c) g[column + 1 + c] = static_cast<double>(x[c]) * a;
      }
      k += take;
    }
    if (non_finite < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (first_non_finite_ < 0 || non_finite < first_non_finite_) first_non_finite_ = non_finite;
  }

  // Reports the first non-finite value once every value of its block has been read (`have`).
  void ReportNonFinite(long long have) {
    if (first_non_finite_ < 0) return;
    const long long block_end = (first_non_finite_ / n_ + 1) * n_;
    if (block_end > have) return;
    Fatal(__FILE__, __LINE__, {NonFiniteVFValueText(path_, n_, first_non_finite_)});
  }

  // FATAL for value v, which the file does not hold ("ends") or does not hold as a number; a
  // non-finite value of an earlier block comes first.
  [[noreturn]] void Missing(long long v, const char* what) {
    if (first_non_finite_ >= 0 && first_non_finite_ / n_ < v / n_) ReportNonFinite(first_non_finite_ / n_ * n_ + n_);
    Fatal(__FILE__, __LINE__, {"VF file ", path_, " ", what, " where ", VFValueName(n_, v), " should be"});
  }

  // Block b of the binary form (n floats at byte 32 + 4 n b).
  bool ReadBinaryBlock(int fd, int b, float* values) const {
    const std::size_t bytes = 4 * static_cast<std::size_t>(n_);
    off_t offset = static_cast<off_t>(VF_HEADER_BYTES) + static_cast<off_t>(bytes) * b;
    auto* out = reinterpret_cast<char*>(values);
    for (std::size_t done = 0; done < bytes;) {
      const ssize_t got = pread(fd, out + done, bytes - done, offset + static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    FloatsFromLE(values, n_);
    return true;
  }

  void ReadBinaryBlockOrDie(int fd, int b, float* values) {
    if (!ReadBinaryBlock(fd, b, values)) Missing(static_cast<long long>(b) * n_, "ends");
  }

  std::string path_;
  int n_;
  float* area_;
  float* emit_;
  double** G_;
  float** F_;
  bool vf_layout_;
  long long needed_;
  int threads_;
  std::mutex mutex_;
  WorkerTeam* team_ = nullptr;  // the text reader's threads, while it reads
  long long first_non_finite_ = -1;
  int first_unread_row_ = 0;
};

void ReadBody(const std::string& path, const VFHeader& header, float* area, float* emit, double** G, float** F,
              bool vf_layout) {
  Body body(path, header, area, emit, G, F, vf_layout);
  if (header.format == VF_TEXT) {
    body.ReadText();
  } else {
    body.ReadBinary();
  }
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
