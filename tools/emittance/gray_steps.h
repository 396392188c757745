// The steps that the plain and the blocked gray exchange share: setting up the system and
// turning the stored solutions into gray exchange areas.
#pragma once

namespace tolvane {

class ScratchFile;

// G[i][i] -= A_i / (1 - e_i); b[i] = e_i A_i / (1 - e_i).
void SetUpSystem(int n, const float* emit, const float* area, double* const* G, double* b);

// Row i of G from the solution for source i (record i-1 of the file, its first i values):
// G[i][j] = b_j w_j for j < i, G[i][i] = b_i (w_i - e_i). `w` is a vector 1..n.
// Returns 0, or the errno of a failed read.
int GrayRow(int i, int n, const float* emit, const double* b, const ScratchFile& file, double* w, double* const* G);

// FATAL "Zero on the diagonal, row <row>".
[[noreturn]] void ZeroPivot(int row);

}  // namespace tolvane
