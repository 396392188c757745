#include "viewer/scene/sequence.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// The constraints "first is drawn before later", in pairwise indices 1..m,
// at most one for each pair. They are held as a list of (first, later) while
// that takes less room than a table of two bits for every pair, then in that
// table: at most a quarter of a byte a pair however dense they are, eight
// bytes a constraint while they are sparse. Weights are not kept; breaking a
// cycle forms again the few it compares.
class ConstraintStore {
 public:
  explicit ConstraintStore(int m) : m_(m) {}

  void add(int first, int later) {
    if (!table_.empty()) {
      set(first, later);
      return;
    }
    list_.push_back({first, later});
    if (list_.size() * sizeof(Edge) > table_bytes()) to_table();
  }

  // After the last add: the list becomes lists of edges by the surface drawn
  // first (later_[start_[j]..start_[j+1])).
  void finish() {
    if (!table_.empty()) return;
    start_.assign(m_ + 2, 0);
    for (const Edge& e : list_) ++start_[e.first + 1];
    for (int j = 1; j <= m_; ++j) start_[j + 1] += start_[j];
    std::vector<std::int32_t> fill(start_.begin(), start_.end() - 1);
    later_.resize(list_.size());
    for (const Edge& e : list_) later_[fill[e.first]++] = e.later;
    std::vector<Edge>().swap(list_);
  }

  // visit(l) for every live constraint j before l.
  template <class Visit>
  void each_later(int j, Visit&& visit) const {
    if (table_.empty()) {
      for (std::int32_t e = start_[j]; e < start_[j + 1]; ++e)
        if (later_[e] > 0) visit(later_[e]);
      return;
    }
    for (int l = 1; l < j; ++l)
      if (code(j, l) == kHigherFirst) visit(l);
    for (int k = j + 1; k <= m_; ++k)
      if (code(k, j) == kLowerFirst) visit(k);
  }

  // The lowest f with a live constraint f before u and blocked[f] > 0; 0 when none.
  int first_blocked_before(int u, const std::int32_t* blocked) {
    if (table_.empty()) {
      build_incoming();
      for (std::int32_t i = in_start_[u]; i < in_start_[u + 1]; ++i) {
        const std::int32_t f = in_first_[i];
        if (blocked[f] > 0 && live(f, u)) return f;
      }
      return 0;
    }
    for (int f = 1; f <= m_; ++f)
      if (f != u && blocked[f] > 0 && live(f, u)) return f;
    return 0;
  }

  void drop(int first, int later) {
    if (!table_.empty()) {
      set_code(std::max(first, later), std::min(first, later), 0);
      return;
    }
    for (std::int32_t e = start_[first]; e < start_[first + 1]; ++e)
      if (later_[e] == later) later_[e] = -later;
  }

 private:
  struct Edge {
    std::int32_t first, later;
  };
  static constexpr unsigned kHigherFirst = 1, kLowerFirst = 2;

  std::size_t table_bytes() const {
    const auto m = static_cast<std::uint64_t>(m_);
    return static_cast<std::size_t>((m * (m - 1) / 2 + 3) / 4);
  }
  static std::uint64_t pair_index(int k, int l) {  // k > l
    return static_cast<std::uint64_t>(k - 1) * (k - 2) / 2 + (l - 1);
  }
  unsigned code(int k, int l) const {
    const std::uint64_t p = pair_index(k, l);
    return (table_[p >> 2] >> (2 * (p & 3))) & 3u;
  }
  void set_code(int k, int l, unsigned c) {
    const std::uint64_t p = pair_index(k, l);
    std::uint8_t& byte = table_[p >> 2];
    byte = static_cast<std::uint8_t>((byte & ~(3u << (2 * (p & 3)))) | (c << (2 * (p & 3))));
  }
  void set(int first, int later) {
    if (first > later)
      set_code(first, later, kHigherFirst);
    else
      set_code(later, first, kLowerFirst);
  }
  void to_table() {
    table_.assign(table_bytes(), 0);
    for (const Edge& e : list_) set(e.first, e.later);
    std::vector<Edge>().swap(list_);
  }

  bool live(int first, int later) const {
    if (table_.empty()) {
      for (std::int32_t e = start_[first]; e < start_[first + 1]; ++e)
        if (later_[e] == later) return true;
      return false;
    }
    return first > later ? code(first, later) == kHigherFirst : code(later, first) == kLowerFirst;
  }

  // The lists by the surface drawn later, by ascending first; built only when
  // a cycle has to be broken.
  void build_incoming() {
    if (!in_start_.empty()) return;
    in_start_.assign(m_ + 2, 0);
    for (std::int32_t l : later_) ++in_start_[std::abs(l) + 1];
    for (int j = 1; j <= m_; ++j) in_start_[j + 1] += in_start_[j];
    std::vector<std::int32_t> fill(in_start_.begin(), in_start_.end() - 1);
    in_first_.resize(later_.size());
    for (int j = 1; j <= m_; ++j)
      for (std::int32_t e = start_[j]; e < start_[j + 1]; ++e) in_first_[fill[std::abs(later_[e])]++] = j;
  }

  int m_;
  std::vector<Edge> list_;
  std::vector<std::uint8_t> table_;
  std::vector<std::int32_t> start_, later_;  // a dropped constraint has later negated
  std::vector<std::int32_t> in_start_, in_first_;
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
void pairwise_constraints(const PairStage& stage, int m, ConstraintStore& store,
                          std::vector<std::pair<int, int>>& crossing) {
  std::vector<std::uint64_t> same_plane, crossed;
  candidate_pairs(stage.srf, stage.lpos, m, [&](int k, int l) {
    const PairDecision d = stage.decide(k, l, false);
    const std::uint64_t key = std::uint64_t(k) << 32 | std::uint32_t(l);
    switch (d.order) {
      case C_FIRST: store.add(k, l); break;
      case A_FIRST: store.add(l, k); break;
      case SAME_PLANE: same_plane.push_back(key); break;
      case NO_ORDER: break;
    }
    if (d.crossing) crossed.push_back(key);
  });
  store.finish();
  report_same_planes(in_loop_order(same_plane, stage.lpos));
  crossing = in_loop_order(crossed, stage.lpos);
  if (log_file) {
    char report[MEMORY_REPORT_SIZE];
    std::fprintf(log_file, "After all allocations: %s", memory_report(report));
  }
}

// The weakest constraint of one cycle among the surfaces not yet placed,
// found the same way whatever the order of the constraints: from the lowest
// unplaced index, always step back along the live constraint from the lowest
// unplaced index, until a surface repeats; of the cycle so closed the
// constraint of least rank (then lowest first, then lowest later) goes. A
// surface is unplaced exactly while it is blocked.
std::pair<int, int> weakest_in_cycle(ConstraintStore& store, int m, const std::int32_t* blocked,
                                     const PairStage& stage) {
  std::vector<std::int32_t> step_of(m + 1, -1);
  std::vector<std::pair<int, int>> via;  // (first, later)
  int u = 1;
  while (blocked[u] == 0) ++u;  // every unplaced surface is blocked
  for (int step = 0; step_of[u] < 0; ++step) {
    step_of[u] = step;
    const int f = store.first_blocked_before(u, blocked);
    via.emplace_back(f, u);
    u = f;
  }
  auto key = [&](const std::pair<int, int>& c) {
    return std::tuple(static_cast<int>(stage.rank(c.first, c.second)), c.first, c.second);
  };
  std::pair<int, int> weakest = via[static_cast<std::size_t>(step_of[u])];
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
int level_sort(ConstraintStore& store, int m, const PairStage& stage, std::int32_t* blocked,
               std::int32_t* seq, int pos, std::vector<std::pair<int, int>>& broken) {
  const std::int32_t* lpos = stage.lpos;
  for (int j = 1; j <= m; ++j) store.each_later(j, [&](int l) { ++blocked[l]; });
  std::vector<std::int32_t> ready, coming;
  for (int j = 1; j <= m; ++j)
    if (blocked[j] == 0) ready.push_back(j);
  for (int left = m; left > 0;) {
    while (!ready.empty()) {
      coming.clear();
      for (std::int32_t j : ready) {
        seq[++pos] = lpos[j];
        --left;
        store.each_later(j, [&](int l) {
          if (--blocked[l] == 0) coming.push_back(l);
        });
      }
      std::sort(coming.begin(), coming.end());
      ready.swap(coming);
    }
    if (left == 0) break;
    const auto [first, later] = weakest_in_cycle(store, m, blocked, stage);
    store.drop(first, later);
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
    const PairStage stage(srf, xyzt, lpos, m);
    ConstraintStore store(m);
    pairwise_constraints(stage, m, store, broken);
    level_sort(store, m, stage, blocked, seq, place_fixed_groups(srf, seq), broken);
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
  // without it, from the view-space coordinates of the world origin, where
  // those place the scene finely enough. Far from the origin for its size
  // (map coordinates) they would not: the fitted picture, which a shift
  // does not change, then comes from the scene's frame too.
  transform_vertices(_nvrt, M, xyz, xyzt, scene_frame);
  order_surfaces(srf, xyzt, seq);
  if (world_view_is_exact(scene_frame)) transform_vertices(_nvrt, M, xyz, xyzt);
  fit_to_area(AREA_DRAW, _nvrt, xyzt, pt);
  gr_status_text("");
  record_sequence(seq, _ntot);
  return 1;
}

}  // namespace viewer
