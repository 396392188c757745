// Key scripts of the headless backend: the keys a test or a batch run types,
// the pictures it takes and the keys that interrupt a drawing.
//
// Syntax: steps separated by white space; "//" starts a comment
// that runs to the end of the line. Names are case-insensitive.
//
//   Enter Return Tab Shift-Tab Esc Escape Backspace BS Space
//   Up Down Left Right Home End PgUp PgDn Ins Del
//   Ctrl-Left Ctrl-Right Ctrl-Up Ctrl-Down Ctrl-Home Ctrl-End Ctrl-PgUp
//   Ctrl-PgDn Ctrl-Ins Ctrl-Del Ctrl-Enter
//   F1..F12, Shift-F1..Shift-F12, Ctrl-F1..Ctrl-F12, Alt-F1..Alt-F12
//   Ctrl-A..Ctrl-Z (Ctrl-C is 3), Alt-A..Alt-Z, Alt-0..Alt-9,
//   Alt-minus (also Alt--), Alt-= (also Alt-equals)
//                      one key, the code the keyboard gives for it
//   x                  a single character: that character (32-126)
//   "text"             each character of text in turn; \" and \\ inside
//   #N                 the key code N (0-255) as it is
//   shot:FILE          write the screen as a PNG picture FILE
//   @K:KEY             KEY (any one-key form above) arrives after the K-th
//                      progress() of the drawing that follows the previous
//                      key wait; if the drawing ends sooner, it arrives at
//                      the next key wait
//   wait:N             virtual time passes at the key wait: the steps after
//                      it come N ticks (hundredths of a second, 1-360000)
//                      after the program reaches the wait; until then the
//                      program's timed waits for a key return without one,
//                      so a blinking cursor goes on blinking. Time spent in
//                      between in other timed waits counts towards the N.
//                      "wait:25 shot:a.png Enter" pictures the screen 0.25 s
//                      into a key wait and then gives Enter.
//   click:X,Y[:BUTTON] a press and a release of the mouse button at screen
//                      pixel X,Y (0-639, 0-479)
//   drag:X1,Y1:X2,Y2[:BUTTON]
//                      a press at X1,Y1 and a release at X2,Y2
//   wheel:X,Y:N        N notches of the wheel (-100..100, not 0; positive
//                      turns it away from the user) with the pointer at X,Y
//                      BUTTON is left (the default), middle, right or
//                      shift-left (the left button with Shift held).
//                      The mouse steps are handed out at a key wait like
//                      keys, as the events of the mouse.
//
// Keys are handed out one at a time when the program waits for a key; a
// shot is taken when the program reaches the key wait that follows the
// previous key. When the script has run out the program gets Ctrl-C (3).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "viewer/platform/platform.h"

namespace plat {

struct ScriptStep {
  enum class Kind { Key, KeyAfterProgress, Shot, Wait, Mouse };
  Kind kind = Kind::Key;
  int code = 0;       // key code (Key, KeyAfterProgress)
  int progress = 0;   // number of progress() calls (KeyAfterProgress); ticks (Wait)
  std::string path;   // picture file (Shot)
  std::vector<MouseEvent> mouse;  // the events of a mouse step, in order (Mouse)
};

// The key code of a key name of the table above (case-insensitive), or -1.
int key_code_by_name(std::string_view name);

// Parses a whole script. On failure returns false with a one-line reason
// naming the offending step.
bool parse_key_script(std::string_view text, std::vector<ScriptStep>& steps,
                      std::string& error);

}  // namespace plat
