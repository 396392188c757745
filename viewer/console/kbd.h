// The keyboard as one-byte key codes: a key that gives a character yields
// its character code, any other key its scan code with bit 7 set.
#pragma once

namespace viewer {

inline constexpr int KEY_CTRL_C = 3;
inline constexpr int KEY_BACKSPACE = 8;
inline constexpr int KEY_TAB = 9;
inline constexpr int KEY_CTRL_ENTER = 10;
inline constexpr int KEY_ENTER = 13;
inline constexpr int KEY_ESC = 27;
inline constexpr int KEY_ALT_MINUS = 130;
inline constexpr int KEY_ALT_EQUALS = 131;
inline constexpr int KEY_F11 = 133;
inline constexpr int KEY_F12 = 134;
inline constexpr int KEY_SHIFT_F11 = 135;
inline constexpr int KEY_SHIFT_F12 = 136;
inline constexpr int KEY_CTRL_F11 = 137;
inline constexpr int KEY_CTRL_F12 = 138;
inline constexpr int KEY_SHIFT_TAB = 143;
inline constexpr int KEY_ALT_U = 150;
inline constexpr int KEY_ALT_V = 175;
inline constexpr int KEY_HOME = 199;
inline constexpr int KEY_UP = 200;
inline constexpr int KEY_PGUP = 201;
inline constexpr int KEY_LEFT = 203;
inline constexpr int KEY_RIGHT = 205;
inline constexpr int KEY_END = 207;
inline constexpr int KEY_DOWN = 208;
inline constexpr int KEY_PGDN = 209;
inline constexpr int KEY_INS = 210;
inline constexpr int KEY_DEL = 211;
inline constexpr int KEY_CTRL_LEFT = 243;
inline constexpr int KEY_CTRL_RIGHT = 244;
inline constexpr int KEY_CTRL_END = 245;

// Waits (sleeping) for one key and removes it from the queue.
int kbd_read_key();
// 1 when a key is waiting, else 0; the key stays in the queue.
int kbd_key_ready();
// With no key waiting: 0 at once when wait is 0, else waits. Ctrl-C ends
// the program through the console shutdown (exit status 0) and never
// returns; any other key's code (1-255) is returned.
int kbd_get_key(int wait);

}  // namespace viewer
