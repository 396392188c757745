// Output files of the viewer's batch options (pictures, the sequence file):
// a regular file is replaced only by a complete new one (temporary beside
// it, flushed, renamed over it); a name that is a symbolic link writes the
// file the link names; devices, pipes and /proc entries are written directly.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct OutputTarget {
  std::string file;  // the file to replace, links followed (the name itself when direct)
  bool direct;       // not a regular file: written in place
};
OutputTarget resolve_output(const std::string& path);

// Writes the output named path through write (which returns false on a
// failure of its own); false when anything failed, with an existing regular
// file left as it was.
// errno tells the reason of a failure.
bool write_output(const std::string& path, const std::function<bool(std::FILE*)>& write);

// True when writing a to b's place would replace b: both are the same
// regular file (same device and inode, through links and hard links), or,
// when one does not exist yet, the same path once made absolute (links
// followed). Devices and pipes are written in place and never count.
bool same_file(const std::string& a, const std::string& b);

// The files the batch options write: --picture, --sequence and the shot:
// steps of the key script, in that order.
std::vector<std::string> batch_outputs();

}  // namespace plat
