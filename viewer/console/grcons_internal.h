// State and pieces of the window manager shared by its own sources only.
#pragma once

#include <cstdio>

#include "viewer/console/grcons.h"

namespace viewer {

// Entry 0 is the all-zero record that stands as `current` while no window
// is open; the n-th open window uses entry n.
struct WindowStack {
  WindowRecord entry[MAXGRWIN + 1];
  int count = 0;
  WindowRecord* top[3] = {nullptr, nullptr, nullptr};
};
extern WindowStack windows;

struct ConsoleFiles {
  std::FILE* scratch = nullptr;   // GLARION.WDW, or an unnamed file of the same use
  bool scratch_named = false;     // the scratch file is GLARION.WDW in the current directory
  long write_pos = 0;             // next free offset; never moves back
  std::FILE* messages = nullptr;  // GLARION.HLP
};
extern ConsoleFiles files;

// Forgets every window (start-up).
void reset_window_stack();

// Frees the three layer blocks, "rtext2" first.
void free_layers();

// Ctrl-C at a key wait: shuts the console down and ends the program with
// exit status 0 (2 when a fatal message was being shown).
[[noreturn]] void gr_end_by_ctrl_c();

// The message window is showing a fatal message: the program then ends
// with the fatal exit status even when that message is left with Ctrl-C.
void note_fatal_message();

// Paints an area's pixels in one colour without touching its layers.
void paint_area(int area, int colour);

}  // namespace viewer
