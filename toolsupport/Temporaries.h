// Names of the temporary files written beside an output before they are renamed over it, shared by
// the tools and the viewer. A run that is killed leaves its temporary behind; the name carries the
// program and its process id, so that a later run of the same program removes it once that
// process is gone, and never touches a temporary of a run still going or of another program.
#pragma once

#include <string>

namespace tools {

// The mkstemp pattern of a temporary beside `target` (a path whose links are already followed):
// "<folder>/.<name>.<program>-<pid>.XXXXXX", the name cut so that the entry fits in 255 bytes.
std::string TemporaryPattern(const std::string& target);

// Removes from `folder` the temporaries of this program whose process no longer exists (regular
// files of this user only). Returns how many were removed.
int RemoveStaleTemporaries(const std::string& folder);

// RemoveStaleTemporaries once a run for each folder: what the writers call before each output
// (the viewer rewrites its sequence file after every sequence).
void RemoveStaleTemporariesOnce(const std::string& folder);

// The program name used in temporary names (the name the program was started under).
std::string ProgramName();

}  // namespace tools
