/*
 * Clamps the emittances in place in one pass, reporting each old value before it is overwritten.
 */
#include "tools/emittance/emittance_limits.h"

#include "toolsupport/Message.h"
#include "toolsupport/Texts.h"

namespace tolvane {

void LimitEmittances(int n, float* emit) {
  for (int i = 1; i <= n; ++i) {
    // The threshold sits slightly beyond the replacement value, so 0.99 itself passes without a
    // warning, while 0.995 becomes 0.99.
    if (emit[i] >= 0.9901f) {
      tools::Message(tools::MSG_WARNING, "Tolvane", __LINE__,
                     {" Replace surface ", tools::IntText(i), " emittance: ", tools::RealText(emit[i], 4), " with 0.99"});
      emit[i] = 0.99f;
    }
    if (emit[i] <= 0.0099f) {
      tools::Message(tools::MSG_WARNING, "Tolvane", __LINE__,
                     {" Replace surface ", tools::IntText(i), " emittance: ", tools::RealText(emit[i], 4), " with 0.01"});
      emit[i] = 0.01f;
    }
  }
}

}  // namespace tolvane
