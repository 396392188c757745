// Test helper: the tools' log stream redirected into a temporary file that can be read back.
#pragma once

#include <cstdio>
#include <string>

#include "toolsupport/Message.h"

namespace tolvane {

class LogCapture {
 public:
  LogCapture() : file_(std::tmpfile()) { tools::SetLogStream(file_); }
  ~LogCapture() {
    tools::SetLogStream(nullptr);
    std::fclose(file_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string Text() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    for (int c; (c = std::getc(file_)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
  }

 private:
  FILE* file_;
};

}  // namespace tolvane
