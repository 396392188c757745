// Reading a VF file (text or binary form) into the view-factor or the exchange-area layout.
#pragma once

#include <string>

#include "toolsupport/VFFile.h"

namespace tools {

// header_only: reads the header line into `header` (area, emit, G, F unused). A file that is not a
// regular file (it is read twice) and one too small for the surface count of its header are FATAL
// here, before the caller allocates for N surfaces.
// Otherwise reads the body by header.format and header.surface_count (N) into vectors 1..N:
//   vf_layout true:  area, emit, F[i][j] = F(i,j) for all i, j (G unused);
//   vf_layout false: area, emit, G[i][j] = F(i,j) * area(i) for j <= i only (F unused).
// Any failure (cannot open, short file, a field that is not a number, a value that is not finite, a
// binary file whose size is not 32 + 4*N*(N+2), format not 0 or 1) is FATAL with the file and the
// value's place.
void ReadVF(const std::string& path, VFHeader& header, float* area, float* emit, double** G, float** F,
            bool header_only, bool vf_layout);

}  // namespace tools
