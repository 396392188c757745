// Number texts for messages and the elapsed-time clock.
#pragma once

namespace tools {

// "%ld" of value in the next of four rotating slots; valid until four further calls.
const char* IntText(long value);

// value with "%<width>g" in one slot; valid until the next call.
const char* RealText(double value, int width);

// Process run time in seconds (monotonic clock, millisecond ticks times 0.001) minus start.
float ElapsedSeconds(float start);

}  // namespace tools
