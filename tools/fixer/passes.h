// The three passes over the geometry file: counting, checking and splitting, rewriting.
#pragma once

#include <cstdio>
#include <string>

#include "tools/fixer/fixsurface.h"

namespace fendrel {

struct Counts {
  int nV = 0, nS = 0, nO = 0;
};

// First pass: counts V lines, M/N/S lines and O lines, then rewinds the file. `path` names the
// file in messages.
Counts CountRecords(FILE* data, const std::string& path);

// Second pass: fills the vertex table, copies every line to "TMP" and hands each surface to
// FixSurface. A record that does not scan completely, or a vertex number outside 1..nV, is FATAL
// with the line number.
void CheckAndSplit(FILE* data, const std::string& path, int n, FixState& state);

// Third pass: writes "TMP" to `out` with the added surfaces (from "ADD") before the first O, E or
// `*` line, obstructions renumbered by `added` and base numbers above nS shifted by it. Returns
// false when no such line came and the added surfaces were written at the end.
bool Rewrite(FILE* tmp, FILE* add, FILE* out, int nS, int added);

}  // namespace fendrel
