/*
 * Keeps the screen, the palette and the counters of a run, and passes keys, mouse, clock, tone and
 * presenting to one backend driver. open chooses the driver from the options and close destroys
 * it. The frame and the palette live outside the driver, so they can be read and changed with no
 * backend open, while the calls that need one then give fixed answers.
 */
#include "viewer/platform/platform.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "viewer/platform/driver.h"

namespace plat {
namespace {

struct Level {
  std::uint8_t r, g, b;
};

// The power-on palette of a 16-colour screen until the program loads its own.
constexpr std::array<Level, 16> kStartPalette = {{{0, 0, 0},    {0, 0, 42},   {0, 42, 0},
                                                  {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                                  {42, 21, 0},  {42, 42, 42}, {21, 21, 21},
                                                  {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                                  {63, 21, 21}, {63, 21, 63}, {63, 63, 21},
                                                  {63, 63, 63}}};

std::array<std::uint8_t, kScreenWidth * kScreenHeight> screen{};
std::array<Level, 16> palette = kStartPalette;
// Goes up at each palette change, so a backend can compare it with the number it last saw and
// convert its colours again. open raises it too instead of resetting it, because a reset could
// repeat a number already seen.
unsigned palette_changes = 0;
std::unique_ptr<Driver> driver;
int tones = 0;
int failed_pictures = 0;

std::uint8_t level6(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 63 ? 63 : v); }
// Adding 31, half of 63, rounds to the nearest level: 11 gives (2805 + 31) / 63 = 45, where plain
// division would give 44. The ends stay exact, 0 to 0 and 63 to 255.
std::uint8_t level8(std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); }

}  // namespace

Rgb palette_rgb(int index) {
  // The mask keeps the index inside the 16 entries: 17 reads entry 1.
  const Level& p = palette[index & 15];
  return {level8(p.r), level8(p.g), level8(p.b)};
}

unsigned palette_version() { return palette_changes; }

bool open(const std::string& title) {
  // The old driver must go before a new one starts: the window driver's destructor shuts SDL down
  // as a whole, which would take a newly opened window with it.
  close();
  screen.fill(0);
  palette = kStartPalette;
  ++palette_changes;
  tones = 0;
  failed_pictures = 0;
  std::unique_ptr<Driver> d =
      options().backend == Backend::Headless ? make_headless_driver() : make_window_driver();
  // The driver is stored only once it has opened, so after a failure is_open stays false, though
  // the screen, palette and counters are already reset.
  if (!d->open(title)) return false;
  driver = std::move(d);
  return true;
}

void close() { driver.reset(); }
bool is_open() { return driver != nullptr; }

std::uint8_t* frame() { return screen.data(); }

void set_palette(int index, int red, int green, int blue) {
  palette[index & 15] = {level6(red), level6(green), level6(blue)};
  ++palette_changes;
}

void get_palette(int index, int& red, int& green, int& blue) {
  const Level& p = palette[index & 15];
  red = p.r;
  green = p.g;
  blue = p.b;
}

// Without an open backend the key operations act as a script that has run
// out: nothing is ready and a read gives Ctrl-C, so no caller can hang.
bool key_ready() { return driver && driver->key_ready(); }
int read_key() { return driver ? driver->read_key() : 3; }
bool wait_key(std::uint32_t deadline) { return driver ? driver->wait_key(deadline) : false; }
void sleep_until(std::uint32_t deadline) {
  if (driver) driver->sleep_until(deadline);
}
bool mouse_ready() {
  if (driver && driver->mouse.empty()) driver->key_ready();  // lets the window read its events
  return driver && !driver->mouse.empty();
}
bool read_mouse(MouseEvent& event) {
  // A true result also means that there is a driver and that its queue is not empty, which front
  // and pop_front need.
  if (!mouse_ready()) return false;
  event = driver->mouse.front();
  driver->mouse.pop_front();
  return true;
}
void flush_mouse() {
  if (driver) driver->mouse.clear();
}
std::uint32_t ticks() { return driver ? driver->ticks() : 0; }

void tone(int hz, int ms) {
  // Counted before the driver is looked at, so a tone without a backend counts too.
  ++tones;
  if (driver) driver->tone(hz, ms);
}
int tone_count() { return tones; }

namespace {
bool acknowledging = false;
}  // namespace

void set_acknowledgement_wait(bool waiting) { acknowledging = waiting; }
bool acknowledgement_wait() { return acknowledging; }

void report_picture_failure(const std::string& path, int error) {
  // An error of 0 would print as a success, so it is shown as a general input/output error.
  std::fprintf(stderr, "cannot write picture %s: %s\n", path.c_str(), std::strerror(error != 0 ? error : EIO));
  ++failed_pictures;
}
void report_picture_not_taken(const std::string& path) {
  std::fprintf(stderr, "picture %s not written: the viewer ended before the key script reached it\n",
               path.c_str());
}
void report_sequence_failure(const std::string& path, int error) {
  static bool reported = false;
  // Only the first call prints, but each call adds to the failure count.
  if (!reported)
    std::fprintf(stderr, "cannot write sequence file %s: %s\n", path.c_str(), std::strerror(error));
  reported = true;
  ++failed_pictures;
}
int picture_failures() { return failed_pictures; }

void present() {
  if (driver) driver->present(false);
}
void present_now() {
  if (driver) driver->present(true);
}
void progress() {
  if (driver) driver->progress();
}

}  // namespace plat
