// The surface fixer's driver: Fendrel data_file N.
#pragma once

namespace fendrel {

// Runs the whole tool and returns its exit status (0 done, 1 usage); FATAL messages exit with 2.
int RunFendrel(int argc, char** argv);

}  // namespace fendrel
