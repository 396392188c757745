// The emittance tool: folds surface emittances into the view factors of a VF file.
#pragma once

namespace tolvane {

// The whole run: usage, log, file names, reading, normalisation, gray exchange, output.
// Returns the exit status (0, or 1 after the usage text); FATAL messages exit with 2.
int RunTolvane(int argc, char** argv);

}  // namespace tolvane
