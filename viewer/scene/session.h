// The viewer's run after its geometry has been read: the front-side
// classification (3-D), the cell layers, console start-up, the three base
// windows, the display loop of the geometry's form, and console shutdown.
#pragma once

namespace viewer {

void run_scene();

}  // namespace viewer
