// The three passes over the geometry file: counting, checking and splitting, rewriting.
#pragma once

#include <cstdio>
#include <string>

#include "tools/fixer/fixsurface.h"

namespace fendrel {

// The form a geometry file's format lines (F) select, as the viewer reads them: the last valid
// one before the end line (E) counts. An invalid value before any valid one makes the form
// UNKNOWN unless a valid one follows.
enum class GeometryForm { NONE, FORM_2D, FORM_3D, FORM_3A, UNKNOWN, VF_FILE };

struct Counts {
  int nV = 0, nS = 0, nO = 0;
  GeometryForm form = GeometryForm::NONE;
  std::string unknown_format;  // the value of the first invalid format line (form UNKNOWN)
  int unknown_format_line = 0;
  bool byte_order_mark = false;  // the file starts with one: no part of line 1, written back first
};

// First pass: counts V lines, M/N/S lines and O lines and finds the file's form, then rewinds
// the file. A first line like a VF file's header ("TITLE1 TITLE2 format enclosure emittances N")
// in a file without a valid format line makes it a VF file. Both reading passes skip a
// byte-order mark at the start of the file. `path` names the file in messages.
Counts CountRecords(FILE* data, const std::string& path);

// Only the 3-D vertex form can be split: any other form (or none) is FATAL, naming the form found.
void RefuseOtherForms(const Counts& counts, const std::string& path);

// Second pass: fills the vertex table, copies every line to "TMP" and hands each surface to
// FixSurface. A record that does not scan completely, or a vertex number outside 1..nV, is FATAL
// with the line number.
void CheckAndSplit(FILE* data, const std::string& path, int n, FixState& state);

// Third pass: writes "TMP" to `out` with the added surfaces (from "ADD") before the first O, E or
// `*` line, obstructions renumbered by `added` and base numbers above nS shifted by it. Returns
// false when no such line came and the added surfaces were written at the end.
bool Rewrite(FILE* tmp, FILE* add, FILE* out, int nS, int added);

}  // namespace fendrel
