// The one-byte key codes: a key that gives a character yields its character
// code; any other key yields its PC keyboard scan code with bit 7 set. Both
// backends produce exactly these codes.
#pragma once

#include <array>

namespace plat {

// Scan code | 0x80 of a key that gives no character.
constexpr int extended(int scan) { return scan | 0x80; }

inline constexpr int kCtrlC = 3;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kCtrlEnter = 10;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kShiftTab = extended(0x0F);
inline constexpr int kHome = extended(0x47);
inline constexpr int kUp = extended(0x48);
inline constexpr int kPgUp = extended(0x49);
inline constexpr int kLeft = extended(0x4B);
inline constexpr int kRight = extended(0x4D);
inline constexpr int kEnd = extended(0x4F);
inline constexpr int kDown = extended(0x50);
inline constexpr int kPgDn = extended(0x51);
inline constexpr int kIns = extended(0x52);
inline constexpr int kDel = extended(0x53);
inline constexpr int kCtrlLeft = extended(0x73);
inline constexpr int kCtrlRight = extended(0x74);
inline constexpr int kCtrlEnd = extended(0x75);
inline constexpr int kCtrlPgDn = extended(0x76);
inline constexpr int kCtrlHome = extended(0x77);
inline constexpr int kCtrlPgUp = extended(0x84);
inline constexpr int kCtrlUp = extended(0x8D);
inline constexpr int kCtrlDown = extended(0x91);
inline constexpr int kCtrlIns = extended(0x92);
inline constexpr int kCtrlDel = extended(0x93);
inline constexpr int kAltMinus = extended(0x82);
inline constexpr int kAltEquals = extended(0x83);
// A key the keyboard layer has no code for (an accented letter, the Menu
// key, Alt or Ctrl with a key that has no combination): it still reaches the
// program, which beeps at it like at any key without an action.
inline constexpr int kUnmappedKey = extended(0x00);

// Scan codes of the letters a-z (for Alt + letter).
inline constexpr std::array<int, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Alt + digit: digits 1-9 then 0 have scan codes 0x78-0x81.
constexpr int alt_digit(int digit) { return extended(digit == 0 ? 0x81 : 0x77 + digit); }
constexpr int alt_letter(char lower) { return extended(kLetterScan[lower - 'a']); }

// Function key n (1-12) plain, with Shift, with Ctrl, with Alt.
enum class FnMod { None, Shift, Ctrl, Alt };
constexpr int function_key(int n, FnMod mod) {
  if (n >= 11) {
    const int base[] = {0x85, 0x87, 0x89, 0x8B};
    return extended(base[static_cast<int>(mod)] + (n - 11));
  }
  const int base[] = {0x3B, 0x54, 0x5E, 0x68};
  return extended(base[static_cast<int>(mod)] + (n - 1));
}

static_assert(function_key(11, FnMod::None) == 133 && function_key(12, FnMod::Ctrl) == 138);
static_assert(alt_letter('u') == 150 && alt_letter('v') == 175 && kShiftTab == 143);

}  // namespace plat
