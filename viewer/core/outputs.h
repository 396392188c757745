// The viewer never writes over a file it reads: the geometry file, the key
// files and the message file are inputs; GLARION.LOG, GLARION.WDW, the
// pictures and the sequence file are what it writes. Each check ends the
// run with a fatal message before anything is written.
#pragma once

#include <string>
#include <vector>

namespace viewer {

// Before the log is opened (which empties it): the geometry file named as
// an argument, the key files and the message file may not be the log or the
// scratch file.
// "Input file is the viewer's log: NAME", "... scratch file: NAME".
void refuse_inputs_that_are_own_files(const std::vector<std::string>& args);

// The files the run reads that may be named before the log opens: the
// geometry file named as an argument, the key files, the message files.
std::vector<std::string> files_read(const std::vector<std::string>& args);

// Once the geometry file is settled: it may not be the scratch file, and no
// picture or sequence file may be an input, the log or the scratch file.
// "Output file is the same file as input: NAME",
// "Output file is the viewer's log: NAME", "... scratch file: NAME".
void refuse_outputs_that_are_inputs();

}  // namespace viewer
