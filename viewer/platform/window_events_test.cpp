// The window backend in-process on SDL's offscreen video driver: synthetic
// key events through the translator, quitting, pictures, palette and beep.
#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "viewer/platform/platform.h"

namespace {

// Feeds events into SDL's own queue and checks what comes out through plat's key, mouse, picture
// and tone calls. The fixture opens the window on the offscreen driver before a test and closes it
// afterwards. An Event is a short description that push turns into an SDL_Event; codes_for pushes
// a list, lets the backend read the queue, then drains the codes. The beep tests stand outside the
// fixture because they choose an audio driver through the environment before opening the window.
struct Event {
  enum Kind { Key, Text, Quit, Close } kind;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode sym = 0;
  Uint16 mod = 0;
  const char* text = "";
};

// Gives a key press alone, with no release. SDL reports a typed character as a key event followed
// by a separate text event, so cases that type something list both.
Event key(SDL_Scancode sc, SDL_Keycode sym = 0, Uint16 mod = 0) {
  return {Event::Key, sc, sym, mod, ""};
}
Event text(const char* t) { return {Event::Text, SDL_SCANCODE_UNKNOWN, 0, 0, t}; }

// SDL copies the event into its queue, so the local may go out of scope. It starts zeroed, which
// leaves fields not set here, such as the repeat flag, at 0.
void push(const Event& e) {
  SDL_Event ev{};
  if (e.kind == Event::Key) {
    ev.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.scancode = e.scancode;
    ev.key.keysym.sym = e.sym;
    ev.key.keysym.mod = e.mod;
  } else if (e.kind == Event::Text) {
    ev.type = SDL_TEXTINPUT;
    // Cuts text too long for SDL's fixed array and still ends it with a null.
    SDL_strlcpy(ev.text.text, e.text, sizeof ev.text.text);
  } else if (e.kind == Event::Quit) {
    ev.type = SDL_QUIT;
  } else {
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_CLOSE;
  }
  SDL_PushEvent(&ev);
}

class WindowEvents : public testing::Test {
 protected:
  void SetUp() override {
    // Must come before plat::open, as SDL picks its video driver when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::vector<std::string> args;
    std::string error;
    ASSERT_TRUE(plat::parse_options(args, error));
    ASSERT_TRUE(plat::open("events"));
    // Drops whatever opening the window queued, so that a test sees just its own events.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // GoogleTest runs this even when an assertion in SetUp failed, so close may follow a failed
  // open.
  void TearDown() override { plat::close(); }

  // The whole list is queued before the first read, so a case also covers how one event affects
  // the next, such as text after an Alt key. An empty result means that nothing reached the
  // program.
  std::vector<int> codes_for(const std::vector<Event>& events) {
    for (const Event& e : events) push(e);
    plat::wait_key(plat::ticks());  // reads the event queue now (key_ready may wait a millisecond)
    std::vector<int> got;
    while (plat::key_ready()) got.push_back(plat::read_key());
    return got;
  }
};

TEST_F(WindowEvents, KeysBecomeOneByteCodes) {
  const Uint16 lalt = KMOD_LALT, ralt = KMOD_RALT, ctrl = KMOD_LCTRL, shift = KMOD_LSHIFT,
               num = KMOD_NUM;
  struct Case {
    const char* what;
    std::vector<Event> events;
    // Expected codes in order of arrival. One text event may give several: the five bytes of
    // "x\xe2\x82\xac~" give three codes, as the three-byte character in the middle counts once.
    std::vector<int> codes;
  } cases[] = {
      {"Alt-U swallows its text", {key(SDL_SCANCODE_U, 'u', lalt), text("u")}, {150}},
      {"Alt-minus, Alt-=", {key(SDL_SCANCODE_MINUS, '-', lalt), text("-"),
                            key(SDL_SCANCODE_EQUALS, '=', lalt), text("=")}, {130, 131}},
      {"AltGr is not Alt", {key(SDL_SCANCODE_Q, 'q', ralt), text("@")}, {'@'}},
      {"Alt with another key gives the unmapped code", {key(SDL_SCANCODE_PERIOD, '.', lalt), text(".")}, {128}},
      {"Shift applies to text", {key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, shift),
                                 key(SDL_SCANCODE_A, 'a', shift), text("A")}, {'A'}},
      {"a key without text does not eat the next text",
       {key(SDL_SCANCODE_RETURN, SDLK_RETURN), key(SDL_SCANCODE_B, 'b'), text("b")}, {13, 'b'}},
      {"Ctrl keys", {key(SDL_SCANCODE_C, 'c', ctrl), key(SDL_SCANCODE_RETURN, SDLK_RETURN, ctrl),
                     key(SDL_SCANCODE_END, SDLK_END, ctrl), key(SDL_SCANCODE_1, '1', ctrl), text("1")},
       {3, 10, 245, 128}},
      {"keypad without and with NumLock",
       {key(SDL_SCANCODE_KP_8, SDLK_KP_8), key(SDL_SCANCODE_KP_8, SDLK_KP_8, num), text("8")},
       {200, '8'}},
      {"NumLock does not change the arrows", {key(SDL_SCANCODE_UP, SDLK_UP, num)}, {200}},
      {"function keys", {key(SDL_SCANCODE_F11, SDLK_F11, shift), key(SDL_SCANCODE_F12, SDLK_F12, lalt),
                         key(SDL_SCANCODE_F1, SDLK_F1)}, {135, 140, 187}},
      // Keys the layer has no code for still arrive, so that the program beeps.
      {"an accented letter is one unmapped code", {key(SDL_SCANCODE_APOSTROPHE, 0xE4), text("\xc3\xa4"),
                                                   text("x\xe2\x82\xac~")}, {128, 'x', 128, '~'}},
      {"keys that give no text", {key(SDL_SCANCODE_APPLICATION, SDLK_APPLICATION), key(SDL_SCANCODE_PAUSE, SDLK_PAUSE),
                                  key(SDL_SCANCODE_KP_5, SDLK_KP_5), key(SDL_SCANCODE_A, 'a'), text("a")},
       {128, 128, 128, 'a'}},
      {"modifier and lock keys give nothing", {key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), key(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK),
                                               key(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR),
                                               key(SDL_SCANCODE_RALT, SDLK_RALT, ralt)}, {}},
  };
  // The cases share one window, so state left behind by a case, such as text still waiting to be
  // swallowed, would show up in the next one.
  for (const Case& c : cases) EXPECT_EQ(c.codes, codes_for(c.events)) << c.what;
}

// Mouse buttons and the wheel become mouse events in screen pixels (the
// window may show the screen scaled), and a key wait returns when one comes.
TEST_F(WindowEvents, MouseButtonsAndWheel) {
  SDL_Window* window = nullptr;
  // Looks the window up by trying ids, which spares the test from assuming the number SDL gave it;
  // unknown ids yield null.
  for (Uint32 id = 1; id < 100 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(nullptr, window);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  // The largest whole factor that fits both ways, at least 1: a window 3.4 screens wide and 2.9
  // high gives min(3, 2) = 2. The space left over is split into margins.
  const int scale = std::max(1, std::min(w / plat::kScreenWidth, h / plat::kScreenHeight));
  const int left = (w - plat::kScreenWidth * scale) / 2, top = (h - plat::kScreenHeight * scale) / 2;
  // Takes screen pixels and places the event in window pixels, the reverse of what the backend
  // must do. With scale 2 and a left margin of 10, screen x 300 is sent as 610.
  auto button = [&](Uint32 type, Uint8 b, int x, int y) {
    SDL_Event ev{};
    ev.type = type;
    ev.button.button = b;
    ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = left + x * scale;
    ev.button.y = top + y * scale;
    ev.button.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&ev);
  };
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 300, 200);
  button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 310, 190);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&wheel);
  const std::uint32_t start = plat::ticks();
  // False because no key came, although the wait ended early. The limit of 100 ms below is half
  // the deadline, which tells an early return from a timeout.
  EXPECT_FALSE(plat::wait_key(start + 200));
  EXPECT_LT(plat::ticks() - start, 100u) << "the key wait ended at the mouse event";
  plat::MouseEvent e;
  ASSERT_TRUE(plat::read_mouse(e));
  EXPECT_TRUE(e.kind == plat::MouseEvent::Kind::Press && e.button == plat::MouseButton::Middle);
  EXPECT_EQ(300, e.x);
  EXPECT_EQ(200, e.y);
  ASSERT_TRUE(plat::read_mouse(e));
  EXPECT_TRUE(e.kind == plat::MouseEvent::Kind::Release && e.x == 310 && e.y == 190);
  ASSERT_TRUE(plat::read_mouse(e));
  EXPECT_TRUE(e.kind == plat::MouseEvent::Kind::Wheel);
  EXPECT_EQ(-2, e.notches);
  // The three events came out in the order they were pushed, and an empty queue answers false.
  EXPECT_FALSE(plat::read_mouse(e));
  EXPECT_FALSE(plat::key_ready()) << "mouse events are no keys";
}

TEST_F(WindowEvents, QuitAndCloseArriveAsCtrlC) {
  for (Event::Kind kind : {Event::Quit, Event::Close}) {
    push({kind});
    EXPECT_TRUE(plat::wait_key(plat::ticks() + 100));
    EXPECT_TRUE(plat::key_ready());
    EXPECT_EQ(3, plat::read_key());
    EXPECT_EQ(3, plat::read_key());  // the window stays closed
    // No new event was pushed, yet the wait still reports a key.
    EXPECT_TRUE(plat::wait_key(plat::ticks() + 100));
    plat::close();
    // Gives the next kind a fresh window, and after the last round leaves one open for TearDown to
    // close.
    ASSERT_TRUE(plat::open("events"));
  }
}

TEST_F(WindowEvents, PrintScreenSavesNumberedPicturesAndIsNotPassedOn) {
  // The process id keeps parallel runs apart; remove_all clears leftovers of an earlier run that
  // had the same id.
  const auto dir = std::filesystem::path(testing::TempDir()) / ("plat_prtsc_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The current directory belongs to the whole process, so it is put back before the folder is
  // removed and later tests run.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // Occupies the first number, so the picture has to become screen002.png and these four bytes
  // must survive.
  std::ofstream("screen001.png") << "kept";
  EXPECT_EQ(std::vector<int>{'z'},
            codes_for({key(SDL_SCANCODE_PRINTSCREEN), key(SDL_SCANCODE_Z, 'z'), text("z")}));
  EXPECT_TRUE(std::filesystem::exists("screen002.png"));
  EXPECT_EQ(4u, std::filesystem::file_size("screen001.png"));
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

// The palette is shown as round(v * 255 / 63): levels 48 and 52 give 194 and 210.
TEST_F(WindowEvents, ShowsThePaletteExactly) {
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 100 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(nullptr, window);
  // Level 1 gives 255 / 63 = 4.05, shown as 4.
  plat::set_palette(9, 52, 48, 1);
  // One byte a pixel, row after row: this is x 7, y 3.
  plat::frame()[plat::kScreenWidth * 3 + 7] = 9;
  plat::present_now();
  SDL_Surface* s = SDL_GetWindowSurface(window);
  ASSERT_NE(nullptr, s);
  // The pixels are read as Uint32 below, which is right just for four-byte formats.
  ASSERT_EQ(4, s->format->BytesPerPixel);
  const int scale = s->w / plat::kScreenWidth;
  const int left = (s->w - plat::kScreenWidth * scale) / 2, top = (s->h - plat::kScreenHeight * scale) / 2;
  auto rgb = [&](int x, int y) {
    // The pitch counts bytes and may exceed the visible width, so the row is found in bytes before
    // the cast to pixels.
    const auto* row = static_cast<const Uint8*>(s->pixels) + (top + y * scale) * s->pitch;
    Uint8 r, g, b;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[left + x * scale], s->format, &r, &g, &b);
    return std::vector<int>{r, g, b};
  };
  EXPECT_EQ((std::vector<int>{210, 194, 4}), rgb(7, 3));
  // The neighbour stays black, so the scaled pixel does not spill over: at scale 2, x 7 fills
  // columns 14 and 15 after the margin, and x 8 is read at 16.
  EXPECT_EQ((std::vector<int>{0, 0, 0}), rgb(8, 3));
}

// A file that does not exist yet gives no samples, and an odd last byte, possible while the device
// is still writing, is dropped.
std::vector<Sint16> read_samples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<Sint16> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Counts samples other than silence, whatever their height or sign.
int loud_samples(const std::vector<Sint16>& samples) {
  int loud = 0;
  for (Sint16 v : samples) loud += v != 0;
  return loud;
}

// The beep is a square wave of the asked frequency and length; the disk
// driver records exactly what was queued.
TEST(WindowBeep, SquareWaveThroughSdlAudio) {
  const auto file = std::filesystem::path(testing::TempDir()) / ("plat_beep_" + std::to_string(getpid()) + ".raw");
  std::filesystem::remove(file);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  std::vector<std::string> args;
  std::string error;
  ASSERT_TRUE(plat::parse_options(args, error));
  ASSERT_TRUE(plat::open("beep"));
  plat::tone(880, 50);
  // Wait (bounded) until the device has written the tone and some silence.
  for (int attempt = 0; attempt < 500; ++attempt) {
    const std::vector<Sint16> samples = read_samples(file);
    // Waiting for more than 1024 samples beyond the tone lets one that runs too long show up in
    // the count. If the 500 tries run out, the checks below decide.
    if (loud_samples(samples) >= 2205 && samples.size() > 2205 + 1024) break;
    SDL_Delay(10);
  }
  plat::close();
  // Keeps later tests in this process from recording to the file.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Read again after close, when the device writes no more.
  const std::vector<Sint16> samples = read_samples(file);
  int flips = 0;
  // Pairs with a silent sample are skipped, so the start and end of the tone are not counted as
  // flips.
  for (std::size_t i = 1; i < samples.size(); ++i)
    if (samples[i] != 0 && samples[i - 1] != 0 && (samples[i] > 0) != (samples[i - 1] > 0)) ++flips;
  EXPECT_EQ(2205, loud_samples(samples));  // 50 ms at 44100 samples a second
  // 880 * 0.05 = 44 periods make 88 half waves, with 87 changes of sign between them.
  EXPECT_EQ(87, flips);                    // 880 Hz: 88 half waves in 50 ms
  EXPECT_EQ(1, plat::tone_count());
  std::filesystem::remove(file);
}

}  // namespace

namespace {

// A beep through the ALSA driver where there may be no sound card: the tone
// is silent then, and nothing of the sound library reaches standard error.
TEST(WindowBeep, NoSoundDeviceLeavesStandardErrorClean) {
  const auto err = std::filesystem::path(testing::TempDir()) / ("plat_quiet_" + std::to_string(getpid()) + ".txt");
  // A child process keeps the redirected standard error and the changed environment away from the
  // test runner.
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    // Standard error itself goes to the file: the library may write to it directly.
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Done before SDL starts, so that messages from opening the device are caught too.
    const bool redirected = fd >= 0 && dup2(fd, 2) == 2;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CARD", "l12-no-such-card", 1);  // no device, even on a machine with a sound card
    std::vector<std::string> args;
    std::string error;
    const bool ok = redirected && plat::parse_options(args, error) && plat::open("quiet");
    plat::tone(880, 20);
    plat::tone(440, 20);
    plat::close();
    // Needed because _exit does not flush stdio buffers.
    std::fflush(stderr);
    // Leaves without returning into GoogleTest, and without writing out a second time any output
    // buffered before the fork. Both tones must count even though no device plays them.
    _exit(ok && plat::tone_count() == 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  // A child ended by a signal fails here too, not just one with a non-zero exit code.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(err);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("", text);
  std::filesystem::remove(err);
}

}  // namespace
