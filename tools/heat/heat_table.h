// Net radiant heat transfer of every surface and the table that shows it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace caldris {

// The Stefan-Boltzmann constant used throughout, W/(m^2 K^4).
constexpr double SIGMA = 5.6697e-8;

// Why a temperature file may not give a surface the temperature `t` (written as `token`), or an
// empty text: a temperature below 0 K, or one whose fourth power is beyond single precision.
std::string TemperatureProblem(float t, std::string_view token);

// Black surroundings at one temperature that take what each row of factors leaves open.
struct Surroundings {
  float TK = 0;                  // kelvin
  float T4 = 0;                  // FourthPower(TK), rounded as the surfaces' are
  std::vector<double> fraction;  // 1..n: the factor from each surface to the surroundings, >= 0
  double heat = 0;               // the net heat flow the surroundings gain, W
};

// (T T)(T T), formed in double and stored in single precision.
inline float FourthPower(float TK) {
  const double t = TK;
  return static_cast<float>((t * t) * (t * t));
}

// T4[i] = FourthPower(T_i); i = 1..n.
void FourthPowers(int n, const float* TK, float* T4);

// q[i] = sum over j = 1..n of ((T4_j - T4_i) F(i,j)) sigma, in double, stored in single
// precision: the net flux that surface i gains, W/m^2. With surroundings the same sum also
// takes ((T4_env - T4_i) fraction_i) sigma before it is rounded.
void NetFluxes(int n, const float* T4, float* const* F, float* q, const Surroundings* surroundings = nullptr);

// The table of surfaces (number, area, emittance, temperature, q, Q = q A), the line of the
// surroundings when there are any, and the balance, the sum of all Q in double precision.
// Returns false on a write error.
bool WriteHeatTable(FILE* out, int n, const float* area, const float* emit, const float* TK, const float* q,
                    const Surroundings* surroundings = nullptr);

// Q_i = q_i A_i in double precision, as the table shows it.
inline double HeatFlow(const float* q, const float* area, int i) { return static_cast<double>(q[i]) * area[i]; }

// The sum of all Q_i and of the surroundings' heat flow.
double Balance(int n, const float* area, const float* q, const Surroundings* surroundings);

}  // namespace caldris
