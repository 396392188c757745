// Number texts for messages and the elapsed-time clock.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// The count and the noun in the number it takes: "1 surface", "0 surfaces", "6 surfaces".
std::string CountText(long long count, std::string_view one, std::string_view many);

// "%ld" of value in the next of four rotating slots; valid until four further calls.
const char* IntText(long value);

// value with "%<width>g" in one slot; valid until the next call.
const char* RealText(double value, int width);

// Process run time in seconds (monotonic clock, millisecond ticks times 0.001) minus start.
float ElapsedSeconds(float start);

}  // namespace tools
