#include "tools/fixer/fixsurface.h"

#include <array>
#include <cmath>

#include "tools/fixer/module.h"
#include "toolsupport/Message.h"
#include "toolsupport/Texts.h"

namespace fendrel {
namespace {

// Number of a, b, c, d within 1..nV; each bad one among a, b, c is an ERROR. A bad d (0 for a
// triangle) is not counted as an error.
int CountValidVertices(const SurfaceRecord& s, const FixState& state) {
  int valid = 0;
  for (int k = 0; k < 4; ++k) {
    if (s.v[k] >= 1 && s.v[k] <= state.nV) {
      ++valid;
    } else if (k < 3) {
      tools::Message(tools::MSG_ERROR, MODULE, __LINE__, {"Incorrect vertex number, surface: ", s.name});
    }
  }
  return valid;
}

SurfaceRecord WithVertices(const SurfaceRecord& s, int a, int b, int c) {
  SurfaceRecord part = s;
  part.v[0] = a, part.v[1] = b, part.v[2] = c, part.v[3] = 0;
  return part;
}

// An added part: next surface number, combined with the surface it comes from, or with the
// surface that one is combined with, since combinations may not chain.
void WriteAddedPart(const SurfaceRecord& s, int a, int b, int c, std::string_view suffix,
                    FixState& state) {
  SurfaceRecord part = WithVertices(s, a, b, c);
  part.nr = ++state.next_surface;
  part.cmb = s.cmb != 0 ? s.cmb : s.nr;
  WriteSurface(state.add, part, suffix);
}

void ReportWarped(const SurfaceRecord& s, const Planarity& test) {
  tools::Message(tools::MSG_WARNING, MODULE, __LINE__, {"Vertices not in common plane: surface ", s.name});
  for (int k = 0; k < 4; ++k)
    if (std::fabs(test.error[k]) > PLANAR_LIMIT)
      tools::LogPrintf("  vertex %d: relative error %.2e\n", k, double(test.error[k]));
}

// Two triangles cut along the longer diagonal (a-c on a tie).
void SplitInTwo(const SurfaceRecord& s, const std::array<Vec3, 4>& corner, FixState& state) {
  auto [a, b, c, d] = s.v;
  if (CutAlongBD(corner)) {
    WriteSurface(state.tmp, WithVertices(s, a, b, d));
    WriteAddedPart(s, b, c, d, "-a", state);
  } else {
    WriteSurface(state.tmp, WithVertices(s, a, b, c));
    WriteAddedPart(s, a, c, d, "-a", state);
  }
}

// Four triangles around a new vertex m at the centroid, which goes just before the first part.
void SplitInFour(const SurfaceRecord& s, Vec3 centroid, FixState& state) {
  auto [a, b, c, d] = s.v;
  int m = ++state.next_vertex;
  WriteVertex(state.tmp, m, centroid);
  WriteSurface(state.tmp, WithVertices(s, m, b, c));
  WriteAddedPart(s, m, c, d, "-a", state);
  WriteAddedPart(s, m, d, a, "-b", state);
  WriteAddedPart(s, m, a, b, "-c", state);
}

}  // namespace

void StartFixing(FixState& state, int nV, int nS, int nO, FILE* tmp, FILE* add) {
  state.nV = nV, state.nS = nS, state.nO = nO;
  state.next_surface = nS;
  state.next_vertex = nV;
  state.xyz.assign(std::size_t(nV) + 1, Vec3{});
  state.tmp = tmp;
  state.add = add;
}

void ReportDroppedCorners(const FixState& state, bool rewritten, bool errors) {
  const char* effect = rewritten ? " (written as a triangle)"
                       : errors  ? " (file not rewritten)"
                                 : " (file not rewritten: no surface to split)";
  for (const auto& [number, name] : state.dropped_corners)
    tools::Message(tools::MSG_WARNING, MODULE, __LINE__,
                   {"Incorrect fourth vertex number ", tools::IntText(number), ", surface: ", name, effect});
}

void FixSurface(const SurfaceRecord& s, int n, FixState& state) {
  int valid = CountValidVertices(s, state);
  if (valid == 3) {
    // A fourth vertex number that names no vertex drops a corner: said, since 0 alone means a triangle.
    const int d = s.v[3];
    if (d != 0 && (d < 1 || d > state.nV)) state.dropped_corners.emplace_back(d, s.name);
    WriteSurface(state.tmp, WithVertices(s, s.v[0], s.v[1], s.v[2]));
    return;
  }
  if (valid < 3) tools::Fatal(MODULE, __LINE__, {"Incorrect number of vertices, surface: ", s.name});
  std::array<Vec3, 4> corner;
  for (int k = 0; k < 4; ++k) corner[k] = state.xyz[std::size_t(s.v[k])];
  Planarity test = TestPlanarity(corner, s.name);
  if (!IsWarped(test)) {
    WriteSurface(state.tmp, s);
    return;
  }
  ReportWarped(s, test);
  if (n == 2) {
    SplitInTwo(s, corner, state);
  } else {
    SplitInFour(s, test.centroid, state);
  }
}

}  // namespace fendrel
