/*
 * Tests the VF file helpers against independent references: number texts against snprintf, the
 * search for non-finite values against std::isfinite, and headers, float bytes and value names
 * against written-out results. The random samples come from generators with fixed seeds, so a
 * failure can be repeated. Where a function promises to leave its output alone on refusal, the
 * output is filled beforehand and compared afterwards.
 */
#include "toolsupport/VFFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "toolsupport/TestFiles.h"

namespace tools {
namespace {

std::string Printf(const char* format, double value) {
  // Must hold "%.6f" of the largest float, 46 characters with the sign; a shorter buffer would cut
  // the reference text and report false mismatches.
  char text[400];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Floats of every kind: random bit patterns (all exponents, denormals, signs), values near the
// rounding edges of the fixed formats, infinities and NaN.
std::vector<float> SampleFloats() {
  std::vector<float> values = {0.0f, -0.0f, 1.0f, 0.5f, 0.0005f, 0.0015f, 0.9995f, 2.5e-7f, 5e-7f,
                               1e-45f, std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(), 123456.0f, 999999.5f, 1e6f, 0.0001f};
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::uint32_t> bits;
  // Uniform over bit patterns, not over values, so tiny and huge magnitudes come up as often as
  // ordinary ones.
  for (int k = 0; k < 200000; ++k) values.push_back(std::bit_cast<float>(bits(random)));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Values from 0 to 1, the range that the integer path of AppendFloatFixed handles without its
  // fallback.
  for (int k = 0; k < 200000; ++k) values.push_back(unit(random));
  for (int k = 0; k < 20000; ++k) {  // halfway cases of "%.3f" and "%.6f"
    // Most of these quotients have no exact float and land just beside the tie, which tests the
    // remainder closely. A few are exact: k = 62 gives 0.0625, a true tie that prints as "0.062".
    values.push_back(static_cast<float>((k + 0.5) / 1000.0));
    values.push_back(static_cast<float>((k + 0.5) / 1000000.0));
  }
  return values;
}

TEST(NumberText, MatchesPrintfByteForByte) {
  std::size_t mismatches = 0;
  for (float f : SampleFloats()) {
    double value = f;
    std::string g, six, three;
    AppendG(g, value);
    AppendFixed(six, value, 6);
    AppendFixed(three, value, 3);
    std::string six_float, three_float;
    AppendFloatFixed(six_float, f, 6);
    AppendFloatFixed(three_float, f, 3);
    bool same = g == Printf("%g", value) && six == Printf("%.6f", value) && three == Printf("%.3f", value) &&
                six_float == six && three_float == three;
    // Only the first five mismatches are printed in full, since a formatting error could hit many
    // thousands of samples; the count goes on for the final check.
    if (!same && ++mismatches <= 5) {
      ADD_FAILURE() << "value bits " << std::bit_cast<std::uint32_t>(f) << ": " << g << " | " << six << " | "
                    << three << " | " << six_float << " | " << three_float << " vs " << Printf("%g", value) << " | "
                    << Printf("%.6f", value) << " | " << Printf("%.3f", value);
    }
  }
  EXPECT_EQ(0u, mismatches);
}

TEST(VFHeaderText, ParsesSixFieldsWithBoundedWords) {
  struct Case {
    const char* line;
    bool ok;
    VFHeader header;
  };
  // The accepted lines show that mixed white space, a plus sign and a line end after the sixth
  // field do no harm, and that words of exactly 15 and 7 characters pass. The refused ones are one
  // character too long, lack a field, hold a letter for a number or exceed int.
  const Case cases[] = {
      {"ENCL RUN1 0 1 0 2             \n", true, {"ENCL", "RUN1", 0, 1, 0, 2}},
      {"ENCL RUN1 1 1 0 2             \r\n", true, {"ENCL", "RUN1", 1, 1, 0, 2}},
      {"  A\tB  +1 -1 7 4000", true, {"A", "B", 1, -1, 7, 4000}},
      {"FIFTEENCHARSXYZ SEVENCH 0 0 0 1", true, {"FIFTEENCHARSXYZ", "SEVENCH", 0, 0, 0, 1}},
      {"SIXTEENCHARSWXYZ T 0 0 0 1", false, {}},
      {"T EIGHTCHR 0 0 0 1", false, {}},
      {"ENCL RUN1 0 1 0", false, {}},
      {"ENCL RUN1 0 x 0 2", false, {}},
      {"ENCL RUN1 0 1 0 99999999999", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // Filled with values that no case expects, so a refused line that changed even one field would
    // show.
    VFHeader header{"untouched", "u", 9, 9, 9, 9};
    EXPECT_EQ(c.ok, ParseVFHeader(c.line, header)) << c.line;
    const VFHeader& want = c.ok ? c.header : VFHeader{"untouched", "u", 9, 9, 9, 9};
    EXPECT_EQ(want.title1, header.title1) << c.line;
    EXPECT_EQ(want.title2, header.title2);
    EXPECT_EQ(want.format, header.format);
    EXPECT_EQ(want.enclosure, header.enclosure);
    EXPECT_EQ(want.emittances_included, header.emittances_included);
    EXPECT_EQ(want.surface_count, header.surface_count);
  }
}

TEST(VFHeaderText, FormatsBlankPaddedTo30AndRefusesMore) {
  std::string record;
  ASSERT_TRUE(FormatVFHeader({"ENCL", "RUN1", 0, 1, 0, 2}, record));
  EXPECT_EQ("ENCL RUN1 0 1 0 2             ", record);
  // 15 + 1 + 6 + 1 + 7 characters make exactly 30, the longest header that fits, so no padding is
  // added. One more title character below is refused.
  ASSERT_TRUE(FormatVFHeader({"FIFTEENCHARSXYZ", "SEVENC", 1, 1, 0, 9}, record));
  EXPECT_EQ("FIFTEENCHARSXYZ SEVENC 1 1 0 9", record);
  EXPECT_FALSE(FormatVFHeader({"FIFTEENCHARSXYZ", "SEVENCH", 1, 1, 0, 9}, record)) << "31 characters";
  EXPECT_EQ("FIFTEENCHARSXYZ SEVENC 1 1 0 9", record) << "a refused header leaves the record as it was";
}

TEST(FloatsLE, RoundTripInLittleEndianBytes) {
  testing::TempDir dir;
  const float values[] = {1.0f, -2.5f, 0.2f};
  FILE* out = std::fopen(dir.File("f.bin").c_str(), "wb");
  ASSERT_TRUE(WriteFloatsLE(out, values, 3));
  std::fclose(out);
  // The length 12 is given because the bytes contain zeros, at which a plain C string would end.
  // 1.0f is 0x3f800000, stored lowest byte first as 00 00 80 3f.
  EXPECT_EQ(std::string("\x00\x00\x80\x3f\x00\x00\x20\xc0\xcd\xcc\x4c\x3e", 12), testing::ReadBytes(dir.File("f.bin")));
  float back[4] = {};
  FILE* in = std::fopen(dir.File("f.bin").c_str(), "rb");
  // Asks for one value more than the file holds: the result must be the 3 that were read, not the
  // 4 requested.
  EXPECT_EQ(3u, ReadFloatsLE(in, back, 4));
  std::fclose(in);
  EXPECT_EQ(0, std::memcmp(values, back, sizeof values));
}

// The first NaN or infinity of a block, against std::isfinite, for floats of every kind placed at
// every position of blocks of several lengths (whole chunks of 256 values and the tail).
TEST(FirstNonFinite, FindsTheFirstNaNOrInfinityAnywhere) {
  // Includes the patterns next to the limit: 0x7f800001 is the lowest NaN above infinity, and
  // 0xff7fffff is the largest finite magnitude with the sign set, which must not count as a hit.
  std::vector<float> samples = {0.0f, -0.0f, 1e-45f, -std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::signaling_NaN(), std::bit_cast<float>(0x7f800001u),
                                std::bit_cast<float>(0xff7fffffu)};
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int k = 0; k < 200; ++k) samples.push_back(std::bit_cast<float>(bits(random)));
  // Lengths below one chunk, exactly one chunk, one chunk with a tail of 44, and two chunks with a
  // single value left over.
  for (std::size_t length : {1u, 3u, 8u, 17u, 256u, 300u, 513u}) {
    for (float sample : samples) {
      for (std::size_t at = 0; at < length; ++at) {
        // The filler is the largest finite float, one bit pattern below infinity, so a limit set
        // one too low would report it.
        std::vector<float> block(length, std::numeric_limits<float>::max());
        block[at] = sample;
        // A second hit at the end shows that the first one is returned. When the sample is finite,
        // this NaN is the expected answer.
        if (at + 1 < length) block.back() = std::numeric_limits<float>::quiet_NaN();
        std::size_t want = length;
        for (std::size_t k = 0; k < length && want == length; ++k)
          if (!std::isfinite(block[k])) want = k;
        EXPECT_EQ(want, FirstNonFinite(block.data(), length)) << sample << " at " << at << " of " << length;
      }
    }
  }
  // With a count of 0 neither loop runs, so the null pointer is not read.
  EXPECT_EQ(0u, FirstNonFinite(nullptr, 0));
}

// The places of a body of n surfaces as every reader of VF files names them.
TEST(VFValueName, NamesAreasViewFactorsAndEmittances) {
  // The last case has n * n = 2147488281, just above the largest int, so the position needs the
  // long long arithmetic. The others stand at the edges between areas, rows and emittances.
  struct Case {
    int n;
    long long v;
    const char* name;
  } cases[] = {
      {1, 0, "area 1"},          {1, 1, "view factor (1,1)"},   {1, 2, "emittance 1"},
      {3, 2, "area 3"},          {3, 3, "view factor (1,1)"},   {3, 5, "view factor (1,3)"},
      {3, 6, "view factor (2,1)"}, {3, 11, "view factor (3,3)"}, {3, 14, "emittance 3"},
      {46341, 46341LL * 46341 + 46340, "view factor (46341,46341)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, VFValueName(c.n, c.v)) << c.n << " " << c.v;
  // With n = 2, value 7 is the last of the 2 + 4 + 2 body values: block 3, column 2, hence
  // emittance 2.
  EXPECT_EQ("VF file in.vf: emittance 2 is not a finite single-precision number", NonFiniteVFValueText("in.vf", 2, 7));
}

}  // namespace
}  // namespace tools
