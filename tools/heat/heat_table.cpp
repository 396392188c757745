/*
 * Turns temperatures into fourth powers, these and the factor matrix into net fluxes, and the
 * fluxes into heat flows, a balance and a printed table. FourthPowers has to run before NetFluxes.
 * Surroundings need T4 and fraction for the fluxes, and heat for the balance. Arrays are used from
 * index 1; element 0 is not read.
 */
#include "tools/heat/heat_table.h"

#include <cfloat>

namespace caldris {

std::string TemperatureProblem(float t, std::string_view token) {
  if (t < 0) return "negative temperature " + std::string(token) + " K";
  const double d = t;
  // Compared in double, where the fourth power of a finite float cannot overflow. The limit is
  // near 4.29e9 K: 1e10 gives 1e40, above FLT_MAX of about 3.4e38.
  if ((d * d) * (d * d) > FLT_MAX)
    return "temperature " + std::string(token) + " K too high: its fourth power exceeds single precision";
  return {};
}

void FourthPowers(int n, const float* TK, float* T4) {
  for (int i = 1; i <= n; ++i) T4[i] = FourthPower(TK[i]);
}

void NetFluxes(int n, const float* T4, float* const* F, float* q, const Surroundings* surroundings) {
  for (int i = 1; i <= n; ++i) {
    const float* row = F[i];
    const double own = T4[i];
    double sum = 0;
    // Subtracting first makes the term j = i exactly zero. For 300 K facing 400 K with factor 1:
    // (2.56e10 - 8.1e9) * 5.6697e-8 = 992.2.
    for (int j = 1; j <= n; ++j) sum += ((T4[j] - own) * row[j]) * SIGMA;
    if (surroundings) sum += ((surroundings->T4 - own) * surroundings->fraction[i]) * SIGMA;
    q[i] = static_cast<float>(sum);
  }
}

double Balance(int n, const float* area, const float* q, const Surroundings* surroundings) {
  double balance = 0;
  for (int i = 1; i <= n; ++i) balance += HeatFlow(q, area, i);
  if (surroundings) balance += surroundings->heat;
  return balance;
}

bool WriteHeatTable(FILE* out, int n, const float* area, const float* emit, const float* TK, const float* q,
                    const Surroundings* surroundings) {
  std::fprintf(out, "\nSrf #     area    emit    T [K]    q [W/m^2]      Q [W]\n");
  for (int i = 1; i <= n; ++i)
    std::fprintf(out, " %4d %8.3f %7.3f  %7.2f  %11.3e  %12.4e\n", i, area[i], emit[i], TK[i], q[i],
                 HeatFlow(q, area, i));
  if (surroundings)
    std::fprintf(out, " surroundings    1.000  %7.2f               %12.4e\n", surroundings->TK, surroundings->heat);
  std::fprintf(out, "                                                 =========\n");
  std::fprintf(out, "                                     balance:  %11.3e\n", Balance(n, area, q, surroundings));
  return !std::ferror(out);
}

}  // namespace caldris
