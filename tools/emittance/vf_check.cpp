/*
 * Judges a matrix of view factors without changing it and reports what it finds. CheckViewFactors
 * sends one CheckFindings through the area, entry, row and reciprocity checks, which add their
 * counts and short lists; CheckReport turns the result into lines that end with the one from
 * Verdict, and PhysicallyPossible reduces it to yes or no. RunCheck puts these together for a
 * file: read, check, print, then exit status. Matrix and vectors are indexed from 1.
 */
#include "tools/emittance/vf_check.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "toolsupport/Files.h"
#include "toolsupport/Heap.h"
#include "toolsupport/Message.h"
#include "toolsupport/PairTiles.h"
#include "toolsupport/ReadVF.h"
#include "toolsupport/Texts.h"
#include "toolsupport/TopList.h"

namespace tolvane {
namespace {

// Rows this far off are listed, though they count as off only beyond CHECK_ROUNDING: a sum of
// 1.00005 is listed as 5e-5 but leaves rows_above alone.
constexpr double kListedRowError = 5e-7;
// Half a unit in the sixth decimal: the rounding of each factor in the text form.
constexpr double kSixDecimals = 5e-7;
// Half a unit in the sixth significant digit, relative: the rounding of each area ("%g").
constexpr double kSixDigits = 5e-6;

// Keeps `list` ordered by decreasing key, at most CHECK_LISTED long; an equal key goes below the
// items inserted before it (callers insert in file order).
template <class T, class Key>
void Rank(std::vector<T>& list, const T& item, Key key) {
  tools::InsertTop(list, item, CHECK_LISTED, [&key](const T& a, const T& b) { return key(a) > key(b); });
}

// Pairs are visited tile by tile: larger relative error first, equal ones in pair order.
bool PairBefore(const PairFinding& a, const PairFinding& b) {
  // Two different pairs never tie here, so the ten kept do not depend on the order in which the
  // tiles are visited.
  if (a.relative != b.relative) return a.relative > b.relative;
  return a.i != b.i ? a.i < b.i : a.j < b.j;
}

void CheckEntries(int n, const float* area, float* const* F, CheckFindings& c) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const double f = F[i][j];
      // An entry falls into one kind at most: 1.5 counts as above one and is not tested again as
      // an exchange area.
      if (f < -CHECK_ROUNDING) {
        ++c.negative;
        Rank(c.negative_list, EntryFinding{i, j, f, 0}, [](const EntryFinding& e) { return -e.value; });
      } else if (f > 1 + CHECK_ROUNDING) {
        ++c.above_one;
        Rank(c.above_one_list, EntryFinding{i, j, f, 0}, [](const EntryFinding& e) { return e.value; });
      } else if (i != j && area[i] > 0 && area[j] > 0) {
        // The diagonal is left out because A_i F(i,i) passes A_i only when F(i,i) passes 1, which
        // is tested above. Both areas are positive here, so the ranking can divide by the limit.
        // Areas 2 and 1 with F = 0.8 give 1.6 against 1, a ratio of 1.6.
        const double exchange = area[i] * f, smaller = std::min(area[i], area[j]);
        if (exchange > smaller * (1 + CHECK_ROUNDING)) {
          ++c.exchange_above;
          Rank(c.exchange_list, EntryFinding{i, j, exchange, smaller},
               [](const EntryFinding& e) { return e.value / e.limit; });
        }
      }
    }
  }
}

void CheckRows(int n, const float* emit, float* const* F, CheckFindings& c) {
  double squares = 0;
  for (int i = 1; i <= n; ++i) {
    double sum = 0;
    bool zero = true;
    for (int j = 1; j <= n; ++j) {
      sum += F[i][j];
      zero = zero && F[i][j] == 0;
    }
    if (zero) {
      ++c.zero_rows;
      if (c.zero_row_list.size() < static_cast<std::size_t>(CHECK_LISTED)) c.zero_row_list.push_back(i);
    }
    const double target = c.gray ? emit[i] : 1.0;
    const double error = sum - target;
    // An open model's rows may fall short of their target: the rest leaves through the opening.
    const double counted = c.enclosure ? std::fabs(error) : std::max(error, 0.0);
    squares += counted * counted;
    c.largest_row_error = std::max(c.largest_row_error, counted);
    if (error > CHECK_ROUNDING) ++c.rows_above;
    if (c.enclosure && error < -CHECK_ROUNDING) ++c.rows_below;
    if (counted >= kListedRowError)
      Rank(c.row_list, RowFinding{i, sum, target, error},
           [enclosure = c.enclosure](const RowFinding& r) { return enclosure ? std::fabs(r.error) : r.error; });
  }
  // Errors of 5e-5, 5e-5 and 0 give sqrt(2 * 25e-10 / 3) = 4.08e-5.
  c.rms_row_error = std::sqrt(squares / n);
}

// A pair counts beyond what the text form's rounding gives a reciprocal pair, its two factors to
// six decimals and its two areas to six digits, and is off when its relative error is also above
// CHECK_ROUNDING. Surfaces without a positive area are reported on their own.
void CheckReciprocity(int n, const float* area, float* const* F, CheckFindings& c) {
  tools::ForEachPairTiled(n, [&](int i, int j) {
    if (!(area[i] > 0 && area[j] > 0)) return;
    // Widened first, so that the product is not rounded to float before two nearly equal values
    // are subtracted.
    const double ij = static_cast<double>(area[i]) * F[i][j];
    const double ji = static_cast<double>(area[j]) * F[j][i];
    const double difference = std::fabs(ij - ji);
    // For areas of 1 and factors near 0.1 this allows 5e-7 * 2 + 5e-6 * 0.2 = 2e-6.
    const double rounding = kSixDecimals * (static_cast<double>(area[i]) + area[j]) + kSixDigits * (std::fabs(ij) + std::fabs(ji));
    if (difference <= rounding) return;
    // The difference is above a positive allowance, so at least one product is nonzero and the
    // divisor is too.
    const double relative = difference / std::max(std::fabs(ij), std::fabs(ji));
    // The list takes the pair either way, so it can hold pairs while pairs_off is 0: with areas of
    // 1, 0.1 against 0.100003 has a relative error of 3e-5.
    if (relative > CHECK_ROUNDING) ++c.pairs_off;
    tools::InsertTop(c.pair_list, PairFinding{i, j, ij, ji, relative}, CHECK_LISTED, PairBefore);
  });
}

// Declared apart from its definition because GCC takes the attribute only on a declaration; with
// it the compiler checks the arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

void AddReason(std::string& reasons, int count, const char* one, const char* many) {
  // Nothing is added for 0, so Verdict can take an empty string to mean no fault of that class.
  if (count == 0) return;
  if (!reasons.empty()) reasons += ", ";
  reasons += tools::CountText(count, one, many);
}

// Broken bounds come first and hide mere inconsistencies: a zero row in an enclosure with target 1
// is also a row below its target, yet only the zero row is named. The reasons for impossible are
// the conditions of PhysicallyPossible; change both together, or the text and the exit status will
// disagree.
std::string Verdict(const CheckFindings& c) {
  std::string impossible, inconsistent;
  AddReason(impossible, c.bad_areas, "area not above 0", "areas not above 0");
  AddReason(impossible, c.negative, "negative entry", "negative entries");
  AddReason(impossible, c.above_one, "entry above 1", "entries above 1");
  AddReason(impossible, c.exchange_above, "exchange area above the smaller area",
            "exchange areas above the smaller area");
  AddReason(impossible, c.rows_above, "row above its target", "rows above their target");
  if (c.enclosure) AddReason(impossible, c.zero_rows, "zero row in an enclosure", "zero rows in an enclosure");
  if (!impossible.empty()) return "Verdict: physically impossible: " + impossible;
  AddReason(inconsistent, c.rows_below, "row below its target", "rows below their target");
  AddReason(inconsistent, c.pairs_off, "pair not reciprocal", "pairs not reciprocal");
  if (!inconsistent.empty()) return "Verdict: physically possible, not consistent: " + inconsistent;
  return "Verdict: consistent";
}

void Emit(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // The line goes through "%s" because a path may contain a percent sign.
    std::fprintf(stderr, "%s\n", line.c_str());
    tools::LogPrintf("%s\n", line.c_str());
  }
}

}  // namespace

// Sets enclosure and gray before the checks run, since CheckRows takes its targets and its idea of
// an error from them.
CheckFindings CheckViewFactors(int n, const float* area, const float* emit, float* const* F, bool enclosure,
                               bool gray) {
  CheckFindings c;
  c.n = n;
  c.enclosure = enclosure;
  c.gray = gray;
  for (int i = 1; i <= n; ++i) {
    // Written as a skip of positive areas, so a NaN is reported too.
    if (area[i] > 0) continue;
    ++c.bad_areas;
    if (c.bad_area_list.size() < static_cast<std::size_t>(CHECK_LISTED)) c.bad_area_list.push_back({i, 0, area[i], 0});
  }
  CheckEntries(n, area, F, c);
  CheckRows(n, emit, F, c);
  CheckReciprocity(n, area, F, c);
  return c;
}

// rows_below and pairs_off are left out: they make the factors inconsistent, not impossible.
bool PhysicallyPossible(const CheckFindings& c) {
  return c.bad_areas == 0 && c.negative == 0 && c.above_one == 0 && c.exchange_above == 0 && c.rows_above == 0 &&
         (!c.enclosure || c.zero_rows == 0);
}

std::vector<std::string> CheckReport(const std::string& path, const tools::VFHeader& h, const CheckFindings& c) {
  std::vector<std::string> r;
  const char* target = c.gray ? (c.enclosure ? "their emittance" : "at most their emittance")
                              : (c.enclosure ? "1" : "at most 1");
  r.push_back("View factor check: " + path);
  r.push_back(Format(" surfaces: %d, enclosure designator: %d, emittance designator: %d", h.surface_count,
                     h.enclosure, h.emittances_included));
  r.push_back(Format(" rows must sum to %s; differences up to %.1e count as rounding", target, CHECK_ROUNDING));
  // Counts of 0 are printed too, while a list and its heading appear only when there is something
  // to list.
  r.push_back(Format("Areas not above 0: %d", c.bad_areas));
  if (!c.bad_area_list.empty()) r.push_back("Surfaces [row, area]:");
  for (const EntryFinding& e : c.bad_area_list) r.push_back(Format("%8d%14.6e", e.i, e.value));
  r.push_back(Format("Negative entries: %d", c.negative));
  if (!c.negative_list.empty()) r.push_back("Most negative [row, column, F]:");
  for (const EntryFinding& e : c.negative_list) r.push_back(Format("%8d%8d%14.6f", e.i, e.j, e.value));
  r.push_back(Format("Entries above 1: %d", c.above_one));
  if (!c.above_one_list.empty()) r.push_back("Largest [row, column, F]:");
  for (const EntryFinding& e : c.above_one_list) r.push_back(Format("%8d%8d%14.6f", e.i, e.j, e.value));
  r.push_back(Format("Exchange areas A_i F(i,j) above min(A_i, A_j): %d", c.exchange_above));
  if (!c.exchange_list.empty()) r.push_back("Largest [row, column, A_i F(i,j), min(A_i, A_j)]:");
  for (const EntryFinding& e : c.exchange_list) r.push_back(Format("%8d%8d%14.6e%14.6e", e.i, e.j, e.value, e.limit));
  if (c.enclosure)
    r.push_back(Format("Row sums off their target: %d above, %d below", c.rows_above, c.rows_below));
  else
    r.push_back(Format("Row sums above their target: %d", c.rows_above));
  r.push_back(Format("Max row error:  %.2e   RMS row error:  %.2e", c.largest_row_error, c.rms_row_error));
  if (!c.row_list.empty()) r.push_back("Worst rows [row, sum, target, error]:");
  for (const RowFinding& w : c.row_list)
    r.push_back(Format("%8d%14.6f%14.6f%12.2e", w.row, w.sum, w.target, w.error));
  r.push_back(Format("Pairs not reciprocal: %d", c.pairs_off));
  if (!c.pair_list.empty()) r.push_back("Worst pairs [i, j, A_i F(i,j), A_j F(j,i), relative error]:");
  for (const PairFinding& p : c.pair_list)
    r.push_back(Format("%8d%8d%14.6e%14.6e%12.2e", p.i, p.j, p.exchange_ij, p.exchange_ji, p.relative));
  r.push_back(Format("Zero rows: %d", c.zero_rows));
  if (!c.zero_row_list.empty()) r.push_back("Rows [row]:");
  for (int row : c.zero_row_list) r.push_back(Format("%8d", row));
  r.push_back(Verdict(c));
  return r;
}

int RunCheck(std::string path) {
  tools::PromptOpen("Enter name of VF input file", path, "r", tools::PromptForm::Check);
  tools::LogPrintf("Data:  %s\n\n", path.c_str());
  const float start = tools::ElapsedSeconds(0);
  tools::VFHeader h;
  // The first call brings the header alone, whose surface count sizes the arrays that the second
  // call fills.
  tools::ReadVF(path, h, nullptr, nullptr, nullptr, nullptr, true, true);
  const int n = h.surface_count;
  float** F = tools::AllocMatrix<float>(1, n, 1, n, "VF");
  float* area = tools::AllocVector<float>(1, n, "area");
  float* emit = tools::AllocVector<float>(1, n, "emit");
  tools::ReadVF(path, h, area, emit, nullptr, F, false, true);
  const CheckFindings findings = CheckViewFactors(n, area, emit, F, h.enclosure != 0, h.emittances_included != 0);
  Emit(CheckReport(path, h, findings));
  // The time goes to the log only, so it does not make the console text differ between runs.
  tools::LogPrintf("\n%7.2f seconds for all checks.\n\n", tools::ElapsedSeconds(start));
  tools::FreeVector(emit);
  tools::FreeVector(area);
  tools::FreeMatrix(F);
  // Factors that are possible but inconsistent still give 0.
  return PhysicallyPossible(findings) ? 0 : 2;
}

}  // namespace tolvane
