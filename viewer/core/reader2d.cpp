// The reader of the 2-D form (module getdat): vertices in the x-y plane and
// surfaces as segments between two of them. No geometric checks; the end
// points are copied into the records once the whole file has been read.
#include <cstdio>

#include "viewer/core/getdat.h"
#include "viewer/core/lineinput.h"
#include "viewer/core/misc.h"
#include "viewer/core/records.h"

namespace viewer {

namespace {

struct Counters {
  int vertices = 0;
  int surfaces = 0;
  int masks = 0;  // M and N lines: counted by the pre-scan, refused here
};

void vertex_line(Vec2* xy, Counters& c) {
  bool beyond = records::vertex_start(c.vertices);
  Vec2 p;
  p.x = read_float(TOK_NEXT);
  p.y = read_float(TOK_NEXT);
  if (!beyond) xy[c.vertices] = p;
}

void read_end_vertex(SurfaceRecord2D& rec, int k, int n) {
  int value = read_int(TOK_NEXT);
  if (value < 1 || value > _nvrt)
    error_msg(MSG_ERROR, "getdat", __LINE__, k == 0 ? "Improper first vertex:" : "Improper second vertex:",
              int_text(n), "");
  else
    rec.v[k] = value;
}

void read_obstruction_and_base(SurfaceRecord2D& rec, int i) {
  int obs = read_int(TOK_NEXT);
  if (obs > 0) rec.type = -2;
  if (obs != 0 && (obs <= _nsrf || obs > _ntot))
    error_msg(MSG_ERROR, "getdat", __LINE__, "Improper obstruction surface number:",
              int_text(obs), "");
  int base = rec.base = read_int(TOK_NEXT);
  if (base < 0 || base > _nsrf) {
    error_msg(MSG_ERROR, "getdat", __LINE__, "Improper base surface number:", int_text(base), "");
  } else if (base > 0) {
    rec.type = -1;
    if (base >= i)
      error_msg(MSG_ERROR, "getdat", __LINE__, "Subsurface ", int_text(i),
                " must be after base surface ", int_text(base), "");
  }
}

void surface_line(SurfaceRecord2D* srf, char letter, Counters& c) {
  int n = 0;
  int i = records::surface_start(letter, c.surfaces, n);
  SurfaceRecord2D scratch{};
  SurfaceRecord2D& rec = records::surface_beyond_counts(i, n) ? scratch : srf[i];
  rec.nr = i;
  read_end_vertex(rec, 0, n);
  read_end_vertex(rec, 1, n);
  if (letter == 'O') return;
  read_obstruction_and_base(rec, i);
  rec.cmb = read_int(TOK_NEXT);
  records::combine_check(srf, i, rec.cmb);
  rec.emit = read_float(TOK_NEXT);
  records::read_name(rec.name);
}

// Mask and null surfaces have no meaning in 2-D; they are also counted as
// errors, so that a record the pre-scan counted can never stay unfilled.
void mask_or_null_line(Counters& c) {
  records::undefined_identifier();
  ++error_count;
  ++c.masks;
}

void copy_end_points(SurfaceRecord2D* srf, const Vec2* xy) {
  for (int i = 1; i <= _ntot; ++i)
    for (int k = 0; k < 2; ++k)
      if (srf[i].v[k] >= 1 && srf[i].v[k] <= _nvrt) srf[i].end[k] = xy[srf[i].v[k]];
}

}  // namespace

void read_geo_2d(SurfaceRecord2D* srf, Vec2* xy) {
  records::rewind_input();
  Counters c;
  for (;;) {
    read_token(token_buf, TOK_LINE);
    char letter = records::record_letter();
    switch (letter) {
      case 'T': case 'F': case 'C': case 'G': break;
      case 'V': vertex_line(xy, c); break;
      case 'S': case 'O': surface_line(srf, letter, c); break;
      case 'M': case 'N': mask_or_null_line(c); break;
      case 'E': case '*':
        records::check_all_read(c.vertices, c.surfaces + c.masks);
        records::stop_on_errors();
        copy_end_points(srf, xy);
        return;
      default: records::undefined_identifier(); break;
    }
  }
}

}  // namespace viewer
