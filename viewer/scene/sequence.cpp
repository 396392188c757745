#include "viewer/scene/sequence.h"

#include <algorithm>
#include <new>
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

// Pairs whose planes meet at the overlap's centroid, reported once all
// pairs are done, in the order in which the all-pairs loop meets them.
void report_same_planes(std::vector<std::uint64_t>& keys, const SurfaceRecord3D* srf,
                        const std::int32_t* lpos) {
  std::sort(keys.begin(), keys.end());
  for (std::uint64_t key : keys)
    report_same_plane(srf[lpos[key >> 32]], srf[lpos[key & 0xffffffffu]]);
}

// The constraints of every pair whose screen boxes intersect. Pairs are met
// in sweep order; the order of the constraints does not matter, and the
// messages are put back into the order of the all-pairs loop. The polygon
// kernel lives only for this stage.
std::vector<Constraint> pairwise_constraints(const SurfaceRecord3D* srf, const Vec3* xyzt,
                                             const std::int32_t* lpos, int m) {
  poly_kernel_create();
  std::vector<const Polygon*> polygons(m + 1);
  for (int k = 1; k <= m; ++k) polygons[k] = surface_polygon(srf[lpos[k]], xyzt);
  std::vector<Constraint> constraints;
  std::vector<std::uint64_t> same_plane;
  candidate_pairs(srf, lpos, m, [&](int k, int l) {
    switch (pair_order(srf[lpos[k]], polygons[k], srf[lpos[l]], polygons[l])) {
      case C_FIRST: constraints.push_back({k, l}); break;
      case A_FIRST: constraints.push_back({l, k}); break;
      case SAME_PLANE: same_plane.push_back(std::uint64_t(k) << 32 | std::uint32_t(l)); break;
      case NO_ORDER: break;
    }
  });
  report_same_planes(same_plane, srf, lpos);
  if (log_file) {
    char report[MEMORY_REPORT_SIZE];
    std::fprintf(log_file, "After all allocations: %s", memory_report(report));
  }
  poly_kernel_destroy();
  return constraints;
}

// Level-by-level topological sort: each pass places, in ascending index,
// every surface that had no unplaced predecessor when the pass began; a
// surface released during a pass waits for the next. blocked[j] counts the
// unplaced predecessors of j, so a pass costs its surfaces and their edges.
int level_sort(const std::vector<Constraint>& constraints, int m, const std::int32_t* lpos,
               std::int32_t* blocked, std::int32_t* seq, int pos) {
  std::vector<std::int32_t> start(m + 2, 0), later(constraints.size());
  for (const Constraint& c : constraints) ++start[c.first + 1], ++blocked[c.later];
  for (int j = 1; j <= m; ++j) start[j + 1] += start[j];
  std::vector<std::int32_t> fill(start.begin(), start.end() - 1);
  for (const Constraint& c : constraints) later[fill[c.first]++] = c.later;

  std::vector<std::int32_t> ready, coming;
  for (int j = 1; j <= m; ++j)
    if (blocked[j] == 0) ready.push_back(j);
  while (!ready.empty()) {
    coming.clear();
    for (std::int32_t j : ready) {
      seq[++pos] = lpos[j];
      for (int e = start[j]; e < start[j + 1]; ++e)
        if (--blocked[later[e]] == 0) coming.push_back(later[e]);
    }
    std::sort(coming.begin(), coming.end());
    ready.swap(coming);
  }
  return pos;
}

void order_pairwise(SurfaceRecord3D* srf, const Vec3* xyzt, std::int32_t* seq, int m, double t0) {
  auto* lpos = vector_alloc<std::int32_t>(1, m, "LPOS");
  for (int i = 1, k = 0; i <= _ntot; ++i)
    if (ordered_pairwise(srf[i])) lpos[++k] = i;
  auto* blocked = vector_alloc<std::int32_t>(1, m, "TODO");
  try {
    const std::vector<Constraint> constraints = pairwise_constraints(srf, xyzt, lpos, m);
    level_sort(constraints, m, lpos, blocked, seq, place_fixed_groups(srf, seq));
  } catch (const std::bad_alloc&) {
    error_msg(MSG_FATAL, "v3chk", __LINE__, "Insufficient memory to allocate: ", "D", "");
  }
  vector_free(blocked, 1, m, "TODO");
  vector_free(lpos, 1, m, "LPOS");
  // A cycle of constraints leaves slots unfilled.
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
  transform_vertices(_nvrt, M, xyz, xyzt);
  fit_to_area(AREA_DRAW, _nvrt, xyzt, pt);
  order_surfaces(srf, xyzt, seq);
  gr_status_text("");
  record_sequence(seq, _ntot);
  return 1;
}

}  // namespace viewer
