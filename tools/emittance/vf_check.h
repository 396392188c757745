// The consistency check of a VF file's factors as they are, before anything repairs them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "toolsupport/VFFile.h"

namespace tolvane {

// A factor, exchange area or sum must be off by more than this to count (rounding of the file).
constexpr double CHECK_ROUNDING = 1e-4;
// At most this many of each kind of finding are listed.
constexpr int CHECK_LISTED = 10;

struct EntryFinding {
  int i = 0, j = 0;
  double value = 0;  // F(i,j), or A_i F(i,j) for an exchange area
  double limit = 0;  // min(A_i, A_j) for an exchange area
};

struct RowFinding {
  int row = 0;
  double sum = 0, target = 0, error = 0;  // error = sum - target
};

struct PairFinding {
  int i = 0, j = 0;  // i < j
  double exchange_ij = 0, exchange_ji = 0, relative = 0;
};

// What the check found; every list holds the worst first, at most CHECK_LISTED entries.
struct CheckFindings {
  int n = 0;
  bool enclosure = false, gray = false;
  int bad_areas = 0;                      // areas not above 0
  std::vector<EntryFinding> bad_area_list;  // i = row, value = area
  int negative = 0;                       // F < -CHECK_ROUNDING
  std::vector<EntryFinding> negative_list;
  int above_one = 0;                      // F > 1 + CHECK_ROUNDING
  std::vector<EntryFinding> above_one_list;
  int exchange_above = 0;                 // A_i F(i,j) > min(A_i, A_j) (1 + CHECK_ROUNDING), F within 0..1
  std::vector<EntryFinding> exchange_list;
  int rows_above = 0, rows_below = 0;     // beyond CHECK_ROUNDING; below counts only in an enclosure
  double largest_row_error = 0, rms_row_error = 0;
  std::vector<RowFinding> row_list;       // errors of at least 5e-7 (open models: excesses only)
  int pairs_off = 0;                      // relative error above CHECK_ROUNDING, beyond six-decimal rounding
  std::vector<PairFinding> pair_list;     // pairs beyond six-decimal rounding, largest relative error first
  int zero_rows = 0;
  std::vector<int> zero_row_list;
};

// Checks F(i,j) (rows and columns 1..n) against the bounds every geometry obeys. Row targets: 1,
// or the emittance for gray exchange factors; in an enclosure a row must meet its target, in an
// open model not exceed it.
CheckFindings CheckViewFactors(int n, const float* area, const float* emit, float* const* F, bool enclosure, bool gray);

// True when no bound is broken: no area at or below 0, negative entry, entry above 1, exchange
// area above the smaller area, row above its target or (in an enclosure) zero row.
bool PhysicallyPossible(const CheckFindings& findings);

// The report's lines, ending with the verdict.
std::vector<std::string> CheckReport(const std::string& path, const tools::VFHeader& header,
                                     const CheckFindings& findings);

// Tolvane --check: reads the VF file, writes the report to the console and the log, changes no
// file. Returns 0 when the factors are physically possible, 2 when not.
int RunCheck(std::string path);

}  // namespace tolvane
