#include "viewer/scene/sequence_reference.h"

#include <vector>

#include "viewer/console/vga.h"
#include "viewer/core/heap.h"
#include "viewer/core/misc.h"
#include "viewer/scene/sequence_pairs.h"
#include "viewer/scene/v3chk.h"

namespace viewer::testing {
namespace {

// D[a][b] = 2: LPOS[b] before LPOS[a]; 0: held in D[b][a]; 1: none.
void all_pairs(const SurfaceRecord3D* srf, const Vec3* xyzt, const std::int32_t* lpos, int m,
               std::uint8_t** D) {
  std::vector<const Polygon*> polygons(m + 1);
  for (int k = 1; k <= m; ++k) polygons[k] = surface_polygon(srf[lpos[k]], xyzt);
  for (int k = 1; k <= m; ++k) {
    for (int l = 1; l <= k - 1; ++l) {
      D[k][k] = 1, D[l][k] = 1, D[k][l] = 1;
      switch (pair_order(srf[lpos[k]], polygons[k], srf[lpos[l]], polygons[l])) {
        case C_FIRST: D[l][k] = 2, D[k][l] = 0; break;
        case A_FIRST: D[k][l] = 2, D[l][k] = 0; break;
        case SAME_PLANE: report_same_plane(srf[lpos[k]], srf[lpos[l]]); break;
        case NO_ORDER: break;
      }
    }
    D[k][k] = 1;
  }
}

void level_passes(int m, const std::int32_t* lpos, std::uint8_t** D, std::int32_t* todo,
                  std::int32_t* seq, int pos) {
  for (int j = 1; j <= m; ++j) todo[j] = 2;
  for (bool placed = true; placed;) {
    placed = false;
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
      for (int c = 1; c <= m; ++c) D[c][j] = 1;
      placed = true;
    }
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
  poly_kernel_create();
  all_pairs(srf, xyzt, lpos, m, D);
  if (log_file) {
    char report[MEMORY_REPORT_SIZE];
    std::fprintf(log_file, "After all allocations: %s", memory_report(report));
  }
  poly_kernel_destroy();
  level_passes(m, lpos, D, todo, seq, place_fixed_groups(srf, seq));
  bool failed = false;
  for (int i = 1; i <= _ntot; ++i) failed |= seq[i] == 0;
  vector_free(todo, 1, m, "TODO");
  matrix_free(D, 1, m, 1, m, "D");
  vector_free(lpos, 1, m, "LPOS");
  if (failed) error_msg(MSG_FATAL, "v3chk", __LINE__, "Surface sort failed", "");
  if (log_file)
    std::fprintf(log_file, "  %.2f seconds to compute surface display sequence\n",
                 elapsed_seconds(t0));
}

}  // namespace viewer::testing
