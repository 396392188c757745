// The VF file: header record and the number texts of its text form.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tools {

constexpr int VF_TEXT = 0;
constexpr int VF_BINARY = 1;
constexpr std::size_t VF_HEADER_FIELDS = 30;  // formatted fields, blank-padded
constexpr std::size_t VF_HEADER_BYTES = 32;   // on-disk record of the binary form

struct VFHeader {
  std::string title1;  // at most 15 characters
  std::string title2;  // at most 7 characters
  int format = 0;      // 0 text, 1 binary
  int enclosure = 0;
  int emittances_included = 0;
  int surface_count = 0;
};

// Scans a header line ("%s %s %d %d %d %d", words bounded to 15 and 7 characters). Returns false
// when the line does not hold six fields of that kind.
bool ParseVFHeader(std::string_view line, VFHeader& header);

// True when both titles are single words (not empty, no white space) of at most 15 and 7 characters,
// the only titles ParseVFHeader reads back.
bool VFTitlesValid(std::string_view title1, std::string_view title2);

// The 30 blank-padded characters of the header fields; false (out untouched) when they do not fit.
bool FormatVFHeader(const VFHeader& header, std::string& out);

// Appends a number as printf would with "%g", "%.6f" or "%.3f" (the value is a widened float).
void AppendG(std::string& out, double value);
void AppendFixed(std::string& out, double value, int decimals);
// The same as AppendFixed of the widened value, with exact integer arithmetic for the usual sizes.
void AppendFloatFixed(std::string& out, float value, int decimals);

// The name of value v (counted from 0 in file order: N areas, N rows of N view factors, N
// emittances) of the body of a VF file of n surfaces, as messages give it: "area 3", "view factor
// (2,5)", "emittance 1".
std::string VFValueName(int n, long long v);

// What every reader of VF files says of value v when it is NaN or infinite:
// "VF file in.vf: view factor (2,1) is not a finite single-precision number".
std::string NonFiniteVFValueText(std::string_view path, int n, long long v);

// The first of `count` values that is NaN or infinite, or `count` when every one is finite.
std::size_t FirstNonFinite(const float* values, std::size_t count);

// The three kinds of body line of the text form.
enum class VFLine { Areas, ViewFactors, Emittances };

// Appends one body line: the values (widened to double) with "%g", "%.6f" or "%.3f" by kind,
// separated by one blank, then "\n".
void AppendVFLine(std::string& out, const float* values, std::size_t count, VFLine kind);

// The size of a binary VF file of n surfaces (n >= 1), 32 + 4 n (n + 2) bytes, which exceeds 64 bits
// for the largest n: BinaryVFSizeIs compares it exactly, BinaryVFSizeText gives its decimal text.
bool BinaryVFSizeIs(int n, unsigned long long bytes);
std::string BinaryVFSizeText(int n);

// The fewest bytes a text VF file of n surfaces (n >= 1) can have: it holds at least the areas, the
// emittances and the view factors of the lower triangle, n (n + 1) / 2 + 2 n numbers, and every number
// but the last takes two bytes at least (a digit, then a separator or the sign or point that starts
// the next). Fits in 64 bits for every int n.
unsigned long long TextVFMinimumBytes(int n);

// Turns `count` values read as little-endian IEEE single precision into this machine's floats.
void FloatsFromLE(float* values, std::size_t count);
// Reads `count` little-endian IEEE single-precision values; returns the number read completely.
std::size_t ReadFloatsLE(FILE* stream, float* values, std::size_t count);
// Writes `count` values as little-endian IEEE single precision; false on a write error.
bool WriteFloatsLE(FILE* stream, const float* values, std::size_t count);

}  // namespace tools
