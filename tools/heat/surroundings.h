// Black surroundings of an open model: what each row of factors leaves open goes to them.
#pragma once

#include "tools/heat/heat_table.h"

namespace caldris {

// A row may exceed its bound by this much before it is reported (rounding of the file's factors).
constexpr double OPENING_ROUNDING = 1e-4;

// Surroundings at TK kelvin. Surface i's factor to them is bound_i - sum_j F(i,j): bound 1 for
// black view factors, the emittance for gray exchange factors (every emission is absorbed
// somewhere, so a gray row sums to its emittance less what escapes). A negative fraction is
// taken as 0, with a WARNING when the row exceeds its bound by more than OPENING_ROUNDING.
Surroundings MakeSurroundings(float TK, int n, float* const* F, const float* bound, bool gray);

// The heat flow the surroundings gain: the sum of ((T4_i - T4_env) fraction_i) sigma A_i.
double SurroundingsHeat(int n, const float* area, const float* T4, const Surroundings& surroundings);

}  // namespace caldris
