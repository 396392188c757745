/*
 * Works out what share of each surface's exchange goes to the surroundings, and the heat they
 * gain. MakeSurroundings leaves heat at 0, because it depends on the surfaces' T4; it has to be
 * set from SurroundingsHeat before Balance or a table writer uses it.
 */
#include "tools/heat/surroundings.h"

#include <cstdio>
#include <string>

#include "toolsupport/Message.h"

namespace caldris {
namespace {

void WarnRowAboveBound(int i, double sum, float bound, bool gray) {
  char text[160];
  if (gray)
    std::snprintf(text, sizeof text,
                  " Surface %d: its exchange factors sum to %.6f, more than its emittance %.3f;"
                  " it gets no share of the surroundings",
                  i, sum, bound);
  else
    std::snprintf(text, sizeof text,
                  " Surface %d: its view factors sum to %.6f, more than 1; it gets no share of the surroundings", i,
                  sum);
  tools::Message(tools::MSG_WARNING, "Caldris", __LINE__, {text});
}

}  // namespace

Surroundings MakeSurroundings(float TK, int n, float* const* F, const float* bound, bool gray) {
  Surroundings s;
  s.TK = TK;
  s.T4 = FourthPower(TK);
  s.fraction.assign(n + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    double sum = 0;
    for (int j = 1; j <= n; ++j) sum += F[i][j];
    // With bound 1, a sum of 0.9 leaves 0.1 open; 1.00005 gives -0.00005, taken as 0 quietly; 1.1
    // gives -0.1, taken as 0 with a warning.
    const double open = bound[i] - sum;
    if (open < -OPENING_ROUNDING) WarnRowAboveBound(i, sum, bound[i], gray);
    s.fraction[i] = open > 0 ? open : 0;
  }
  return s;
}

double SurroundingsHeat(int n, const float* area, const float* T4, const Surroundings& surroundings) {
  double heat = 0;
  for (int i = 1; i <= n; ++i) heat += ((T4[i] - surroundings.T4) * surroundings.fraction[i]) * SIGMA * area[i];
  return heat;
}

}  // namespace caldris
