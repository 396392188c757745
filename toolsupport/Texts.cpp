#include "toolsupport/Texts.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace tools {
namespace {

// Slots wide enough for any long ("%ld" of a 64-bit value needs 20 characters).
char int_slots[4][24];
int next_int_slot = 0;
char real_slot[32];

// The clock starts with the process's first use of the library's time, which drivers make at start.
const std::chrono::steady_clock::time_point process_start = std::chrono::steady_clock::now();

}  // namespace

std::string CountText(long long count, std::string_view one, std::string_view many) {
  std::string text = std::to_string(count);
  text += ' ';
  text.append(count == 1 ? one : many);
  return text;
}

const char* IntText(long value) {
  char* slot = int_slots[next_int_slot];
  next_int_slot = (next_int_slot + 1) % 4;
  std::snprintf(slot, sizeof int_slots[0], "%ld", value);
  return slot;
}

const char* RealText(double value, int width) {
  char format[16];
  std::snprintf(format, sizeof format, "%%%dg", width);
  std::snprintf(real_slot, sizeof real_slot, format, value);
  return real_slot;
}

float ElapsedSeconds(float start) {
  auto elapsed = std::chrono::steady_clock::now() - process_start;
  long ticks = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  // Rounded to single precision before the subtraction, so that no time passing gives exactly 0.
  return static_cast<float>(ticks * 0.001) - start;
}

}  // namespace tools
