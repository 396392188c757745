#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "viewer/platform/platform.h"
#include "viewer/platform/png_testing.h"

namespace plat {
namespace {

// Opens the headless backend with a key script (and more options).
void open_headless(const std::string& script, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--headless", "--keys", script};
  args.insert(args.end(), more.begin(), more.end());
  std::string error;
  ASSERT_TRUE(parse_options(args, error)) << error;
  ASSERT_TRUE(open("test"));
}

using png_test::Picture;
using png_test::read_png;

class Headless : public testing::Test {
 protected:
  void SetUp() override {
    // One folder a test: ctest runs the cases of this file in parallel.
    dir_ = std::filesystem::path(testing::TempDir()) /
           (std::string("plat_") + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
            std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    close();
    std::filesystem::remove_all(dir_);
  }
  std::string file(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(Headless, KeysArriveAtWaitsThenCtrlC) {
  open_headless("Enter \"ab\" Shift-Tab");
  EXPECT_FALSE(key_ready());  // scripted keys come only when the program waits
  EXPECT_EQ(13, read_key());
  EXPECT_TRUE(wait_key(ticks() + 20));
  EXPECT_TRUE(key_ready());
  EXPECT_EQ('a', read_key());
  EXPECT_EQ('b', read_key());
  EXPECT_EQ(143, read_key());
  EXPECT_EQ(3, read_key());
  EXPECT_EQ(3, read_key());  // and stays at Ctrl-C
}

// A mouse step is handed out at a key wait like a key: its events wait in
// the mouse queue, the key wait returns without a key, and the next wait
// goes on with the script.
TEST_F(Headless, MouseStepsArriveAtKeyWaitsInScriptOrder) {
  open_headless("a click:120,30 wheel:200,100:2 b");
  EXPECT_FALSE(mouse_ready());
  EXPECT_EQ('a', read_key());
  EXPECT_FALSE(wait_key(ticks() + 20));
  ASSERT_TRUE(mouse_ready());
  MouseEvent e;
  ASSERT_TRUE(read_mouse(e));
  EXPECT_TRUE(e.kind == MouseEvent::Kind::Press && e.button == MouseButton::Left && e.x == 120 && e.y == 30);
  ASSERT_TRUE(read_mouse(e));
  EXPECT_TRUE(e.kind == MouseEvent::Kind::Release && e.x == 120 && e.y == 30);
  EXPECT_FALSE(read_mouse(e));
  EXPECT_FALSE(wait_key(ticks() + 20));
  ASSERT_TRUE(read_mouse(e));
  EXPECT_TRUE(e.kind == MouseEvent::Kind::Wheel && e.notches == 2 && e.x == 200 && e.y == 100);
  EXPECT_EQ(0u, ticks()) << "mouse steps take no virtual time";
  EXPECT_EQ('b', read_key());
  EXPECT_EQ(3, read_key());
}

TEST_F(Headless, ShotsAndFinalPictureShowTheScreenAtTheWait) {
  open_headless("x shot:" + file("one.png") + " y", {"--picture", file("end.png")});
  set_palette(9, 52, 48, 63);  // levels whose 8-bit forms are 210, 194, 255
  frame()[0] = 9;
  EXPECT_EQ('x', read_key());
  frame()[1] = 9;  // drawn after the key: the shot at the next wait shows it
  EXPECT_EQ('y', read_key());
  EXPECT_FALSE(std::filesystem::exists(file("end.png")));
  frame()[2] = 9;
  EXPECT_EQ(3, read_key());

  const Picture one = read_png(file("one.png"));
  ASSERT_EQ(640, one.width);
  ASSERT_EQ(480, one.height);
  const std::uint32_t grey9 = 210u << 16 | 194u << 8 | 255u, black = 0;
  auto pixel = [](const Picture& p, int x) { return p.at(x, 0); };
  EXPECT_EQ(grey9, pixel(one, 1));
  EXPECT_EQ(black, pixel(one, 2));
  const Picture end = read_png(file("end.png"));
  ASSERT_EQ(640, end.width);
  EXPECT_EQ(grey9, pixel(end, 2));
  EXPECT_EQ(black, pixel(end, 3));
  // No temporary files are left beside the pictures.
  EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(dir_), {}));
}

TEST_F(Headless, KeyArrivesAfterTheKthUnitOfADrawing) {
  open_headless("Enter @3:Esc Tab @5:x");
  EXPECT_EQ(13, read_key());
  int drawn = 0;
  while (!key_ready() && drawn < 100) {
    ++drawn;
    progress();
  }
  EXPECT_EQ(3, drawn);
  EXPECT_EQ(27, read_key());
  EXPECT_EQ(9, read_key());
  progress();  // a drawing shorter than 5 units: the key comes at the next wait
  EXPECT_FALSE(key_ready());
  EXPECT_EQ('x', read_key());
}

TEST_F(Headless, WaitStepLetsVirtualTimePassAtAKeyWait) {
  open_headless("wait:25 shot:" + file("late.png") + " a wait:7 b wait:30 c");
  EXPECT_FALSE(wait_key(10));  // the key waits time out while the step lasts
  EXPECT_EQ(10u, ticks());
  EXPECT_FALSE(wait_key(10));  // a deadline already reached lets no time pass
  EXPECT_EQ(10u, ticks());
  EXPECT_FALSE(std::filesystem::exists(file("late.png")));
  EXPECT_TRUE(wait_key(40));   // the key comes when the step ends, not at the deadline
  EXPECT_EQ(25u, ticks());
  EXPECT_TRUE(std::filesystem::exists(file("late.png")));
  EXPECT_EQ('a', read_key());
  EXPECT_EQ('b', read_key());  // read_key waits the step out
  EXPECT_EQ(32u, ticks());
  EXPECT_FALSE(wait_key(40));
  sleep_until(55);             // other timed waits count towards the step
  EXPECT_TRUE(wait_key(100));
  EXPECT_EQ(62u, ticks());
  EXPECT_EQ('c', read_key());
  EXPECT_EQ(3, read_key());
}

TEST_F(Headless, VirtualClockMovesOnlyWhenWaiting) {
  open_headless("a");
  EXPECT_EQ(0u, ticks());
  sleep_until(30);
  EXPECT_EQ(30u, ticks());
  sleep_until(10);  // a deadline already passed returns at once
  EXPECT_EQ(30u, ticks());
  tone(880, 50);
  EXPECT_EQ(35u, ticks());
  EXPECT_EQ(1, tone_count());
  EXPECT_EQ('a', read_key());
  EXPECT_EQ(35u, ticks());
}

TEST_F(Headless, OpenStartsAFreshScreenAndPalette) {
  open_headless("");
  frame()[5] = 7;
  set_palette(3, 1, 2, 3);
  tone(880, 50);
  close();
  EXPECT_EQ(7, frame()[5]);  // readable after close
  open_headless("");
  EXPECT_EQ(0, frame()[5]);
  EXPECT_EQ(0, tone_count());
  int r, g, b;
  get_palette(3, r, g, b);
  EXPECT_EQ(0, r);
  EXPECT_EQ(42, g);
  EXPECT_EQ(42, b);
  set_palette(3, 70, -1, 63);  // levels are 6-bit
  get_palette(3, r, g, b);
  EXPECT_EQ(63, r);
  EXPECT_EQ(0, g);
}

TEST_F(Headless, PicturesAheadOfAnEarlyEndAreReported) {
  open_headless("x shot:" + file("one.png") + " y", {"--picture", file("end.png")});
  EXPECT_EQ('x', read_key());
  testing::internal::CaptureStderr();
  close();
  const std::string tail = " not written: the viewer ended before the key script reached it\n";
  EXPECT_EQ("picture " + file("one.png") + tail + "picture " + file("end.png") + tail,
            testing::internal::GetCapturedStderr());
  EXPECT_EQ(0, picture_failures());
  EXPECT_FALSE(std::filesystem::exists(file("one.png")));
}

TEST_F(Headless, PictureWriteFailsCleanly) {
  open_headless("shot:" + file("missing/dir/a.png") + " x");
  testing::internal::CaptureStderr();
  EXPECT_EQ('x', read_key());
  EXPECT_EQ("cannot write picture " + file("missing/dir/a.png") + ": No such file or directory\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ(1, picture_failures());
  EXPECT_FALSE(save_png(file("missing/dir/a.png")));
  const std::string path = file("a.png");
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fputs("old", f);
  std::fclose(f);
  ASSERT_TRUE(save_png(path));
  EXPECT_EQ(640, read_png(path).width);
}

}  // namespace
}  // namespace plat
