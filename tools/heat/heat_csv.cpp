/*
 * Builds each record in one reused string and hands it to stdio, so numbers go through
 * std::to_chars and not through printf formats. Q and the balance are not passed in but computed
 * by HeatFlow and Balance, which the text table uses too. The heat of the surroundings must be set
 * before the call.
 */
#include "tools/heat/heat_csv.h"

#include <charconv>
#include <string>

namespace caldris {
namespace {

// Shortest round-trip text of a float or double; std::to_chars never consults the locale.
template <class T>
void Append(std::string& record, T value) {
  // The longest shortest-form double, such as -2.2250738585072014e-308, takes 24 characters, so 32
  // are enough.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  record.append(text, result.ptr);
}

template <class T>
void AppendField(std::string& record, T value) {
  record += ',';
  Append(record, value);
}

}  // namespace

bool WriteHeatCsv(FILE* out, int n, const float* area, const float* emit, const float* TK, const float* q,
                  const Surroundings* surroundings) {
  std::string record = "surface,area [m^2],emittance,T [K],q [W/m^2],Q [W]\r\n";
  std::fputs(record.c_str(), out);
  for (int i = 1; i <= n; ++i) {
    record.clear();
    Append(record, i);
    AppendField(record, area[i]);
    AppendField(record, emit[i]);
    AppendField(record, TK[i]);
    AppendField(record, q[i]);
    AppendField(record, HeatFlow(q, area, i));
    record += "\r\n";
    std::fputs(record.c_str(), out);
  }
  if (surroundings) {
    record = "surroundings,,1";
    AppendField(record, surroundings->TK);
    record += ',';
    AppendField(record, surroundings->heat);
    record += "\r\n";
    std::fputs(record.c_str(), out);
  }
  // These four commas and the one from AppendField put the balance in the sixth column, under Q.
  record = "balance,,,,";
  AppendField(record, Balance(n, area, q, surroundings));
  record += "\r\n";
  std::fputs(record.c_str(), out);
  // The stream's error flag stays set, so one test covers the earlier writes.
  return !std::ferror(out);
}

}  // namespace caldris
