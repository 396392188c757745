/*
 * Runs the console without a display in a temporary directory of its own and reads back what it
 * shows. The HeadlessConsole constructor changes directory, loads the key script and starts the
 * console; the destructor takes this down in reverse order. The pixel helpers all read the
 * platform's frame through pixel(), while ConsoleCapture points console_out at a memory stream.
 */
#include "viewer/console/console_testing.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "viewer/console/grcons.h"
#include "viewer/console/hlp_compile.h"
#include "viewer/console/vga.h"
#include "viewer/core/misc.h"
#include "viewer/platform/platform.h"

namespace viewer::testing {

std::string enter_temp_dir() {
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
  char pattern[] = "/tmp/console_test_XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  if (chdir(pattern) != 0) throw std::runtime_error("chdir failed");
  return pattern;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

HeadlessConsole::HeadlessConsole(const std::string& keys, bool base_windows,
                                 const std::string& hlp_source) {
  // Must be read before enter_temp_dir changes directory, because the destructor returns here.
  old_cwd_ = std::filesystem::current_path().string();
  dir_ = enter_temp_dir();
  if (!hlp_source.empty()) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!hlp_compile(hlp_source, bytes, error)) throw std::runtime_error("message source: " + error);
    write_file("GLARION.HLP", std::string(bytes.begin(), bytes.end()));
  }
  std::vector<std::string> args{"--headless", "--keys", keys};
  std::string error;
  if (!plat::parse_options(args, error)) throw std::runtime_error("key script: " + error);
  // Set before gr_startup, so that a fatal stop during start-up already throws.
  set_exit_sink(throwing_exit_sink);
  log_file = std::fopen("GLARION.LOG", "w+");
  gr_alloc_layers();
  gr_startup();
  if (base_windows)
    for (int a = 0; a < 3; ++a) gr_open_window(a, WIN_TEXT, COLOUR_BLUE, COLOUR_TEXT);
}

HeadlessConsole::~HeadlessConsole() {
  // A test may have shut the console down itself, which leaves error_mode at 0; gr_shutdown is
  // then not run a second time.
  if (error_mode == 2) gr_shutdown(0);
  if (log_file) std::fclose(log_file);
  log_file = nullptr;
  set_exit_sink(nullptr);
  std::filesystem::current_path(old_cwd_);
  std::filesystem::remove_all(dir_);
}

// The log is read back by name, so buffered lines have to be flushed to the file first.
std::string HeadlessConsole::log_text() const {
  if (log_file) std::fflush(log_file);
  return read_file(dir_ + "/GLARION.LOG");
}

int pixel(int x, int y) { return plat::frame()[y * SCREEN_WIDTH + x] & 15; }

int count_colour(int x0, int y0, int w, int h, int c) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += pixel(x, y) == c;
  return n;
}

std::uint32_t cell_row_bits(int col, int row, int pixel_row, int c) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits = (bits << 1) | (pixel(col * 8 + i, row * 16 + pixel_row) == c ? 1u : 0u);
  return bits;
}

std::string pixels(int x0, int y0, int w, int h) {
  std::string p;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) p += static_cast<char>(pixel(x, y));
  return p;
}

// Adding 31 before the division rounds to nearest: level 32 gives (8160 + 31) / 63 = 130, where
// plain division gives 129. The first component ends in the highest byte.
std::uint32_t rgb_of(int colour) {
  std::uint32_t v = 0;
  for (int k = 0; k < 3; ++k) v = v << 8 | (console_palette[colour][k] * 255 + 31) / 63;
  return v;
}

ConsoleCapture::ConsoleCapture() {
  stream_ = open_memstream(&buf_, &size_);
  console_out = stream_;
}

ConsoleCapture::~ConsoleCapture() {
  console_out = stdout;
  // The stream uses buf_ until it is closed, so the buffer is freed after it.
  std::fclose(stream_);
  std::free(buf_);
}

std::string ConsoleCapture::text() {
  // buf_ and size_ are up to date only after a flush.
  std::fflush(stream_);
  return std::string(buf_, size_);
}

}  // namespace viewer::testing
