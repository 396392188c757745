// Net radiant heat transfer of every surface and the table that shows it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace caldris {

// The Stefan-Boltzmann constant used throughout, W/(m^2 K^4).
constexpr double SIGMA = 5.6697e-8;

// Why a temperature file may not give a surface the temperature `t` (written as `token`), or an
// empty text: a temperature below 0 K, or one whose fourth power is beyond single precision.
std::string TemperatureProblem(float t, std::string_view token);

// T4[i] = (T_i T_i)(T_i T_i), formed in double and stored in single precision; i = 1..n.
void FourthPowers(int n, const float* TK, float* T4);

// q[i] = sum over j = 1..n of ((T4_j - T4_i) F(i,j)) sigma, in double, stored in single
// precision: the net flux that surface i gains, W/m^2.
void NetFluxes(int n, const float* T4, float* const* F, float* q);

// The table of surfaces (number, area, emittance, temperature, q, Q = q A) and the balance,
// the sum of the Q in double precision. Returns false on a write error.
bool WriteHeatTable(FILE* out, int n, const float* area, const float* emit, const float* TK, const float* q);

}  // namespace caldris
