// The heat-transfer table as comma-separated values, for spreadsheets and scripts.
#pragma once

#include <cstdio>

#include "tools/heat/heat_table.h"

namespace caldris {

// RFC 4180: a header record, one record per surface (number, area, emittance, T, q, Q), one for
// the surroundings when there are any, one for the balance; CRLF after every record. Numbers in
// the shortest form that reads back to the same value, with '.' whatever the locale. Returns
// false on a write error.
bool WriteHeatCsv(FILE* out, int n, const float* area, const float* emit, const float* TK, const float* q,
                  const Surroundings* surroundings = nullptr);

}  // namespace caldris
