// Test support: FILE streams over memory, for the modules that read and write streams.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fendrel_test {

// A stream that collects what is written to it; Text() flushes and returns it so far.
class OutputText {
 public:
  OutputText() : stream_(open_memstream(&buffer_, &size_)) {}
  ~OutputText() {
    std::fclose(stream_);
    std::free(buffer_);
  }
  OutputText(const OutputText&) = delete;
  OutputText& operator=(const OutputText&) = delete;
  FILE* Stream() const { return stream_; }
  std::string Text() {
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  FILE* stream_;
};

// A stream that reads the given text.
class InputText {
 public:
  explicit InputText(std::string text)
      : text_(std::move(text)), stream_(fmemopen(text_.data(), text_.size(), "r")) {}
  ~InputText() { std::fclose(stream_); }
  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;
  FILE* Stream() const { return stream_; }

 private:
  std::string text_;
  FILE* stream_;
};

}  // namespace fendrel_test
