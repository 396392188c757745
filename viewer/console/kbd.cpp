/*
 * Narrows the platform's key codes to one byte and makes a Ctrl-C taken by kbd_get_key end the
 * program through the console.
 */
#include "viewer/console/kbd.h"

#include "viewer/console/grcons_internal.h"
#include "viewer/platform/platform.h"

namespace viewer {

int kbd_read_key() { return plat::read_key() & 0xFF; }

int kbd_key_ready() { return plat::key_ready() ? 1 : 0; }

int kbd_get_key(int wait) {
  if (!wait && !kbd_key_ready()) return 0;
  int key = kbd_read_key();
  if (key == KEY_CTRL_C) gr_end_by_ctrl_c();
  return key;
}

}  // namespace viewer
