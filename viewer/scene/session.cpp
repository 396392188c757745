#include "viewer/scene/session.h"

namespace viewer {

// Placeholder until the display loops land: the run ends after reading.
void run_scene() {}

}  // namespace viewer
