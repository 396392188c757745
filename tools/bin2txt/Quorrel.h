// The converter's driver: command line, prompts, console texts and exit status.
#pragma once

namespace tools {

// Runs the converter; returns the exit status (0 done, 1 usage or a file that cannot be converted).
int QuorrelMain(int argc, char** argv);

}  // namespace tools
