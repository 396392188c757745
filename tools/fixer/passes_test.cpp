#include "tools/fixer/passes.h"

#include <gtest/gtest.h>

#include "tools/fixer/memory_file.h"

namespace fendrel {
namespace {

using fendrel_test::InputText;
using fendrel_test::OutputText;

TEST(CountRecords, CountsByTheUpperCasedFirstCharacter) {
  InputText data("T t\nF 3\nv 1 0 0 0\nVertex 2 0 0 0\n V 3 0 0 0\nS 1\nm 2\nN 3\no 4\n! S\n\nE\n");
  Counts counts = CountRecords(data.Stream(), "data.dat");
  EXPECT_EQ(2, counts.nV);
  EXPECT_EQ(3, counts.nS);
  EXPECT_EQ(1, counts.nO);
  EXPECT_EQ(0L, std::ftell(data.Stream()));
}

// Work files of a file with 3 surfaces, 2 of them added (numbers 4 and 5) by a split of surface 1.
const std::string TMP =
    "T t\nV 1 0 0 0\n"
    "S    1    1    2    3    0    4    0  0.9  a\n"
    "s    2    1    2    3    0    3    0  0.9  b\n"
    "S    3    1    2    3    0    0    0  0.9  c\n";
const std::string ADD =
    "S    4    1    3    4    0    4    1  0.9  a-a\n"
    "S    5    1    3    4    0    3    1  0.9  b-a\n";

TEST(Rewrite, AddedSurfacesGoBeforeTheFirstObstructionOrEndLine) {
  struct Case {
    std::string tail;
    std::string expected_tail;
  } cases[] = {
      {"o 4 1 2 3 4\nO 5 1 2 3 0\nE\n", "O    6    1    2    3    4\nO    7    1    2    3    0\nE\n"},
      {"E\nO 4 1 2 3 4\n", "E\nO    6    1    2    3    4\n"},
      {"*\n", "*\n"},
  };
  for (const Case& c : cases) {
    InputText tmp(TMP + c.tail), add(ADD);
    OutputText out;
    EXPECT_TRUE(Rewrite(tmp.Stream(), add.Stream(), out.Stream(), 3, 2));
    EXPECT_EQ("T t\nV 1 0 0 0\n"
              "S    1    1    2    3    0    6    0  0.9  a\n"
              "S    2    1    2    3    0    3    0  0.9  b\n"
              "S    3    1    2    3    0    0    0  0.9  c\n"
              "S    4    1    3    4    0    6    1  0.9  a-a\n"
              "S    5    1    3    4    0    3    1  0.9  b-a\n" +
                  c.expected_tail,
              out.Text())
        << c.tail;
  }
}

TEST(Rewrite, WithoutAPlaceTheAddedSurfacesGoAtTheEnd) {
  InputText tmp(TMP), add(ADD);
  OutputText out;
  EXPECT_FALSE(Rewrite(tmp.Stream(), add.Stream(), out.Stream(), 3, 2));
  EXPECT_TRUE(out.Text().ends_with("  c\nS    4    1    3    4    0    6    1  0.9  a-a\n"
                                   "S    5    1    3    4    0    3    1  0.9  b-a\n"))
      << out.Text();
}

}  // namespace
}  // namespace fendrel
