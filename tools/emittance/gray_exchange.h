// Gray-body exchange by the net-radiation method on the exchange-area matrix G (lower triangle).
#pragma once

namespace tolvane {

// Replaces the black exchange areas A_i F(i,j) in G by gray exchange areas: M = G - diag(A/(1-e))
// is factorised as L·D·Lᵀ in place, M w = -b_k e_k is solved for every surface k (b = e A/(1-e)),
// and G[i][j] = b_j w_j, G[i][i] = b_i (w_i - e_i) from the solution for source i.
// A zero pivot is FATAL ("Zero on the diagonal, row i"), as is a temporary file that cannot be
// created, written or read. Only the lower triangle of G is read or written (row i over 1..i).
void GrayExchange(int n, const float* emit, const float* area, double* const* G);

// The same on a given number of threads (at least 1); the result does not depend on it.
void GrayExchangeThreads(int n, const float* emit, const float* area, double* const* G, int threads);

// The number of threads GrayExchange uses for n surfaces on this machine.
int ExchangeThreads(int n);

// The straightforward form: one right-hand side at a time, one element at a time. Same result,
// bit for bit; kept as the reference of the tests and the baseline of the benchmark.
void GrayExchangePlain(int n, const float* emit, const float* area, double* const* G);

}  // namespace tolvane
