// Pieces shared by the three readers of the geometry file (module getdat):
// the record loop's letter, the common start of a surface line, the combine
// check and the end-of-pass stop. Private to viewer/core.
#pragma once

#include "viewer/core/geometry.h"

namespace viewer::records {

// Rewinds input_file for the reading pass and resets the token reader; an
// input that cannot be rewound (a pipe) is fatal.
void rewind_input();

// Upper-cased first character of the record identifier in token_buf.
char record_letter();

// Grows the surface counter, reads the number on the line into number and
// checks the sequence; the counter's new value is returned. letter is 'S',
// 'M', 'N' or 'O'.
int surface_start(char letter, int& counter, int& number);
// A surface record beyond the pre-scan's counts is reported (true) and must
// not be stored.
bool surface_beyond_counts(int i, int number_on_line);
// Grows the vertex counter, reads the number on the line and checks its
// sequence; true when the line lies beyond the counted vertices (reported,
// and it must not be stored).
bool vertex_start(int& counter);

// cmb of surface i against the earlier surfaces.
template <class Record>
void combine_check(const Record* srf, int i, int cmb);
void combine_errors(int i, int cmb, bool target_combined);

// The stop at the end of a pass: fatal "Fix errors in input data" when any
// error was counted since the start of the run.
void stop_on_errors();

// Records the pre-scan counted but the pass did not reach (they stood after
// a "*" line) would stay unfilled: each kind missing is an error.
void check_all_read(int vertices_read, int surfaces_read);

// The warning for a record letter without meaning in the form.
void undefined_identifier();

// Reads the name token and keeps its first 11 characters.
void read_name(char (&name)[NAME_SIZE]);

template <class Record>
void combine_check(const Record* srf, int i, int cmb) {
  bool combined = cmb >= 1 && cmb < i && cmb <= _ntot && srf[cmb].cmb != 0;
  combine_errors(i, cmb, combined);
}

}  // namespace viewer::records
