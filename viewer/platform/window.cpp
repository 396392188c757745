// The SDL2 window backend: the only source that includes SDL.
//
// The frame is shown through the window's own surface, scaled by a whole
// factor and centred; only the rectangle that changed since the last
// present is converted and sent, so the blinking cursor of a key wait costs
// next to nothing. Keys come from the event queue, translated to the
// one-byte codes; waits sleep in SDL_WaitEventTimeout.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <vector>

#include "viewer/platform/driver.h"
#include "viewer/platform/keycodes.h"
#include "viewer/platform/platform.h"

namespace plat {
namespace {

constexpr int kNoCode = -1;    // the key gives text (or nothing): let SDL_TEXTINPUT through
constexpr int kModifier = -2;  // Shift, Ctrl, Alt, the lock keys: no key of their own
constexpr Uint64 kFrameMs = 16;
constexpr Uint64 kPumpMs = 1;

struct NavKey {
  SDL_Scancode scancode;
  SDL_Scancode keypad;  // the same key on the keypad with NumLock off
  int plain, ctrl;
};

constexpr NavKey kNavKeys[] = {
    {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7, kHome, kCtrlHome},
    {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8, kUp, kCtrlUp},
    {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9, kPgUp, kCtrlPgUp},
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4, kLeft, kCtrlLeft},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6, kRight, kCtrlRight},
    {SDL_SCANCODE_END, SDL_SCANCODE_KP_1, kEnd, kCtrlEnd},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2, kDown, kCtrlDown},
    {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_KP_3, kPgDn, kCtrlPgDn},
    {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0, kIns, kCtrlIns},
    {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD, kDel, kCtrlDel},
};

int nav_code(SDL_Scancode sc, bool ctrl, bool numlock) {
  for (const NavKey& k : kNavKeys)
    if (sc == k.scancode || (sc == k.keypad && !numlock)) return ctrl ? k.ctrl : k.plain;
  return kNoCode;
}

// Left Alt + a letter, digit, minus or equals: the scan code of the
// physical key. Other Alt combinations give nothing.
int alt_code(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return alt_letter(static_cast<char>('a' + (sc - SDL_SCANCODE_A)));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return alt_digit(sc - SDL_SCANCODE_1 + 1);
  if (sc == SDL_SCANCODE_0) return alt_digit(0);
  if (sc == SDL_SCANCODE_MINUS) return kAltMinus;
  if (sc == SDL_SCANCODE_EQUALS) return kAltEquals;
  return kUnmappedKey;
}

// The code of a key-down that gives no character. Printable keys return
// kNoCode: their character arrives as SDL_TEXTINPUT, after Shift and layout.
// AltGr is right Alt and does not count as Alt. Combinations that have no
// code give kUnmappedKey.
int key_code(const SDL_Keysym& key) {
  const bool shift = key.mod & KMOD_SHIFT, ctrl = key.mod & KMOD_CTRL, alt = key.mod & KMOD_LALT;
  const SDL_Scancode sc = key.scancode;
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
    const FnMod m = alt ? FnMod::Alt : ctrl ? FnMod::Ctrl : shift ? FnMod::Shift : FnMod::None;
    return function_key(sc - SDL_SCANCODE_F1 + 1, m);
  }
  if ((sc >= SDL_SCANCODE_LCTRL && sc <= SDL_SCANCODE_RGUI) || sc == SDL_SCANCODE_MODE ||
      sc == SDL_SCANCODE_CAPSLOCK || sc == SDL_SCANCODE_NUMLOCKCLEAR || sc == SDL_SCANCODE_SCROLLLOCK)
    return kModifier;
  if (alt) return alt_code(sc);
  switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return ctrl ? kCtrlEnter : kEnter;
    case SDL_SCANCODE_TAB: return shift ? kShiftTab : kTab;
    case SDL_SCANCODE_BACKSPACE: return kBackspace;
    case SDL_SCANCODE_ESCAPE: return kEsc;
    default: break;
  }
  const int nav = nav_code(sc, ctrl, key.mod & KMOD_NUM);
  if (nav != kNoCode) return nav;
  if (ctrl) return key.sym >= SDLK_a && key.sym <= SDLK_z ? key.sym - SDLK_a + 1 : kUnmappedKey;
  return kNoCode;
}

// The first free screenNNN.png in the current directory.
std::string numbered_picture() {
  for (int n = 1; n < 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "screen%03d.png", n);
    std::error_code ec;
    if (!std::filesystem::exists(name, ec)) return name;
  }
  return {};
}

int initial_scale() {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) return 1;
  // Room for a 2x window and a title bar.
  return r.w >= 2 * kScreenWidth && r.h >= 2 * kScreenHeight + 40 ? 2 : 1;
}

// The audio format record, as SDL_OpenAudioDevice declares it.
template <typename F>
struct FormatArgument;
template <typename R, typename A, typename B, typename C, typename D, typename E>
struct FormatArgument<R(A, B, C, D, E)> {
  using type = std::remove_pointer_t<D>;
};
using AudioFormat = FormatArgument<decltype(SDL_OpenAudioDevice)>::type;

// A function of a library that SDL loads at run time, looked up the same
// way; null without the library or the function. The library stays loaded:
// the handlers installed through it are called later.
template <class Function>
Function library_function(const char* library, const char* name) {
  void* lib = dlopen(library, RTLD_LAZY);
  return lib ? reinterpret_cast<Function>(dlsym(lib, name)) : nullptr;
}

// X protocol errors while the window is taken down. SDL wakes a wait by
// sending a message to the window over a second X connection; under load
// the server can handle that message after the window is already gone, and
// the error then reaches Xlib when SDL_Quit closes that connection. Xlib's
// default handler would end the program with status 1 there, so the
// handler installed here ignores errors during the take-down and passes
// all others on. It must be in place before SDL_Init: SDL saves the handler
// it finds and puts it back before it closes its connections. libX11 is
// looked up at run time, as SDL loads it; without it nothing is installed.
namespace x_errors {

using Handler = int (*)(void* display, void* error_event);
Handler xlib_handler = nullptr;
bool taking_down = false;

int on_error(void* display, void* error_event) {
  if (taking_down || !xlib_handler) return 0;
  return xlib_handler(display, error_event);
}

void install_once() {
  static bool tried = false;
  if (tried) return;
  tried = true;
  using SetHandler = Handler (*)(Handler);
  if (auto set = library_function<SetHandler>("libX11.so.6", "XSetErrorHandler")) xlib_handler = set(on_error);
}

}  // namespace x_errors

// Without a sound card the ALSA library prints a dozen lines on standard
// error while SDL looks for a device, at the first beep. Its error handler
// is replaced by a silent one before SDL's audio starts, in the library SDL
// loads (looked up at run time, as SDL loads it; without it nothing is
// done). The tone is then a silent wait, as documented.
namespace alsa_errors {

void quiet(const char*, int, const char*, int, const char*, ...) {}

void silence_once() {
  static bool tried = false;
  if (tried) return;
  tried = true;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = library_function<SetHandler>("libasound.so.2", "snd_lib_error_set_handler")) set(quiet);
}

}  // namespace alsa_errors

// Rows and columns of the frame that differ from what is on the window.
struct Dirty {
  int x0 = kScreenWidth, x1 = -1, y0 = kScreenHeight, y1 = -1;
  bool empty() const { return x1 < x0 || y1 < y0; }
};

class Window final : public Driver {
 public:
  ~Window() override {
    x_errors::taking_down = true;
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    x_errors::taking_down = false;
  }

  bool open(const std::string& title) override {
    // Without this hint SDL falls back to an invisible offscreen window.
    // Wayland is tried only where a compositor is announced: its library
    // complains on standard error when there is none.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "x11,wayland" : "x11");
    x_errors::install_once();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    // X11 (and the offscreen driver of tests) has its own window surface,
    // cheaper than a renderer (which starts a thread per core under a
    // software GL); Wayland has none, so there SDL backs it with a renderer.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") != 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const int s = initial_scale();
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * s, kScreenHeight * s, SDL_WINDOW_RESIZABLE);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    SDL_StartTextInput();
    start_ = SDL_GetTicks64();
    present(true);
    return true;
  }

  bool key_ready() override {
    poll();
    return !queue_.empty() || closed_;
  }

  int read_key() override {
    while (queue_.empty() && !closed_) wait_key(UINT32_MAX);
    if (queue_.empty()) return kCtrlC;
    const int code = queue_.front();
    queue_.pop_front();
    return code;
  }

  // A key wait also ends when a new mouse event arrives (one that came
  // before the wait does not end it again).
  bool wait_key(std::uint32_t deadline) override {
    wake_on_mouse_ = true;
    sleep_until(deadline);
    wake_on_mouse_ = false;
    return !queue_.empty() || closed_;
  }

  void sleep_until(std::uint32_t deadline) override {
    const Uint64 until = deadline == UINT32_MAX ? UINT64_MAX : Uint64{deadline} * 10;
    const std::size_t mouse_before = mouse.size();
    for (;;) {
      pump();
      if (!queue_.empty() || closed_) return;
      if (wake_on_mouse_ && mouse.size() > mouse_before) return;
      present(true);
      const Uint64 now = elapsed_ms();
      if (now >= until) return;
      const Uint64 wait = std::min<Uint64>(until - now, INT_MAX);
      SDL_Event ev;
      if (SDL_WaitEventTimeout(&ev, static_cast<int>(wait))) handle(ev);
    }
  }

  std::uint32_t ticks() override { return static_cast<std::uint32_t>(elapsed_ms() / 10); }

  void tone(int hz, int ms) override {
    present(true);
    if (!audio_tried_) open_audio();
    if (audio_ != 0 && hz > 0) queue_square_wave(hz, ms);
    SDL_Delay(static_cast<Uint32>(std::max(ms, 0)));
  }

  void present(bool now) override {
    const Uint64 t = SDL_GetTicks64();
    // The rate limit also covers finding that nothing changed (a compare of
    // the whole frame).
    if (!now && t - last_present_ < kFrameMs) return;
    last_present_ = t;
    if (!surface_ && !fetch_surface()) return;
    Dirty d = full_ || palette_seen_ != palette_version() ? whole() : changed();
    if (!d.empty()) draw(d);
  }

  void progress() override { poll(); }

 private:
  Uint64 elapsed_ms() const { return SDL_GetTicks64() - start_; }

  void pump() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) handle(ev);
    end_text_wait();
    last_pump_ = SDL_GetTicks64();
  }

  // A key-down that waited for its text: SDL queues the text right behind
  // the key, so a key whose text did not come with it gives none (the Menu
  // key, Pause, a keypad 5 without NumLock) and arrives as kUnmappedKey.
  void end_text_wait() {
    if (!awaiting_text_) return;
    awaiting_text_ = false;
    queue_.push_back(static_cast<std::uint8_t>(kUnmappedKey));
  }

  // Between the surfaces of a drawing: reading the event queue costs about
  // 20 microseconds, so it is read at most once a millisecond.
  void poll() {
    if (SDL_GetTicks64() - last_pump_ >= kPumpMs) pump();
    present(false);
  }

  void handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_QUIT: closed_ = true; break;
      case SDL_WINDOWEVENT: window_event(ev.window.event); break;
      case SDL_KEYDOWN: key_down(ev.key.keysym); break;
      case SDL_TEXTINPUT: text_input(ev.text.text); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: mouse_button(ev.button); break;
      case SDL_MOUSEWHEEL: mouse_wheel(ev.wheel); break;
      default: break;
    }
  }

  void window_event(Uint8 what) {
    if (what == SDL_WINDOWEVENT_CLOSE) closed_ = true;
    if (what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_RESIZED) surface_ = nullptr;
    if (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SHOWN) full_ = true;
  }

  void key_down(const SDL_Keysym& key) {
    end_text_wait();
    if (key.scancode == SDL_SCANCODE_PRINTSCREEN) {
      save_screen();
      swallow_text_ = true;
      return;
    }
    const int code = key_code(key);
    if (code == kModifier) return;
    swallow_text_ = code != kNoCode;
    if (code >= 0) queue_.push_back(static_cast<std::uint8_t>(code));
    awaiting_text_ = code == kNoCode;
  }

  // A window position as a screen pixel (the window shows the screen scaled
  // and centred), limited to the screen.
  void to_screen(int wx, int wy, int& x, int& y) const {
    const int s = std::max(scale_, 1);
    x = std::clamp((wx - left_) / s, 0, kScreenWidth - 1);
    y = std::clamp((wy - top_) / s, 0, kScreenHeight - 1);
  }

  void mouse_button(const SDL_MouseButtonEvent& b) {
    MouseEvent e;
    e.kind = b.type == SDL_MOUSEBUTTONDOWN ? MouseEvent::Kind::Press : MouseEvent::Kind::Release;
    e.button = b.button == SDL_BUTTON_LEFT     ? MouseButton::Left
               : b.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
               : b.button == SDL_BUTTON_RIGHT  ? MouseButton::Right
                                               : MouseButton::None;
    if (e.button == MouseButton::None) return;
    e.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
    to_screen(b.x, b.y, e.x, e.y);
    mouse.push_back(e);
  }

  void mouse_wheel(const SDL_MouseWheelEvent& w) {
    int y = w.y;
    if (w.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
    if (y == 0) return;
    MouseEvent e;
    e.kind = MouseEvent::Kind::Wheel;
    // The pointer where the wheel turned (not where it is when the event is read).
    to_screen(w.mouseX, w.mouseY, e.x, e.y);
    e.notches = y;
    mouse.push_back(e);
  }

  // Printable ASCII reaches the program as itself (the font has nothing
  // else); every other character, as kUnmappedKey.
  void text_input(const char* text) {
    awaiting_text_ = false;
    if (swallow_text_) {
      swallow_text_ = false;
      return;
    }
    for (const char* p = text; *p; ++p) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 32 && c <= 126)
        queue_.push_back(c);
      else if ((c & 0xC0) != 0x80)  // one code a character: its UTF-8 continuation bytes give none
        queue_.push_back(static_cast<std::uint8_t>(kUnmappedKey));
    }
  }

  void save_screen() {
    const std::string name = numbered_picture();
    if (name.empty())
      report_picture_failure("screen999.png", EEXIST);
    else if (!save_png(name))
      report_picture_failure(name, errno);
  }

  bool fetch_surface() {
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) return false;
    scale_ = std::max(1, std::min(surface_->w / kScreenWidth, surface_->h / kScreenHeight));
    left_ = (surface_->w - kScreenWidth * scale_) / 2;
    top_ = (surface_->h - kScreenHeight * scale_) / 2;
    full_ = true;
    return true;
  }

  Dirty whole() {
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    full_ = false;
    palette_seen_ = palette_version();
    for (int i = 0; i < 16; ++i) {
      const Rgb c = palette_rgb(i);
      colours_[i] = SDL_MapRGB(surface_->format, c.r, c.g, c.b);
    }
    return {0, kScreenWidth - 1, 0, kScreenHeight - 1};
  }

  Dirty changed() const {
    Dirty d;
    const std::uint8_t* f = frame();
    for (int y = 0; y < kScreenHeight; ++y) {
      const std::uint8_t* a = f + y * kScreenWidth;
      const std::uint8_t* b = shown_.data() + y * kScreenWidth;
      if (std::memcmp(a, b, kScreenWidth) == 0) continue;
      int x0 = 0, x1 = kScreenWidth - 1;
      while (a[x0] == b[x0]) ++x0;
      while (a[x1] == b[x1]) --x1;
      d.x0 = std::min(d.x0, x0);
      d.x1 = std::max(d.x1, x1);
      d.y0 = std::min(d.y0, y);
      d.y1 = std::max(d.y1, y);
    }
    return d;
  }

  // The part of d that lies on the window surface (all of it, unless the
  // window manager made the window smaller than the screen).
  Dirty visible(const Dirty& d) const {
    const int s = scale_;
    auto first = [s](int offset) { return offset >= 0 ? 0 : (-offset + s - 1) / s; };
    return {std::max(d.x0, first(left_)), std::min(d.x1, (surface_->w - left_) / s - 1),
            std::max(d.y0, first(top_)), std::min(d.y1, (surface_->h - top_) / s - 1)};
  }

  void draw(const Dirty& d) {
    const std::uint8_t* f = frame();
    for (int y = d.y0; y <= d.y1; ++y)
      std::memcpy(shown_.data() + y * kScreenWidth + d.x0, f + y * kScreenWidth + d.x0, d.x1 - d.x0 + 1);
    const Dirty v = visible(d);
    if (v.empty()) return;
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    for (int y = v.y0; y <= v.y1; ++y) draw_row(f + y * kScreenWidth, y, v.x0, v.x1);
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    SDL_Rect r{left_ + v.x0 * scale_, top_ + v.y0 * scale_, (v.x1 - v.x0 + 1) * scale_,
               (v.y1 - v.y0 + 1) * scale_};
    if (d.x0 == 0 && d.y0 == 0 && d.x1 == kScreenWidth - 1 && d.y1 == kScreenHeight - 1)
      SDL_UpdateWindowSurface(window_);
    else
      SDL_UpdateWindowSurfaceRects(window_, &r, 1);
  }

  // One frame row, scale_ times wider and taller, into the window surface.
  void draw_row(const std::uint8_t* row, int y, int x0, int x1) {
    const int s = scale_;
    if (surface_->format->BytesPerPixel != 4) {
      for (int x = x0; x <= x1; ++x) {
        SDL_Rect r{left_ + x * s, top_ + y * s, s, s};
        SDL_FillRect(surface_, &r, colours_[row[x] & 15]);
      }
      return;
    }
    auto* base = static_cast<std::uint8_t*>(surface_->pixels);
    auto* first = reinterpret_cast<Uint32*>(base + (top_ + y * s) * surface_->pitch) + left_;
    Uint32* out = first + x0 * s;
    for (int x = x0; x <= x1; ++x)
      for (int k = 0; k < s; ++k) *out++ = colours_[row[x] & 15];
    const std::size_t bytes = sizeof(Uint32) * (x1 - x0 + 1) * s;
    for (int k = 1; k < s; ++k)
      std::memcpy(reinterpret_cast<std::uint8_t*>(first + x0 * s) + k * surface_->pitch,
                  first + x0 * s, bytes);
  }

  // The device is opened once and kept: closing it would cut the tone off.
  void open_audio() {
    audio_tried_ = true;
    alsa_errors::silence_once();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    AudioFormat want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    AudioFormat have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ != 0) SDL_PauseAudioDevice(audio_, 0);
  }

  void queue_square_wave(int hz, int ms) {
    const int rate = 44100;
    std::vector<Sint16> samples(static_cast<std::size_t>(rate) * ms / 1000);
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = (i * 2 * hz / rate) % 2 == 0 ? 4000 : -4000;
    SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(Sint16)));
  }

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  int scale_ = 1, left_ = 0, top_ = 0;
  bool full_ = true;
  unsigned palette_seen_ = 0;
  std::array<Uint32, 16> colours_{};
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> shown_{};
  Uint64 start_ = 0, last_present_ = 0, last_pump_ = 0;
  KeyQueue queue_;
  bool swallow_text_ = false;
  bool wake_on_mouse_ = false;
  bool closed_ = false;
  SDL_AudioDeviceID audio_ = 0;
  bool audio_tried_ = false;
  bool awaiting_text_ = false;  // the last key-down gives its character as text
};

}  // namespace

std::unique_ptr<Driver> make_window_driver() { return std::make_unique<Window>(); }

}  // namespace plat

#if defined(__SANITIZE_ADDRESS__)
// The D-Bus library that SDL's video start-up loads keeps a read buffer
// after SDL_Quit; it is not ours to free, so sanitizer builds ignore it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
