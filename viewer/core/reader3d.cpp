// The readers of the two 3-D forms (module getdat): vertex form ("3") and
// shape form ("3a"). Both fill SRF3 in file order, compute each surface's
// derived fields as soon as its record is complete, and test subsurfaces at
// the end of the pass.
#include <cmath>
#include <cstring>

#include "viewer/core/getdat.h"
#include "viewer/core/lineinput.h"
#include "viewer/core/misc.h"
#include "viewer/core/records.h"

namespace viewer {

namespace {

constexpr float EMIT_UPPER = 0.99901f;
constexpr float EMIT_LOWER = 0.00099f;
constexpr double DEGREES = 3.141592653589793 / 180.0;

struct Counters {
  int vertices = 0;  // vertex lines read
  int surfaces = 0;  // surface lines read
  int shape_vertex = 0;  // vertex numbers handed out in the shape form
};

SurfaceKind kind_of(char letter) {
  switch (letter) {
    case 'M': return MASK;
    case 'N': return NULS;
    case 'O': return OBSO;
    default: return RSRF;
  }
}

void replace_emittance(SurfaceRecord3D& rec, int i, const char* text, float value,
                       const char* ending) {
  error_msg(MSG_WARNING, "getdat", __LINE__, " Replacing surface ", int_text(i), " emittance (",
            text, ending, "");
  rec.emit = value;
}

void read_emittance(SurfaceRecord3D& rec, int i) {
  rec.emit = read_float(TOK_NEXT);
  char text[TEXT_SIZE];
  std::strcpy(text, token_buf);
  if (rec.emit > EMIT_UPPER) replace_emittance(rec, i, text, 0.999f, ") with 0.999");
  if (rec.emit < EMIT_LOWER) replace_emittance(rec, i, text, 0.001f, ") with 0.001");
}

void surface_tail(const SurfaceRecord3D* srf, SurfaceRecord3D& rec, int i) {
  int base = read_int(TOK_NEXT);
  rec.base = base;
  if (base < 0 || base > _ntot)
    error_msg(MSG_ERROR, "getdat", __LINE__, "Improper base surface number:", int_text(base), "");
  if ((rec.type == MASK || rec.type == NULS) && (base < 1 || base > _nsrf))
    error_msg(MSG_ERROR, "getdat", __LINE__,
              "A valid base surface number is required for surface ", int_text(i), "");
  if (rec.type == RSRF && base > 0) {
    if (base <= _nsrf && base >= i)
      error_msg(MSG_ERROR, "getdat", __LINE__, "Subsurface ", int_text(i),
                " must be after base surface ", int_text(base), "");
    rec.type = SUBS;
  }
  rec.cmb = read_int(TOK_NEXT);
  records::combine_check(srf, i, rec.cmb);
  read_emittance(rec, i);
  records::read_name(rec.name);
}

// One vertex number of a surface line into rec.v[k] when it lies in
// lo.._nvrt; returns the value read.
int read_vertex_number(SurfaceRecord3D& rec, int k, int lo, int n, bool& valid) {
  static const char* const wrong[4] = {"Improper first vertex:", "Improper second vertex:",
                                       "Improper third vertex:", "Improper fourth vertex:"};
  int value = read_int(TOK_NEXT);
  if (value < lo || value > _nvrt) {
    error_msg(MSG_ERROR, "getdat", __LINE__, wrong[k], int_text(n), "");
    valid = false;
  } else {
    rec.v[k] = value;
  }
  return value;
}

void vertex_line(Vec3* xyz, Counters& c) {
  bool beyond = records::vertex_start(c.vertices);
  Vec3 p;
  p.x = read_float(TOK_NEXT);
  p.y = read_float(TOK_NEXT);
  p.z = read_float(TOK_NEXT);
  if (!beyond) xyz[c.vertices] = p;
}

// The common start of a 3-D surface line; the record to fill is srf[i], or
// scratch for a line beyond the pre-scan's counts (beyond is then set).
SurfaceRecord3D& start_record(SurfaceRecord3D* srf, char letter, Counters& c, int& n,
                              SurfaceRecord3D& scratch, bool& beyond) {
  int i = records::surface_start(letter, c.surfaces, n);
  beyond = records::surface_beyond_counts(i, n);
  scratch = SurfaceRecord3D{};
  SurfaceRecord3D& rec = beyond ? scratch : srf[i];
  rec.nr = i;
  rec.type = kind_of(letter);
  return rec;
}

void vertex_form_surface(SurfaceRecord3D* srf, const Vec3* xyz, char letter, Counters& c) {
  int n = 0;
  bool beyond = false;
  SurfaceRecord3D scratch;
  SurfaceRecord3D& rec = start_record(srf, letter, c, n, scratch, beyond);
  bool valid = true;
  for (int k = 0; k < 3; ++k) read_vertex_number(rec, k, 1, n, valid);
  rec.nv = read_vertex_number(rec, 3, 0, n, valid) != 0 ? 4 : 3;
  if (letter != 'O') surface_tail(srf, rec, rec.nr);
  if (!valid || beyond) return;
  // A vertex whose line comes later still holds zeros: the surface's plane,
  // area and flatness would be computed from a wrong point without a word.
  for (int k = 0; k < rec.nv; ++k)
    if (rec.v[k] > c.vertices) {
      error_msg(MSG_ERROR, "getdat", __LINE__, "Vertex ", int_text(rec.v[k]),
                " must be defined before surface ", int_text(n), "");
      return;
    }
  Vec3 points[4];
  for (int k = 0; k < rec.nv; ++k) points[k] = xyz[rec.v[k]];
  surface_geometry(rec, points);
}

struct PlanePoint {
  double p, q;
};

// The outline of a shape in its own plane; returns nv (0 for an unknown shape).
int read_shape(char shape, PlanePoint (&pt)[4]) {
  int nv = 0;
  switch (shape) {
    case 'R': {
      double w = read_float(TOK_NEXT), h = read_float(TOK_NEXT);
      pt[0] = {0, h}; pt[1] = {0, 0}; pt[2] = {w, 0}; pt[3] = {w, h};
      return 4;
    }
    case 'T': nv = 3; break;
    case 'Q': nv = 4; break;
    default:
      error_msg(MSG_ERROR, "getdat", __LINE__, "invalid shape identifier", "");
      return 0;
  }
  for (int k = 0; k < nv; ++k) {
    pt[k].p = read_float(TOK_NEXT);
    pt[k].q = read_float(TOK_NEXT);
  }
  // The fourth vertex of a triangle takes its third corner, so that it stays
  // in the triangle's plane and near it when the scene is fitted to the screen.
  if (nv == 3) pt[3] = pt[2];
  return nv;
}

// Places a plane point: p along the azimuth's horizontal, q up the tilted
// plane. The plane's third coordinate w is 0; its terms stay in the sums so
// that the signs of zero results come out as in the full rotation.
Vec3 place(const PlanePoint& pt, double x0, double y0, double z0, double a, double t) {
  const double w = 0;
  double s = pt.q * std::cos(t) - w * std::sin(t);
  return {float(x0 - pt.p * std::cos(a) - s * std::sin(a)),
          float(y0 + pt.p * std::sin(a) - s * std::cos(a)),
          float(z0 + pt.q * std::sin(t) + w * std::cos(t))};
}

void shape_form_surface(SurfaceRecord3D* srf, Vec3* xyz, char letter, Counters& c) {
  int n = 0;
  bool beyond = false;
  SurfaceRecord3D scratch;
  SurfaceRecord3D& rec = start_record(srf, letter, c, n, scratch, beyond);
  read_token(token_buf, TOK_NEXT);
  char shape = records::record_letter();
  if (letter != 'O') surface_tail(srf, rec, rec.nr);
  // The placement starts on the next line; the record's messages keep naming
  // the surface line.
  const int surface_line = record_line;
  double x0 = read_float(TOK_LINE);
  record_line = surface_line;
  double y0 = read_float(TOK_NEXT), z0 = read_float(TOK_NEXT);
  double a = read_float(TOK_NEXT) * DEGREES, t = read_float(TOK_NEXT) * DEGREES;
  PlanePoint pt[4] = {};
  rec.nv = read_shape(shape, pt);
  Vec3 points[4];
  for (int k = 0; k < 4; ++k) points[k] = place(pt[k], x0, y0, z0, a, t);
  if (beyond || c.shape_vertex + 4 > _nvrt) return;
  for (int k = 0; k < 4; ++k) {
    rec.v[k] = ++c.shape_vertex;
    xyz[rec.v[k]] = points[k];
  }
  surface_geometry(rec, points);
}

void end_of_3d_pass(SurfaceRecord3D* srf, const Vec3* xyz, int vertices_read, int surfaces_read) {
  records::check_all_read(vertices_read, surfaces_read);
  check_subsurfaces(srf, xyz);
  records::stop_on_errors();
}

// The record loop of both 3-D forms; only the vertex form has vertex lines.
void read_3d_pass(SurfaceRecord3D* srf, Vec3* xyz, bool shape_form) {
  records::rewind_input();
  Counters c;
  for (;;) {
    read_token(token_buf, TOK_LINE);
    char letter = records::record_letter();
    switch (letter) {
      case 'T': case 'F': case 'C': case 'G': case 'X': break;
      case 'S': case 'M': case 'N': case 'O':
        if (shape_form)
          shape_form_surface(srf, xyz, letter, c);
        else
          vertex_form_surface(srf, xyz, letter, c);
        break;
      case 'E': case '*':
        // Every surface line of the shape form brings its own four vertices.
        end_of_3d_pass(srf, xyz, shape_form ? 4 * c.surfaces : c.vertices, c.surfaces);
        return;
      default:
        if (letter == 'V' && !shape_form)
          vertex_line(xyz, c);
        else
          records::undefined_identifier();
        break;
    }
  }
}

}  // namespace

void read_surface_tail(SurfaceRecord3D* srf, int i) { surface_tail(srf, srf[i], i); }

void read_geo_3d(SurfaceRecord3D* srf, Vec3* xyz) { read_3d_pass(srf, xyz, false); }

void read_geo_3a(SurfaceRecord3D* srf, Vec3* xyz) { read_3d_pass(srf, xyz, true); }

}  // namespace viewer
