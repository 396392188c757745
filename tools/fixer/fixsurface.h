// Checking and splitting one surface of the second pass.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/fixer/geometry.h"
#include "tools/fixer/records.h"

namespace fendrel {

// Run-wide state of the checking and splitting pass.
struct FixState {
  int nV = 0, nS = 0, nO = 0;   // counts of the first pass
  int next_surface = 0;         // last surface number used; starts at nS
  int next_vertex = 0;          // last vertex number used; starts at nV
  std::vector<Vec3> xyz;        // vertices 1..nV (entry 0 unused)
  FILE* tmp = nullptr;          // the rewritten stream
  FILE* add = nullptr;          // the added surfaces
  // Surfaces taken as triangles for a fourth vertex number that names no vertex: the number, the
  // surface's name. Reported once the passes know whether the file is rewritten.
  std::vector<std::pair<int, std::string>> dropped_corners;
};

// Prepares the state for a file of the given counts.
void StartFixing(FixState& state, int nV, int nS, int nO, FILE* tmp, FILE* add);

// Checks one M, N or S surface and writes it, or its parts, to the work files: a triangle or a
// planar quadrilateral unchanged to "TMP"; a warped one split into N = 2 or 4 triangles, the first
// keeping the surface's number in "TMP", the others numbered on from the last surface in "ADD".
// A fourth vertex number other than 0 that names no vertex drops that corner: the surface is
// written as the triangle of its first three vertices and noted in state.dropped_corners.
void FixSurface(const SurfaceRecord& record, int n, FixState& state);

// A WARNING for each dropped corner, saying whether the triangle reaches the file: it does only
// when the file is rewritten (a surface was split and there were no errors).
void ReportDroppedCorners(const FixState& state, bool rewritten, bool errors);

// Number of surfaces added so far.
inline int AddedSurfaces(const FixState& state) { return state.next_surface - state.nS; }

}  // namespace fendrel
