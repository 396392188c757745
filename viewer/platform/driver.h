// What a backend supplies behind platform.h. The frame buffer, the palette
// and the options are shared (platform.cpp); a driver brings keys, time,
// sound and the showing of the screen.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "viewer/platform/platform.h"

namespace plat {

class Driver {
 public:
  virtual ~Driver() = default;
  virtual bool open(const std::string& title) = 0;
  virtual bool key_ready() = 0;
  virtual int read_key() = 0;
  virtual bool wait_key(std::uint32_t deadline) = 0;
  virtual void sleep_until(std::uint32_t deadline) = 0;
  virtual std::uint32_t ticks() = 0;
  virtual void tone(int hz, int ms) = 0;
  virtual void present(bool now) = 0;
  virtual void progress() = 0;
  // The waiting mouse events, oldest first.
  std::deque<MouseEvent> mouse;
};

std::unique_ptr<Driver> make_headless_driver();
// The SDL2 window; its open() fails when no display can be opened.
std::unique_ptr<Driver> make_window_driver();

// A palette entry as 8-bit levels: round(v * 255 / 63) for each 6-bit level v.
struct Rgb {
  std::uint8_t r, g, b;
};
Rgb palette_rgb(int index);
// Bumped by every palette change, so a driver knows when to repaint all.
unsigned palette_version();

// Says on standard error that a picture could not be written, and why (the
// errno value error), and counts it.
void report_picture_failure(const std::string& path, int error);
// Says on standard error that a picture the key script or --picture asked
// for was never reached (the run ended before the script ran out, by the
// quit button for instance). Not a write failure: the run ended as asked.
void report_picture_not_taken(const std::string& path);

// The one-byte key codes waiting to be taken.
using KeyQueue = std::deque<std::uint8_t>;

}  // namespace plat
