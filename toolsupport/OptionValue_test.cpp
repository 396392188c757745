/*
 * Runs each argument list through TakeOption and then DropOptionsEnd, the order a caller uses, and
 * compares the result, the value and the arguments left over.
 */
#include "toolsupport/OptionValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tools {
namespace {

TEST(OptionValue, TakesBothFormsAndLeavesTheFileNamesInOrder) {
  // "--csvx" begins with the name but has 'x' where '=' is needed, so it stays, as does the
  // "--csv" after "--".
  struct Case {
    std::vector<std::string> args;
    OptionFound found;
    std::string value;
    std::vector<std::string> rest;
  } cases[] = {
      {{"a.vf", "--csv", "t.csv", "b.tk"}, OptionFound::Taken, "t.csv", {"a.vf", "b.tk"}},
      {{"--csv=t.csv", "a.vf"}, OptionFound::Taken, "t.csv", {"a.vf"}},
      {{"--csv=", "a.vf"}, OptionFound::Taken, "", {"a.vf"}},
      {{"--csv", "1", "--csv=2", "a.vf"}, OptionFound::Taken, "2", {"a.vf"}},
      {{"--csvx", "a.vf", "--", "--csv", "c"}, OptionFound::Absent, "", {"--csvx", "a.vf", "--csv", "c"}},
      {{"a.vf", "--csv"}, OptionFound::NoValue, "", {"a.vf", "--csv"}},
  };
  for (Case& c : cases) {
    std::string value;
    // Copied beforehand, because TakeOption may erase args[0] and the failure text should still
    // name the case.
    const std::string first = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(c.found, TakeOption(c.args, "--csv", value)) << first;
    EXPECT_EQ(c.value, value) << first;
    if (c.found != OptionFound::NoValue) DropOptionsEnd(c.args);
    EXPECT_EQ(c.rest, c.args) << first;
  }
}

}  // namespace
}  // namespace tools
