// The heat-transfer tool: net radiant flux and heat flow of every surface from a VF file and
// the surface temperatures.
#pragma once

namespace caldris {

// The whole run; returns the exit status (0, or 1 after the usage text); FATAL exits with 2.
int RunCaldris(int argc, char** argv);

}  // namespace caldris
