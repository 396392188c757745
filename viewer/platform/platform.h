// The viewer's only contact with the machine: a 640 x 480 frame buffer of
// 4-bit colour indices with a 16-entry palette, a queue of one-byte key codes,
// a clock of 100 ticks a second, a tone, and presenting the screen.
// Two backends sit behind it: an SDL2 window (the default) and a headless
// one (frame buffer in memory, scripted keys, virtual clock) for tests and
// batch rendering. Nothing above this header knows which one runs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

enum class Backend { Window, Headless };

// Run options of the viewer that concern the platform and batch use. They are
// taken from the command line by parse_options before the viewer looks at its
// positional arguments, and stay readable for the whole run through options().
struct Options {
  Backend backend = Backend::Window;
  std::string key_script;          // headless key script (text of --keys or --keys-file)
  std::vector<std::string> key_files;  // the --keys-file names, in order
  std::string final_picture;       // PNG written when the key script runs out ("" = none)
  std::optional<std::array<float, 3>> view_point;  // starting view point instead of (-4, -3, 2)
  std::string sequence_file;       // each computed display sequence is appended here ("" = none)
  bool help = false;               // --help or -h: the full usage on standard output
  bool version = false;            // --version: program name and suite version
  bool hide_back = false;          // surfaces seen from behind are not drawn (3-D)
  double zoom = 1;                 // magnification of the fitted 3-D view (1 = fitted)
  std::optional<std::array<double, 3>> centre;  // world point shown at the drawing's centre
  int colour_mode = 0;             // fill colours: 0 cosine, 1 emittance, 2 kind, 3 flatness
  bool check = false;              // --check: validate the files named, no window
};

// Names of the colour modes, in the order of their numbers.
inline constexpr const char* kColourModeNames[] = {"cosine", "emittance", "kind", "flatness"};
inline constexpr int kColourModeCount = 4;
// The largest magnification that --zoom and the mouse wheel allow.
inline constexpr double kMaxZoom = 1000;

// Removes the options it knows from args (the command line without the
// program name) and stores them, replacing those of an earlier call.
// Options start with "--" and take their value as the next argument or
// after "=" (--view=-4,-3,2); "--" ends the options; -h stands for --help. --keys, --keys-file and
// --picture select the headless backend as --headless does; several --keys
// and --keys-file run one after the other. Returns false with a one-line
// reason in error when an option is unknown or malformed or the key script
// does not parse (syntax: viewer/platform/keyscript.h).
bool parse_options(std::vector<std::string>& args, std::string& error);
const Options& options();

// Starts the chosen backend; title names the program and the file shown.
// Returns false when no display can be opened (window backend only).
bool open(const std::string& title);
// Stops the backend; the frame buffer stays readable until the next open.
void close();
bool is_open();

// 640 x 480 colour indices, row-major, one byte a pixel (only the low 4 bits count).
std::uint8_t* frame();
// Palette entry of a colour index, in 6-bit levels 0-63 per channel.
void set_palette(int index, int red, int green, int blue);
void get_palette(int index, int& red, int& green, int& blue);

// Keys. key_ready never takes the key; read_key waits (sleeping) and takes it.
// When the headless key script runs out, and when the window is closed,
// read_key returns 3 (Ctrl-C).
bool key_ready();
int read_key();
// A wait for a key: sleeps until a key is ready or the clock reaches
// deadline; returns key_ready(). The headless backend delivers its next
// scripted key here (and in read_key), never in key_ready.
bool wait_key(std::uint32_t deadline);
// A timed wait that is not a wait for a key: returns at the deadline, or
// earlier when a key becomes ready.
void sleep_until(std::uint32_t deadline);

// The mouse, in screen pixels (0-639, 0-479). A press and a release each
// give one event with the button; the wheel gives notches (positive away
// from the user). Events wait in their own queue until the program takes
// them; the key waits below return early when a new one arrives, so a
// program that waits for a key can also look at the mouse.
enum class MouseButton { None, Left, Middle, Right };
struct MouseEvent {
  enum class Kind { Press, Release, Wheel };
  Kind kind = Kind::Press;
  MouseButton button = MouseButton::None;
  int x = 0, y = 0;
  bool shift = false;  // Shift held (at a press)
  int notches = 0;     // Wheel
};
bool mouse_ready();
// The oldest waiting mouse event; false when there is none.
bool read_mouse(MouseEvent& event);
// Drops the waiting mouse events.
void flush_mouse();

// The program waits for a message on the prompt line to be acknowledged (a
// message that does not end the run). When the headless key script runs out
// at such a wait, the message is acknowledged (Esc) and the run goes on to
// the next wait, where the final picture is taken: a batch run over a model
// that draws a message ends with the drawing, not with an empty drawing area.
void set_acknowledgement_wait(bool waiting);
bool acknowledgement_wait();

// Clock: ticks of 1/100 s since open (virtual in the headless backend).
std::uint32_t ticks();

// A tone of hz for ms milliseconds; silent (but still ms long) without sound.
void tone(int hz, int ms);
// Tones played since open (both backends), for tests of beeping code.
int tone_count();

// Presents the frame buffer if it changed (rate-limited in the window
// backend); the key operations present by themselves before they wait.
void present();
// Presents at once, without the rate limit (e.g. before telling a test that
// the screen is ready to be captured).
void present_now();

// Called by long drawings after each unit of work (one surface): lets a
// headless script make a key arrive in the middle of a drawing.
void progress();

// Writes the current screen as a PNG picture; false on failure.
bool save_png(const std::string& path);
// Pictures that the key script, --picture or PrintScreen asked for and that
// could not be written since open (each also reported on standard error),
// and the failures of the sequence file, so that a batch run can end with a
// failure status.
int picture_failures();
// Says on standard error that the --sequence file could not be written
// ("cannot write sequence file PATH: REASON"), once a run, and counts it
// with the picture failures.
void report_sequence_failure(const std::string& path, int error);

}  // namespace plat
