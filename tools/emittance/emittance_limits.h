// Emittances are kept within 0.01..0.99, where the gray exchange is well conditioned.
#pragma once

namespace tolvane {

// For i = 1..n: a value at or above 0.9901 becomes 0.99, one at or below 0.0099 becomes 0.01,
// each with a WARNING naming the surface and the value.
void LimitEmittances(int n, float* emit);

}  // namespace tolvane
