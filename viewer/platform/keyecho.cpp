// A small program on either backend: shows the palette and draws each key
// code it receives as a row of bit cells, printing "key N" once the key is
// on the screen. Used to check the window against the headless picture.
//   platform_keyecho [--headless --keys SCRIPT --picture FILE] [blink]
// With "blink" it waits for keys with a blinking mark, as the viewer's
// forms do (for measuring the CPU used while idle).
#include <cstdio>
#include <string>
#include <vector>

#include "viewer/platform/platform.h"

namespace {

// The viewer's 16 colours in 6-bit levels.
void load_palette() {
  for (int k = 1; k <= 10; ++k) plat::set_palette(k, 16 + 4 * k, 16 + 4 * k, 16 + 4 * k);
  plat::set_palette(0, 0, 0, 0);
  plat::set_palette(11, 0, 0, 42);
  plat::set_palette(12, 44, 0, 0);
  plat::set_palette(13, 63, 0, 0);
  plat::set_palette(14, 56, 56, 16);
  plat::set_palette(15, 63, 63, 63);
}

void fill(int x, int y, int w, int h, int colour) {
  for (int r = y; r < y + h; ++r)
    for (int c = x; c < x + w; ++c) plat::frame()[r * plat::kScreenWidth + c] = static_cast<std::uint8_t>(colour);
}

constexpr int kSlotWidth = 40, kSlotHeight = 20, kSlotsPerRow = 16, kSlotRows = 22;

void slot_origin(int slot, int& x, int& y) {
  slot %= kSlotsPerRow * kSlotRows;
  x = (slot % kSlotsPerRow) * kSlotWidth;
  y = 24 + (slot / kSlotsPerRow) * kSlotHeight;
}

// Bit 7 leftmost: white for a set bit, grey for a clear one; a bar in the
// colour of the low nibble underneath.
void draw_key(int slot, int code) {
  int x, y;
  slot_origin(slot, x, y);
  for (int bit = 0; bit < 8; ++bit)
    fill(x + bit * 5, y, 4, 12, (code >> (7 - bit)) & 1 ? 15 : 8);
  fill(x, y + 13, 39, 4, code & 15);
}

int blinking_wait(int slot) {
  int x, y;
  slot_origin(slot, x, y);
  for (bool lit = true;; lit = !lit) {
    fill(x, y, 2, 12, lit ? 13 : 15);
    if (plat::wait_key(plat::ticks() + (lit ? 20 : 10))) break;
  }
  fill(x, y, 2, 12, 0);
  return plat::read_key();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  if (!plat::parse_options(args, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const bool blink = !args.empty() && args[0] == "blink";
  if (!plat::open("keyecho")) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  load_palette();
  for (int c = 0; c < 16; ++c) fill(c * 40, 0, 40, 16, c);
  plat::present_now();
  std::printf("ready\n");
  std::fflush(stdout);
  for (int slot = 0;; ++slot) {
    const int code = blink ? blinking_wait(slot) : plat::read_key();
    if (code == 3) break;
    draw_key(slot, code);
    plat::present_now();
    std::printf("key %d\n", code);
    std::fflush(stdout);
  }
  std::printf("key 3\n");
  plat::close();
  return 0;
}
