#include "viewer/scene/sequence.h"

#include <algorithm>
#include <new>
#include <tuple>
#include <vector>

#include "viewer/console/grcons.h"
#include "viewer/console/vga.h"
#include "viewer/core/heap.h"
#include "viewer/core/misc.h"
#include "viewer/scene/sequence_file.h"
#include "viewer/scene/sequence_pairs.h"

namespace viewer {
namespace {

// "first must be drawn before later", in pairwise indices 1..m.
struct Constraint {
  std::int32_t first, later;
};

// The pairwise stage's polygons (one per surface of LPOS, in the polygon
// kernel) and what the pair rules read; alive until the sort is done, since
// breaking a cycle weighs the constraints on it.
struct PairStage {
  const SurfaceRecord3D* srf;
  const std::int32_t* lpos;
  PairContext ctx;
  std::vector<const Polygon*> polygons;

  PairDecision decide(int k, int l, bool weigh) const {
    return pair_order(ctx, srf[lpos[k]], polygons[k], srf[lpos[l]], polygons[l], weigh);
  }
  // The weight_rank of the constraint between a and b.
  std::uint8_t rank(int a, int b) const {
    return weight_rank(decide(std::max(a, b), std::min(a, b), true), scene_frame.size);
  }
};

// Pairs met in sweep order, put back into the order of the all-pairs loop
// (k ascending, then l) and named by surface number.
std::vector<std::pair<int, int>> in_loop_order(std::vector<std::uint64_t>& keys,
                                               const std::int32_t* lpos) {
  std::sort(keys.begin(), keys.end());
  std::vector<std::pair<int, int>> pairs;
  for (std::uint64_t key : keys)
    pairs.emplace_back(lpos[key >> 32], lpos[key & 0xffffffffu]);
  return pairs;
}

// The constraints of every pair whose screen boxes intersect. Pairs are met
// in sweep order; the order of the constraints does not matter, and the
// messages are put back into the order of the all-pairs loop. crossing gets
// the pairs that intersect.
std::vector<Constraint> pairwise_constraints(const PairStage& stage, int m,
                                             std::vector<std::pair<int, int>>& crossing) {
  std::vector<Constraint> constraints;
  std::vector<std::uint64_t> same_plane, crossed;
  candidate_pairs(stage.srf, stage.lpos, m, [&](int k, int l) {
    const PairDecision d = stage.decide(k, l, false);
    const std::uint64_t key = std::uint64_t(k) << 32 | std::uint32_t(l);
    switch (d.order) {
      case C_FIRST: constraints.push_back({k, l}); break;
      case A_FIRST: constraints.push_back({l, k}); break;
      case SAME_PLANE: same_plane.push_back(key); break;
      case NO_ORDER: break;
    }
    if (d.crossing) crossed.push_back(key);
  });
  report_same_planes(in_loop_order(same_plane, stage.lpos));
  crossing = in_loop_order(crossed, stage.lpos);
  if (log_file) {
    char report[MEMORY_REPORT_SIZE];
    std::fprintf(log_file, "After all allocations: %s", memory_report(report));
  }
  return constraints;
}

// The constraints grouped by the surface drawn first, in place (a bucket
// permutation): the edges of surface j are constraints[start[j] ..
// start[j + 1]). The edges into each surface, by ascending first, and the
// marks of dropped edges are made only when a cycle has to be broken.
struct ConstraintGraph {
  std::vector<Constraint>& edges;
  std::vector<std::int32_t> start;
  std::vector<std::int32_t> in_start, in_edge;
  std::vector<std::uint8_t> dropped;

  ConstraintGraph(std::vector<Constraint>& constraints, int m) : edges(constraints), start(m + 2, 0) {
    for (const Constraint& c : edges) ++start[c.first + 1];
    for (int j = 1; j <= m; ++j) start[j + 1] += start[j];
    std::vector<std::int32_t> next(start.begin(), start.end() - 1);
    for (int j = 1; j <= m; ++j)
      while (next[j] < start[j + 1]) {
        Constraint& c = edges[next[j]];
        if (c.first == j)
          ++next[j];
        else
          std::swap(c, edges[next[c.first]++]);
      }
  }

  bool live(int e) const { return dropped.empty() || !dropped[e]; }

  void build_incoming(int m) {
    if (!in_start.empty()) return;
    dropped.assign(edges.size(), 0);
    in_start.assign(m + 2, 0);
    in_edge.resize(edges.size());
    for (const Constraint& c : edges) ++in_start[c.later + 1];
    for (int j = 1; j <= m; ++j) in_start[j + 1] += in_start[j];
    std::vector<std::int32_t> fill(in_start.begin(), in_start.end() - 1);
    for (int j = 1; j <= m; ++j)
      for (int e = start[j]; e < start[j + 1]; ++e) in_edge[fill[edges[e].later]++] = e;
  }
};

// The weakest constraint of one cycle among the surfaces not yet placed,
// found the same way whatever the order of the constraints: from the lowest
// unplaced index, always step back along the live constraint from the lowest
// unplaced index, until a surface repeats; of the cycle so closed the
// constraint of least rank (then lowest first, then lowest later) goes. A
// surface is unplaced exactly while it is blocked.
int weakest_in_cycle(ConstraintGraph& g, int m, const std::int32_t* blocked, const PairStage& stage) {
  g.build_incoming(m);
  std::vector<std::int32_t> step_of(m + 1, -1), via;
  int u = 1;
  while (blocked[u] == 0) ++u;
  for (int step = 0; step_of[u] < 0; ++step) {
    step_of[u] = step;
    int chosen = -1;
    for (int i = g.in_start[u]; i < g.in_start[u + 1] && chosen < 0; ++i)
      if (g.live(g.in_edge[i]) && blocked[g.edges[g.in_edge[i]].first] > 0) chosen = g.in_edge[i];
    via.push_back(chosen);
    u = g.edges[chosen].first;
  }
  auto key = [&](int e) {
    const Constraint& c = g.edges[e];
    return std::tuple(static_cast<int>(stage.rank(c.first, c.later)), c.first, c.later);
  };
  int weakest = via[static_cast<std::size_t>(step_of[u])];
  auto least = key(weakest);
  for (std::size_t i = static_cast<std::size_t>(step_of[u]) + 1; i < via.size(); ++i)
    if (const auto k = key(via[i]); k < least) weakest = via[i], least = k;
  return weakest;
}

// Level-by-level topological sort: each pass places, in ascending index,
// every surface that had no unplaced predecessor when the pass began; a
// surface released during a pass waits for the next. blocked[j] counts the
// unplaced predecessors of j, so a pass costs its surfaces and their edges.
// When a pass places nothing, the surfaces left hold a cycle: its weakest
// constraint is dropped (noted in broken) and the passes go on.
int level_sort(std::vector<Constraint>& constraints, int m, const PairStage& stage,
               std::int32_t* blocked, std::int32_t* seq, int pos,
               std::vector<std::pair<int, int>>& broken) {
  const std::int32_t* lpos = stage.lpos;
  ConstraintGraph g(constraints, m);
  for (const Constraint& c : constraints) ++blocked[c.later];
  std::vector<std::int32_t> ready, coming;
  for (int j = 1; j <= m; ++j)
    if (blocked[j] == 0) ready.push_back(j);
  for (int left = m; left > 0;) {
    while (!ready.empty()) {
      coming.clear();
      for (std::int32_t j : ready) {
        seq[++pos] = lpos[j];
        --left;
        for (int e = g.start[j]; e < g.start[j + 1]; ++e)
          if (g.live(e) && --blocked[g.edges[e].later] == 0) coming.push_back(g.edges[e].later);
      }
      std::sort(coming.begin(), coming.end());
      ready.swap(coming);
    }
    if (left == 0) break;
    const int e = weakest_in_cycle(g, m, blocked, stage);
    const int first = g.edges[e].first, later = g.edges[e].later;
    g.dropped[e] = 1;
    broken.emplace_back(lpos[std::max(first, later)], lpos[std::min(first, later)]);
    if (--blocked[later] == 0) ready.push_back(later);
  }
  return pos;
}

void order_pairwise(SurfaceRecord3D* srf, const Vec3* xyzt, std::int32_t* seq, int m, double t0) {
  auto* lpos = vector_alloc<std::int32_t>(1, m, "LPOS");
  for (int i = 1, k = 0; i <= _ntot; ++i)
    if (ordered_pairwise(srf[i])) lpos[++k] = i;
  auto* blocked = vector_alloc<std::int32_t>(1, m, "TODO");
  std::vector<std::pair<int, int>> broken;
  // The polygon kernel lives for the pairwise stage and the sort.
  poly_kernel_create(scene_frame.tolerance);
  try {
    PairStage stage{srf, lpos, {srf, xyzt, scene_frame.tolerance}, {}};
    stage.polygons.resize(m + 1);
    for (int k = 1; k <= m; ++k) stage.polygons[k] = surface_polygon(srf[lpos[k]], xyzt);
    std::vector<Constraint> constraints = pairwise_constraints(stage, m, broken);
    level_sort(constraints, m, stage, blocked, seq, place_fixed_groups(srf, seq), broken);
  } catch (const std::bad_alloc&) {
    error_msg(MSG_FATAL, "v3chk", __LINE__, "Insufficient memory to allocate: ", "D", "");
  }
  poly_kernel_destroy();
  vector_free(blocked, 1, m, "TODO");
  vector_free(lpos, 1, m, "LPOS");
  report_broken_cycles(broken);
  // Every cycle is broken, so every slot is filled; this only guards the sort.
  if (std::find(seq + 1, seq + _ntot + 1, 0) != seq + _ntot + 1)
    error_msg(MSG_FATAL, "v3chk", __LINE__, "Surface sort failed", "");
  if (log_file)
    std::fprintf(log_file, "  %.2f seconds to compute surface display sequence\n",
                 elapsed_seconds(t0));
}

}  // namespace

void order_surfaces(SurfaceRecord3D* srf, const Vec3* xyzt, std::int32_t* seq) {
  const double t0 = elapsed_seconds(0);
  surface_view_fields(srf, xyzt);
  int m = 0;
  for (int i = 1; i <= _ntot; ++i) m += ordered_pairwise(srf[i]);
  if (m == 0)
    place_fixed_groups(srf, seq);
  else
    order_pairwise(srf, xyzt, seq, m, t0);
}

int compute_sequence(const ViewMatrix& M, const Vec3* xyz, Vec3* xyzt, ScreenPoint* pt,
                     SurfaceRecord3D* srf, std::int32_t* seq) {
  gr_status_text(" Computing surface display sequence.");
  // The order in the scene's own frame; the pixels (and XYZT) exactly as
  // without it, from the view-space coordinates of the world origin.
  transform_vertices(_nvrt, M, xyz, xyzt, scene_frame);
  order_surfaces(srf, xyzt, seq);
  transform_vertices(_nvrt, M, xyz, xyzt);
  fit_to_area(AREA_DRAW, _nvrt, xyzt, pt);
  gr_status_text("");
  record_sequence(seq, _ntot);
  return 1;
}

}  // namespace viewer
