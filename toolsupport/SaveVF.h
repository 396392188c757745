// Writing a VF file from the exchange-area layout.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// Writes a complete VF file in the form `format` (0 text, 1 binary) from area[1..n], emit[1..n]
// and the lower triangle of G; `row` is a float vector 1..n used for one row of view factors,
// F(i,j) = (1 / area(i)) * G[max(i,j)][min(i,j)]. The file is written beside the target and
// renamed over it only when complete. A format other than 0/1, titles that are not words of at
// most 15 and 7 characters, header fields longer than 30 characters, or a failed write is FATAL;
// an existing file is then left as it was.
// The header checks of SaveVF alone, with its FATAL messages: a program calls it before a long
// computation, so that a header it read but cannot write ends the run at once, not after it.
void CheckVFHeader(const std::string& path, std::string_view title1, std::string_view title2, int format,
                   int enclosure, int emittances_included, int n);

void SaveVF(const std::string& path, std::string_view title1, std::string_view title2, int format, int enclosure,
            int emittances_included, int n, const float* area, const float* emit, double* const* G, float* row);

}  // namespace tools
