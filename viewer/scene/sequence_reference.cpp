/*
 * Orders surfaces for drawing by brute force and, separately, finds which surfaces have nothing
 * behind their plane. The ordering gives the fixed groups their slots, then fills the gap between
 * them: pair decisions become entries of the matrix D, and level passes use these up, breaking a
 * cycle whenever no surface is free. D and the pair polygons serve both steps, so they have to
 * live until the last pass.
 */
#include "viewer/scene/sequence_reference.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "viewer/console/vga.h"
#include "viewer/core/heap.h"
#include "viewer/core/misc.h"
#include "viewer/scene/sequence_pairs.h"
#include "viewer/scene/v3chk.h"

namespace viewer::testing {
namespace {

// D[a][b] = 2: LPOS[b] before LPOS[a]; 0: held in D[b][a]; 1: none. The
// weight of a constraint is found again (weighed) when a cycle needs it.
void all_pairs(const PairStage& pairs, int m, std::uint8_t** D,
               std::vector<std::pair<int, int>>& crossing) {
  const std::int32_t* lpos = pairs.lpos;
  std::vector<std::pair<int, int>> same_plane;
  for (int k = 1; k <= m; ++k) {
    for (int l = 1; l <= k - 1; ++l) {
      D[k][k] = 1, D[l][k] = 1, D[k][l] = 1;
      const PairDecision d = pairs.decide(k, l);
      switch (d.order) {
        // C is index k, so k = 3, l = 1 gives D[1][3] = 2 (1 waits for 3) and D[3][1] = 0.
        case C_FIRST: D[l][k] = 2, D[k][l] = 0; break;
        case A_FIRST: D[k][l] = 2, D[l][k] = 0; break;
        case SAME_PLANE: same_plane.emplace_back(lpos[k], lpos[l]); break;
        case NO_ORDER: break;
      }
      if (d.crossing) crossing.emplace_back(lpos[k], lpos[l]);
    }
    // For k = 1 the inner loop does not run, so D[1][1] is set only here.
    D[k][k] = 1;
  }
  report_same_planes(same_plane);
}

// The weakest constraint of one cycle of the unplaced surfaces (todo != 0),
// found as the ordering does: from the lowest unplaced index, step back along
// the constraint from the lowest index until a surface repeats.
std::pair<int, int> weakest_in_cycle(int m, std::uint8_t** D, const std::int32_t* todo,
                                     const PairStage& pairs) {
  std::vector<int> step_of(m + 1, -1), path;
  int u = 1;
  while (todo[u] == 0) ++u;
  // Both searches rely on a pass that placed nothing: each unplaced row then holds a 2, and
  // columns of placed surfaces hold none, so the walk stays among unplaced indices until one
  // repeats.
  while (step_of[u] < 0) {
    step_of[u] = static_cast<int>(path.size());
    path.push_back(u);
    int c = 1;
    while (D[u][c] != 2) ++c;
    u = c;
  }
  std::pair<int, int> weakest{0, 0};
  std::uint8_t least = 0;
  // The lead-in before the repeated index is not part of the cycle. Path 1, 4, 2, 5 returning to 4
  // starts at step 1 and compares (2,4), (5,2), (4,5).
  for (std::size_t i = static_cast<std::size_t>(step_of[u]); i < path.size(); ++i) {
    const int later = path[i], first = i + 1 < path.size() ? path[i + 1] : u;
    const std::uint8_t w = pairs.rank(first, later);
    // Equal ranks go to the smaller index pair, so the choice does not depend on where the walk
    // entered the cycle.
    if (weakest.first == 0 || w < least || (w == least && std::pair(first, later) < weakest))
      weakest = {first, later}, least = w;
  }
  return weakest;
}

void level_passes(int m, const std::int32_t* lpos, std::uint8_t** D, std::int32_t* todo,
                  std::int32_t* seq, int pos, const PairStage& pairs,
                  std::vector<std::pair<int, int>>& broken) {
  for (int j = 1; j <= m; ++j) todo[j] = 2;
  for (int left = m; left > 0;) {
    bool placed = false;
    // Readiness is settled for all rows before any is placed; a surface freed during this pass
    // waits for the next one.
    for (int j = 1; j <= m; ++j) {
      if (todo[j] == 0) continue;
      todo[j] = 1;
      for (int c = 1; c <= m; ++c)
        if (D[j][c] == 2) todo[j] = 2;
    }
    for (int j = 1; j <= m; ++j) {
      if (todo[j] != 1) continue;
      seq[++pos] = lpos[j];
      todo[j] = 0;
      --left;
      for (int c = 1; c <= m; ++c) D[c][j] = 1;
      placed = true;
    }
    if (placed || left == 0) continue;
    const auto [first, later] = weakest_in_cycle(m, D, todo, pairs);
    // Each break removes one 2 from D, so the passes cannot go on forever.
    D[later][first] = 1;
    broken.emplace_back(lpos[std::max(first, later)], lpos[std::min(first, later)]);
  }
}

}  // namespace

void reference_order_surfaces(SurfaceRecord3D* srf, const Vec3* xyzt, std::int32_t* seq) {
  const double t0 = elapsed_seconds(0);
  surface_view_fields(srf, xyzt);
  int m = 0;
  for (int i = 1; i <= _ntot; ++i) m += ordered_pairwise(srf[i]);
  if (m == 0) {
    place_fixed_groups(srf, seq);
    return;
  }
  auto* lpos = vector_alloc<std::int32_t>(1, m, "LPOS");
  for (int i = 1, k = 0; i <= _ntot; ++i)
    if (ordered_pairwise(srf[i])) lpos[++k] = i;
  auto** D = matrix_alloc<std::uint8_t>(1, m, 1, m, "D");
  auto* todo = vector_alloc<std::int32_t>(1, m, "TODO");
  // The kernel must exist before PairStage makes its polygons and outlast level_passes, which
  // weighs cycles with them.
  poly_kernel_create(scene_frame.tolerance);
  const PairStage pairs(srf, xyzt, lpos, m);
  std::vector<std::pair<int, int>> broken;
  all_pairs(pairs, m, D, broken);
  if (log_file) {
    char report[MEMORY_REPORT_SIZE];
    std::fprintf(log_file, "After all allocations: %s", memory_report(report));
  }
  // The front group's count comes in as pos, so the first level goes into the slot after it.
  level_passes(m, lpos, D, todo, seq, place_fixed_groups(srf, seq), pairs, broken);
  poly_kernel_destroy();
  bool failed = false;
  // Surface numbers start at 1, so a 0 left from the initial zeroing marks an unfilled slot.
  for (int i = 1; i <= _ntot; ++i) failed |= seq[i] == 0;
  vector_free(todo, 1, m, "TODO");
  matrix_free(D, 1, m, 1, m, "D");
  vector_free(lpos, 1, m, "LPOS");
  report_broken_cycles(broken);
  if (failed) error_msg(MSG_FATAL, "v3chk", __LINE__, "Surface sort failed", "");
  if (log_file)
    std::fprintf(log_file, "  %.2f seconds to compute surface display sequence\n",
                 elapsed_seconds(t0));
}

std::vector<int> reference_front_sides(const SurfaceRecord3D* srf, const Vec3* xyz) {
  auto distance = [](const Vec3& n, const Vec3& p0, const Vec3& p) {
    return static_cast<double>(n.x) * (static_cast<double>(p.x) - p0.x) +
           static_cast<double>(n.y) * (static_cast<double>(p.y) - p0.y) +
           static_cast<double>(n.z) * (static_cast<double>(p.z) - p0.z);
  };
  // stamp[j] == i marks vertex j for surface i, which saves clearing the array between surfaces.
  std::vector<int> active(_nvrt + 1, 0), stamp(_nvrt + 1, 0), flags(_ntot + 1, 0);
  for (int i = 1; i <= _ntot; ++i)
    for (int c = 0; c < srf[i].nv; ++c) active[srf[i].v[c]] = 1;
  for (int i = 1; i <= _ntot; ++i) {
    const SurfaceRecord3D& s = srf[i];
    const Vec3& p0 = xyz[s.v[0]];
    double own = 0;
    // A warped surface widens its own limit: tolerance 0.01 and deviation 0.02 let a vertex at
    // -0.025 pass, but not one at -0.04.
    for (int c = 1; c < s.nv; ++c) own = std::max(own, std::fabs(distance(s.dc, p0, xyz[s.v[c]])));
    const double limit = scene_frame.tolerance + own;
    bool front = true;
    for (int j = _nvrt; j >= 1 && front; --j) {
      if (!active[j]) continue;
      const double d = distance(s.dc, p0, xyz[j]);
      if (d < -limit) front = false;
      if (d <= limit) stamp[j] = i;
    }
    for (int t = 1; t <= _ntot && front; ++t) {
      const SurfaceRecord3D& o = srf[t];
      // Only a surface facing against s, with all its vertices in the plane of s, can still deny
      // it the front side.
      if (t == i || static_cast<double>(o.dc.x) * s.dc.x + static_cast<double>(o.dc.y) * s.dc.y +
                            static_cast<double>(o.dc.z) * s.dc.z >= 0)
        continue;
      bool in_plane = true;
      for (int c = 0; c < o.nv && in_plane; ++c) in_plane = stamp[o.v[c]] == i;
      if (in_plane) front = false;
    }
    flags[i] = front;
  }
  return flags;
}

}  // namespace viewer::testing
