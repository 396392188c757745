#include "viewer/platform/keyscript.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

std::vector<int> codes(const std::vector<ScriptStep>& steps) {
  std::vector<int> out;
  for (const ScriptStep& s : steps) out.push_back(s.code);
  return out;
}

// Every key code the console acts on, by its name in a script.
TEST(KeyScript, NamesGiveTheKeyboardCodes) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"Ctrl-C", 3},       {"Backspace", 8},    {"Tab", 9},          {"Ctrl-Enter", 10},
      {"Enter", 13},       {"Esc", 27},         {"Space", 32},       {"Alt-minus", 130},
      {"Alt--", 130},      {"Alt-=", 131},      {"F11", 133},        {"F12", 134},
      {"Shift-F11", 135},  {"Shift-F12", 136},  {"Ctrl-F11", 137},   {"Ctrl-F12", 138},
      {"Shift-Tab", 143},  {"Alt-U", 150},      {"Alt-V", 175},      {"Home", 199},
      {"Up", 200},         {"PgUp", 201},       {"Left", 203},       {"Right", 205},
      {"End", 207},        {"Down", 208},       {"PgDn", 209},       {"Ins", 210},
      {"Del", 211},        {"Ctrl-Left", 243},  {"Ctrl-Right", 244}, {"Ctrl-End", 245},
      {"F1", 187},         {"F10", 196},        {"Alt-A", 158},      {"Alt-1", 248},
      {"Alt-0", 129},      {"ctrl-end", 245},   {"ENTER", 13},       {"Ctrl-A", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, key_code_by_name(c.name)) << c.name;
  EXPECT_EQ(-1, key_code_by_name("Entr"));
}

TEST(KeyScript, StepsInOrder) {
  struct Case {
    const char* script;
    std::vector<int> codes;
  } cases[] = {
      {"", {}},
      {"  Enter\tTab\n", {13, 9}},
      {"a Z 0 - . , / @ #", {'a', 'Z', '0', '-', '.', ',', '/', '@', '#'}},
      {"\"-4.5\" Enter", {'-', '4', '.', '5', 13}},
      {"\"a b\\\"\\\\\"", {'a', ' ', 'b', '"', '\\'}},
      {"#143 #0 #255", {143, 0, 255}},
      {"Up // a comment Down\nDown", {200, 208}},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parse_key_script(c.script, steps, error)) << c.script << ": " << error;
    EXPECT_EQ(c.codes, codes(steps)) << c.script;
  }
}

TEST(KeyScript, ShotsAndKeysAfterProgress) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(parse_key_script("Enter shot:out/a.png @12:Esc @1:x SHOT:b.png", steps, error));
  ASSERT_EQ(5u, steps.size());
  EXPECT_EQ(ScriptStep::Kind::Shot, steps[1].kind);
  EXPECT_EQ("out/a.png", steps[1].path);
  EXPECT_EQ(ScriptStep::Kind::KeyAfterProgress, steps[2].kind);
  EXPECT_EQ(12, steps[2].progress);
  EXPECT_EQ(27, steps[2].code);
  EXPECT_EQ('x', steps[3].code);
  EXPECT_EQ("b.png", steps[4].path);
  ASSERT_TRUE(parse_key_script("WAIT:25 wait:1 x", steps, error)) << error;
  ASSERT_EQ(3u, steps.size());
  EXPECT_EQ(ScriptStep::Kind::Wait, steps[0].kind);
  EXPECT_EQ(25, steps[0].progress);
  EXPECT_EQ(1, steps[1].progress);
}

// Mouse steps become the press and release (or wheel) events they stand for.
TEST(KeyScript, MouseSteps) {
  using K = MouseEvent::Kind;
  using B = MouseButton;
  struct Ev {
    K kind;
    B button;
    int x, y;
    bool shift;
    int notches;
  };
  struct Case {
    const char* script;
    std::vector<Ev> events;
  } cases[] = {
      {"click:300,200", {{K::Press, B::Left, 300, 200, false, 0}, {K::Release, B::Left, 300, 200, false, 0}}},
      {"CLICK:0,479:right", {{K::Press, B::Right, 0, 479, false, 0}, {K::Release, B::Right, 0, 479, false, 0}}},
      {"drag:10,20:639,0:middle",
       {{K::Press, B::Middle, 10, 20, false, 0}, {K::Release, B::Middle, 639, 0, false, 0}}},
      {"drag:10,20:30,40:Shift-Left",
       {{K::Press, B::Left, 10, 20, true, 0}, {K::Release, B::Left, 30, 40, true, 0}}},
      {"drag:1,2:3,4", {{K::Press, B::Left, 1, 2, false, 0}, {K::Release, B::Left, 3, 4, false, 0}}},
      {"wheel:5,6:-3", {{K::Wheel, B::None, 5, 6, false, -3}}},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parse_key_script(std::string("Enter ") + c.script + " x", steps, error)) << error;
    ASSERT_EQ(3u, steps.size()) << c.script;
    EXPECT_EQ(ScriptStep::Kind::Mouse, steps[1].kind);
    ASSERT_EQ(c.events.size(), steps[1].mouse.size()) << c.script;
    for (std::size_t k = 0; k < c.events.size(); ++k) {
      const MouseEvent& got = steps[1].mouse[k];
      const Ev& want = c.events[k];
      EXPECT_TRUE(got.kind == want.kind && got.button == want.button && got.x == want.x &&
                  got.y == want.y && got.shift == want.shift && got.notches == want.notches)
          << c.script << " event " << k;
    }
  }
}

TEST(KeyScript, ErrorsNameTheStep) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"Enter Entr", "key script, step 2: unknown key 'Entr'"},
      {"#256", "key script, step 1: unknown key '#256'"},
      {"#1x", "key script, step 1: unknown key '#1x'"},
      {"\"abc", "key script, step 1: unterminated text '\"abc'"},
      // The reason stays one line of printable text, however the step goes on.
      {"\"ab\ncd\"", "key script, step 1: unterminated text '\"ab'"},
      {"\"ab\r\ncd\"", "key script, step 1: unterminated text '\"ab'"},
      {"\"a\tb\"", "key script, step 1: only printable characters in '\"a\\x09'"},
      {"#2\x01", "key script, step 1: unknown key '#2\\x01'"},
      {"\"0123456789012345678901234567890123456789012345678901234567890123456789",
       "key script, step 1: unterminated text '\"01234567890123456789012345678901234567890123456789012345678...'"},
      {"@0:Esc", "key script, step 1: expected @K:KEY with K >= 1 in '@0:Esc'"},
      {"@3Esc", "key script, step 1: expected @K:KEY with K >= 1 in '@3Esc'"},
      {"@3:", "key script, step 1: unknown key in '@3:'"},
      {"@3:Nope", "key script, step 1: unknown key in '@3:Nope'"},
      {"shot:", "key script, step 1: unknown key 'shot:'"},
      {"wait:0", "key script, step 1: expected wait:N with N from 1 to 360000 in 'wait:0'"},
      {"x wait:2s", "key script, step 2: expected wait:N with N from 1 to 360000 in 'wait:2s'"},
      {"wait:360001", "key script, step 1: expected wait:N with N from 1 to 360000 in 'wait:360001'"},
      {"click:640,0", "key script, step 1: expected click:X,Y[:BUTTON] (X 0-639, Y 0-479; BUTTON "
                      "left, middle, right or shift-left) in 'click:640,0'"},
      {"click:1,2:up", "key script, step 1: expected click:X,Y[:BUTTON] (X 0-639, Y 0-479; BUTTON "
                       "left, middle, right or shift-left) in 'click:1,2:up'"},
      {"x drag:1,2", "key script, step 2: expected drag:X1,Y1:X2,Y2[:BUTTON] (X 0-639, Y 0-479; "
                     "BUTTON left, middle, right or shift-left) in 'drag:1,2'"},
      {"drag:1,2:3,-4", "key script, step 1: expected drag:X1,Y1:X2,Y2[:BUTTON] (X 0-639, Y 0-479; "
                        "BUTTON left, middle, right or shift-left) in 'drag:1,2:3,-4'"},
      {"wheel:1,2:0", "key script, step 1: expected wheel:X,Y:N (X 0-639, Y 0-479, N -100..100 and "
                      "not 0) in 'wheel:1,2:0'"},
      {"wheel:1,2", "key script, step 1: expected wheel:X,Y:N (X 0-639, Y 0-479, N -100..100 and "
                    "not 0) in 'wheel:1,2'"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(parse_key_script(c.script, steps, error)) << c.script;
    EXPECT_EQ(c.error, error);
  }
}

}  // namespace
}  // namespace plat
