#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "viewer/platform/platform.h"

namespace plat {
namespace {

TEST(Options, TakesOutItsOwnAndLeavesTheRest) {
  std::vector<std::string> args{"--headless", "model.dat", "--keys", "Enter Tab",
                                "--view=1,-2.5,3e1", "--sequence", "seq.txt",
                                "--picture", "end.png", "extra"};
  std::string error;
  ASSERT_TRUE(parse_options(args, error)) << error;
  EXPECT_EQ((std::vector<std::string>{"model.dat", "extra"}), args);
  const Options& o = options();
  EXPECT_EQ(Backend::Headless, o.backend);
  EXPECT_EQ("Enter Tab\n", o.key_script);
  ASSERT_TRUE(o.view_point.has_value());
  EXPECT_EQ((std::array<float, 3>{1.0f, -2.5f, 30.0f}), *o.view_point);
  EXPECT_EQ("seq.txt", o.sequence_file);
  EXPECT_EQ("end.png", o.final_picture);
}

TEST(Options, ExploreOptions) {
  std::vector<std::string> args{"--hide-back", "--zoom=2.5", "--centre", "1,-2,3.5", "--colour",
                                "kind", "m.vs"};
  std::string error;
  ASSERT_TRUE(parse_options(args, error)) << error;
  EXPECT_EQ(std::vector<std::string>{"m.vs"}, args);
  EXPECT_TRUE(options().hide_back);
  EXPECT_EQ(2.5, options().zoom);
  ASSERT_TRUE(options().centre.has_value());
  EXPECT_EQ((std::array<double, 3>{1, -2, 3.5}), *options().centre);
  EXPECT_EQ(2, options().colour_mode);
  args = {"m.vs"};
  ASSERT_TRUE(parse_options(args, error));
  EXPECT_FALSE(options().hide_back);
  EXPECT_EQ(1, options().zoom);
  EXPECT_FALSE(options().centre.has_value());
  EXPECT_EQ(0, options().colour_mode);

  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--hide-back=1"}, "--hide-back takes no value"},
      {{"--zoom", "0.5"}, "--zoom needs a magnification from 1 to 1000, not '0.5'"},
      {{"--zoom=1001"}, "--zoom needs a magnification from 1 to 1000, not '1001'"},
      {{"--zoom=2x"}, "--zoom needs a magnification from 1 to 1000, not '2x'"},
      {{"--zoom=nan"}, "--zoom needs a magnification from 1 to 1000, not 'nan'"},
      {{"--zoom=0x10"}, "--zoom needs a magnification from 1 to 1000, not '0x10'"},
      {{"--zoom=inf"}, "--zoom needs a magnification from 1 to 1000, not 'inf'"},
      {{"--zoom=2e"}, "--zoom needs a magnification from 1 to 1000, not '2e'"},
      {{"--zoom="}, "--zoom needs a magnification from 1 to 1000, not ''"},
      {{"--centre=1,2"}, "--centre needs three numbers X,Y,Z, not '1,2'"},
      {{"--centre=1,2,inf"}, "--centre needs three numbers X,Y,Z, not '1,2,inf'"},
      {{"--centre=0x10,0,0"}, "--centre needs three numbers X,Y,Z, not '0x10,0,0'"},
      {{"--centre=1e400,0,0"}, "--centre needs three numbers X,Y,Z, not '1e400,0,0'"},
      {{"--centre=1,,3"}, "--centre needs three numbers X,Y,Z, not '1,,3'"},
      {{"--centre=1, ,3"}, "--centre needs three numbers X,Y,Z, not '1, ,3'"},
      {{"--centre=1,2 3,3"}, "--centre needs three numbers X,Y,Z, not '1,2 3,3'"},
      {{"--colour=red"}, "--colour needs cosine, emittance, kind or flatness, not 'red'"},
      {{"--colour"}, "--colour needs a value"},
  };
  for (Case& c : cases) {
    EXPECT_FALSE(parse_options(c.args, error));
    EXPECT_EQ(c.error, error);
  }
}

// Every decimal spelling: sign, point on either side of the digits, exponent with its sign.
TEST(Options, NumbersInEveryDecimalSpelling) {
  std::vector<std::string> args{"--view=+1.,-.5e1,3E+0", "--zoom", "25e-1", "--centre=-0,1e-3,+7", "m.vs"};
  std::string error;
  ASSERT_TRUE(parse_options(args, error)) << error;
  EXPECT_EQ(std::vector<std::string>{"m.vs"}, args);
  EXPECT_EQ((std::array<float, 3>{1.0f, -5.0f, 3.0f}), *options().view_point);
  EXPECT_EQ(2.5, options().zoom);
  EXPECT_EQ((std::array<double, 3>{0, 1e-3, 7}), *options().centre);
}

// Blanks around the numbers, as typed in quotes after the commas.
TEST(Options, BlanksAroundTheNumbers) {
  std::vector<std::string> args{"--view", "1, -2, 3", "--zoom= 2", "--centre", " 0.5 ,1,\t2 ", "m.vs"};
  std::string error;
  ASSERT_TRUE(parse_options(args, error)) << error;
  EXPECT_EQ((std::array<float, 3>{1.0f, -2.0f, 3.0f}), *options().view_point);
  EXPECT_EQ(2, options().zoom);
  EXPECT_EQ((std::array<double, 3>{0.5, 1, 2}), *options().centre);
}

TEST(Options, DefaultsAndImpliedHeadless) {
  std::vector<std::string> args{"?"};
  std::string error;
  ASSERT_TRUE(parse_options(args, error));
  EXPECT_EQ(Backend::Window, options().backend);
  EXPECT_FALSE(options().view_point.has_value());
  EXPECT_EQ(std::vector<std::string>{"?"}, args);

  args = {"--keys", "Esc"};
  ASSERT_TRUE(parse_options(args, error));
  EXPECT_EQ(Backend::Headless, options().backend);
  EXPECT_TRUE(args.empty());

  args = {"--", "--headless", "x"};
  ASSERT_TRUE(parse_options(args, error));
  EXPECT_EQ(Backend::Window, options().backend);
  EXPECT_EQ((std::vector<std::string>{"--headless", "x"}), args);
}

TEST(Options, KeysFileAndKeysRunInOrder) {
  const std::string path = testing::TempDir() + "/plat_keys_" + std::to_string(getpid()) + ".txt";
  std::ofstream(path) << "// view point\n\"-4\" Tab\n";
  std::vector<std::string> args{"--keys", "Up", "--keys-file", path, "--keys=Esc"};
  std::string error;
  ASSERT_TRUE(parse_options(args, error)) << error;
  EXPECT_EQ("Up\n// view point\n\"-4\" Tab\n\nEsc\n", options().key_script);
  std::remove(path.c_str());
}

TEST(Options, Errors) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--view", "1,2"}, "--view needs three numbers X,Y,Z, not '1,2'"},
      {{"--view", "1,2,3,4"}, "--view needs three numbers X,Y,Z, not '1,2,3,4'"},
      {{"--view", "a,2,3"}, "--view needs three numbers X,Y,Z, not 'a,2,3'"},
      {{"--view", "nan,0,1"}, "--view needs three numbers X,Y,Z, not 'nan,0,1'"},
      {{"--view=1,2,"}, "--view needs three numbers X,Y,Z, not '1,2,'"},
      {{"--view=0x10,0,0"}, "--view needs three numbers X,Y,Z, not '0x10,0,0'"},
      {{"--view=1,-0X1p3,0"}, "--view needs three numbers X,Y,Z, not '1,-0X1p3,0'"},
      {{"--view=infinity,0,1"}, "--view needs three numbers X,Y,Z, not 'infinity,0,1'"},
      {{"--view", "1,2,3x"}, "--view needs three numbers X,Y,Z, not '1,2,3x'"},
      {{"--view=1e39,0,0"}, "--view needs three numbers X,Y,Z, not '1e39,0,0'"},
      {{"--view"}, "--view needs a value"},
      {{"--view=0,0,0"}, "--view point at the origin (0,0,0) not permitted: '0,0,0'"},
      {{"--view", "-0,0.0,0e3"}, "--view point at the origin (0,0,0) not permitted: '-0,0.0,0e3'"},
      {{"--view", "0.4,-0.5,0.2"}, "--view point at the origin (0,0,0) not permitted: '0.4,-0.5,0.2' rounds to it"},
      {{"--keys"}, "--keys needs a value"},
      {{"--picture", ""}, "--picture needs a file name"},
      {{"--sequence="}, "--sequence needs a file name"},
      {{"--headless=1"}, "--headless takes no value"},
      {{"--help=x"}, "--help takes no value"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--keys-file", "/nonexistent/k"}, "cannot open key file /nonexistent/k"},
      {{"--keys", "Enter Bogus"}, "key script, step 2: unknown key 'Bogus'"},
      // A quote left open at the end of the value (the scripts are joined line by line).
      {{"--keys", "Tab \"abc"}, "key script, step 2: unterminated text '\"abc'"},
  };
  for (Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parse_options(c.args, error)) << c.error;
    EXPECT_EQ(c.error, error);
  }
}

}  // namespace
}  // namespace plat
