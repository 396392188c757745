/*
 * Builds the test scenes as lists of vertices and surfaces, in which a surface names its corners
 * and its base by number. Numbers count from 1, which leaves 0 free for no fourth corner or no
 * base. The rooms and the tilted plates list corners by hand in the order that gives the wanted
 * facing. The scenes that take a placement go through Builder instead, which shifts, scales and
 * rounds the vertices and turns each surface towards a given direction. The functions return a
 * fresh Scene and share no state between calls.
 */
#include "viewer/scene/display_scenes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace disptest {
namespace {

int add_vertex(Scene& s, double x, double y, double z) {
  s.vertices.push_back({x, y, z});
  return static_cast<int>(s.vertices.size());
}

void add(Scene& s, char kind, int a, int b, int c, int d, int base, const char* name) {
  s.surfaces.push_back({kind, {a, b, c, d}, base, name});
}

// An axis-aligned box of obstruction faces, facing outward; the faces
// named in `without` ('b' bottom, 't' top) are left out.
void add_box(Scene& s, double x0, double x1, double y0, double y1, double z0, double z1,
             const std::string& without = "") {
  int b[8];
  // Corners 0 to 3 go round the bottom from (x0, y0) by (x1, y0) and (x1, y1) to (x0, y1); 4 to 7
  // lie above them in the same order. The face lists below depend on this layout.
  for (int k = 0; k < 8; ++k)
    b[k] = add_vertex(s, (k == 1 || k == 2 || k == 5 || k == 6) ? x1 : x0, (k % 4 >= 2) ? y1 : y0,
                      k < 4 ? z0 : z1);
  // The corner order sets the facing by the right-hand rule: 0, 3, 2 runs along +y and then +x,
  // whose cross product points to -z, out of the box.
  if (without.find('b') == std::string::npos) add(s, 'O', b[0], b[3], b[2], b[1], 0, "");
  if (without.find('t') == std::string::npos) add(s, 'O', b[4], b[5], b[6], b[7], 0, "");
  add(s, 'O', b[0], b[1], b[5], b[4], 0, "");
  add(s, 'O', b[3], b[7], b[6], b[2], 0, "");
  add(s, 'O', b[0], b[4], b[7], b[3], 0, "");
  add(s, 'O', b[1], b[2], b[6], b[5], 0, "");
}

// Walls by name; skipped ones are left out. The window lies in wall y = 0;
// the block 2..4 x 2..3.5 x 0.5..1.5 stands inside when asked for.
Scene room(bool closed, bool block = true) {
  Scene s;
  s.title = closed ? "Closed room with window and block" : "Open room with window and block";
  const double X = 6, Y = 5, Z = 3;
  int v1 = add_vertex(s, 0, 0, 0), v2 = add_vertex(s, X, 0, 0), v3 = add_vertex(s, X, Y, 0),
      v4 = add_vertex(s, 0, Y, 0), v5 = add_vertex(s, 0, 0, Z), v6 = add_vertex(s, X, 0, Z),
      v7 = add_vertex(s, X, Y, Z), v8 = add_vertex(s, 0, Y, Z);
  int w1 = add_vertex(s, 2, 0, 1), w2 = add_vertex(s, 2, 0, 2), w3 = add_vertex(s, 4, 0, 2),
      w4 = add_vertex(s, 4, 0, 1);
  // The room's own surfaces face inward: v1, v2, v3 runs along +x and then +y, so the floor faces
  // up. The floor has to stay first, because the wrong-order picture test cuts the list to one
  // surface and takes that for the floor.
  add(s, 'S', v1, v2, v3, v4, 0, "floor");
  if (closed) add(s, 'S', v5, v8, v7, v6, 0, "ceiling");
  add(s, 'S', v1, v5, v6, v2, 0, "south");
  // Read straight after the south wall is added, while the list size is still that wall's number:
  // 3 in the closed room, 2 in the open one, which has no ceiling. The window needs it as its
  // base.
  const int south = static_cast<int>(s.surfaces.size());
  add(s, 'S', v4, v3, v7, v8, 0, "north");
  if (closed) add(s, 'S', v1, v4, v8, v5, 0, "west");
  add(s, 'S', v2, v6, v7, v3, 0, "east");
  add(s, 'S', w1, w2, w3, w4, south, "window");
  if (block) add_box(s, 2, 4, 2, 3.5, 0.5, 1.5);
  return s;
}

}  // namespace

Scene closed_room_with_table() {
  Scene s = room(true, false);
  s.title = "Closed room with window and table";
  add_box(s, 1.5, 4.5, 1.5, 3.5, 0.7, 0.8);
  // The legs stand 0.1 inside the edge of the table top. Their ends are left out because they
  // would coincide with the floor at z = 0 and the underside of the top at z = 0.7.
  for (double x : {1.6, 4.3})
    for (double y : {1.6, 3.3}) add_box(s, x, x + 0.1, y, y + 0.1, 0, 0.7, "bt");
  return s;
}

Scene closed_room() { return room(true); }
Scene open_room() { return room(false); }

Scene tilted_plates() {
  Scene s;
  s.title = "Tilted plates";
  const double pi = 3.141592653589793;
  // Plate k: centre (0.35k, 0.25k, k), tilted about y by tilt_y and about x
  // by tilt_x (at most 12 degrees, so stacked plates one unit apart never
  // meet); every third one faces down.
  for (int k = 0; k < 6; ++k) {
    double cx = 0.35 * k, cy = 0.25 * k, cz = k;
    double tilt_y = (k % 2 ? 10 : -8) * pi / 180, tilt_x = (k % 3 - 1) * 12 * pi / 180;
    double a = 1.6, b = 1.1;
    // u and w are half edges, so a corner is the centre plus or minus each of them. Both keep a
    // positive x or y part, so p1, p2, p3, p4 runs anticlockwise seen from above and faces up.
    Point3 u{a * std::cos(tilt_y), 0, a * std::sin(tilt_y)};
    Point3 w{0, b * std::cos(tilt_x), b * std::sin(tilt_x)};
    auto corner = [&](double i, double j) {
      return add_vertex(s, cx + i * u.x + j * w.x, cy + i * u.y + j * w.y, cz + i * u.z + j * w.z);
    };
    int p1 = corner(-1, -1), p2 = corner(1, -1), p3 = corner(1, 1), p4 = corner(-1, 1);
    std::string name = "plate" + std::to_string(k + 1);
    if (k % 3 == 2)
      add(s, 'S', p1, p4, p3, p2, 0, name.c_str());
    else
      add(s, 'S', p1, p2, p3, p4, 0, name.c_str());
  }
  // A triangle above the stack: the last plate reaches about z = 5 + 0.28 + 0.23 = 5.51, and the
  // lowest corner here is at 6.4.
  int t1 = add_vertex(s, -0.5, -1.0, 6.6), t2 = add_vertex(s, 2.8, -0.3, 6.4),
      t3 = add_vertex(s, 1.2, 1.6, 6.9);
  add(s, 'O', t1, t2, t3, 0, 0, "");
  return s;
}

namespace {

struct P {
  double x, y, z;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P cross(P a, P b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(P a, P b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Builds a scene in the model's own coordinates; surfaces are turned to face
// along the given direction (their first three corners decide, as in the
// viewer).
class Builder {
 public:
  // Keeps references only, so the scene and the placement must outlive the builder. The scene must
  // have no vertices yet, or its vertex numbers would not match corners_.
  Builder(Scene& s, const Placement& at) : s_(s), at_(at) {}
  int vertex(P p) {
    // The offset is in model units and is added before scaling: 1 with offset 10000 and unit 1000
    // becomes 10001000. Rounding to float here gives the depth picture the same coordinates as the
    // viewer scene, which the order test fills with floats.
    auto place = [&](double v, double o) { return static_cast<double>(static_cast<float>((v + o) * at_.unit)); };
    s_.vertices.push_back({place(p.x, at_.offset.x), place(p.y, at_.offset.y), place(p.z, at_.offset.z)});
    corners_.push_back(p);
    return static_cast<int>(s_.vertices.size());
  }
  // The corners must go round the outline, with at least three of them. Reversing the list keeps
  // the outline and flips the facing: the wall in door_in_wall has a cross product of (18, 0, 0)
  // against a facing of (-1, 0, 0), giving -18, so it is reversed. A product of zero leaves the
  // order as given.
  int surface(char kind, std::vector<int> v, P facing, int base = 0, const char* name = "") {
    const P a = corners_[v[0] - 1], b = corners_[v[1] - 1], c = corners_[v[2] - 1];
    if (dot(cross(b - a, c - a), facing) < 0) std::reverse(v.begin(), v.end());
    s_.surfaces.push_back({kind, {v[0], v[1], v[2], v.size() > 3 ? v[3] : 0}, base, name});
    return static_cast<int>(s_.surfaces.size());
  }
  // Adds four new vertices on each call, even where quads meet, and returns the surface number for
  // use as a base.
  int quad(char kind, P a, P b, P c, P d, P facing, int base = 0, const char* name = "") {
    return surface(kind, {vertex(a), vertex(b), vertex(c), vertex(d)}, facing, base, name);
  }
  // The six faces of a box, facing out.
  void box(char kind, P lo, P hi) {
    // Picks lo or hi for each axis. lo must be the smaller in all three, or the fixed facings
    // below would point into the box.
    auto at = [&](int i, int j, int k) { return P{i ? hi.x : lo.x, j ? hi.y : lo.y, k ? hi.z : lo.z}; };
    quad(kind, at(0, 0, 0), at(0, 1, 0), at(0, 1, 1), at(0, 0, 1), {-1, 0, 0});
    quad(kind, at(1, 0, 0), at(1, 1, 0), at(1, 1, 1), at(1, 0, 1), {1, 0, 0});
    quad(kind, at(0, 0, 0), at(1, 0, 0), at(1, 0, 1), at(0, 0, 1), {0, -1, 0});
    quad(kind, at(0, 1, 0), at(1, 1, 0), at(1, 1, 1), at(0, 1, 1), {0, 1, 0});
    quad(kind, at(0, 0, 0), at(1, 0, 0), at(1, 1, 0), at(0, 1, 0), {0, 0, -1});
    quad(kind, at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1), {0, 0, 1});
  }
  // A plate in z = h facing up.
  int ground(double x0, double y0, double x1, double y1, double h = 0) {
    return quad('S', {x0, y0, h}, {x1, y0, h}, {x1, y1, h}, {x0, y1, h}, {0, 0, 1}, 0, "ground");
  }

 private:
  Scene& s_;
  const Placement& at_;
  // The corners before placement; entry i belongs to vertex number i + 1. Facing is decided from
  // these, so rounding far from the origin cannot flip a narrow facet.
  std::vector<P> corners_;
};

constexpr double kPi = 3.141592653589793;

}  // namespace

Scene tank(const Placement& at) {
  Scene s;
  s.title = "Tank";
  Builder b(s, at);
  b.ground(-2, -2, 2, 2);
  const int n = 360;
  std::vector<int> low, high;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * kPi * k / n;
    low.push_back(b.vertex({std::cos(a), std::sin(a), 0}));
    high.push_back(b.vertex({std::cos(a), std::sin(a), 2}));
  }
  const int top = b.vertex({0, 0, 2});
  for (int k = 0; k < n; ++k) {
    // The modulo joins the last facet to the first. A facet spans one degree, about 0.0175 wide,
    // and its facing is taken at the middle angle.
    const int j = (k + 1) % n;
    const double a = 2 * kPi * (k + 0.5) / n;
    b.surface('S', {low[k], low[j], high[j], high[k]}, {std::cos(a), std::sin(a), 0}, 0, "side");
  }
  for (int k = 0; k < n; ++k) b.surface('S', {top, high[k], high[(k + 1) % n]}, {0, 0, 1}, 0, "top");
  return s;
}

Scene sphere_on_plate(const Placement& at) {
  Scene s;
  s.title = "Sphere on a plate";
  Builder b(s, at);
  b.ground(-2, -2, 2, 2);
  const int bands = 24, around = 48;
  const P centre{0, 0, 1};
  auto point = [&](int band, int k) {
    const double lat = -kPi / 2 + kPi * band / bands, lon = 2 * kPi * k / around;
    return P{centre.x + std::cos(lat) * std::cos(lon), centre.y + std::cos(lat) * std::sin(lon),
             centre.z + std::sin(lat)};
  };
  std::vector<std::vector<int>> ring(bands + 1);
  for (int band = 0; band <= bands; ++band) {
    // The poles get one vertex each, since a full ring there would collapse to a point. The first
    // and last bands are therefore triangles.
    const int count = band == 0 || band == bands ? 1 : around;
    for (int k = 0; k < count; ++k) ring[band].push_back(b.vertex(point(band, k)));
  }
  for (int band = 0; band < bands; ++band)
    for (int k = 0; k < around; ++k) {
      const int j = (k + 1) % around;
      const P mid = point(band, k) - centre;  // outward enough for the facing
      P out = {mid.x + (point(band + 1, j) - centre).x, mid.y + (point(band + 1, j) - centre).y,
               mid.z + (point(band + 1, j) - centre).z};
      if (band == 0)
        b.surface('S', {ring[0][0], ring[1][j], ring[1][k]}, out, 0, "south");
      else if (band == bands - 1)
        b.surface('S', {ring[band][k], ring[band][j], ring[bands][0]}, out, 0, "north");
      else
        b.surface('S', {ring[band][k], ring[band][j], ring[band + 1][j], ring[band + 1][k]}, out, 0,
                  "band");
    }
  return s;
}

Scene door_in_wall(const Placement& at) {
  Scene s;
  s.title = "Door leaf on a door mask on a wall";
  Builder b(s, at);
  b.ground(-4, -3, 4, 3);
  const int wall = b.quad('S', {0, -3, 0}, {0, 3, 0}, {0, 3, 3}, {0, -3, 3}, {-1, 0, 0}, 0, "wall");
  // The leaf has the same four corner positions as the mask, so depth cannot separate them; the
  // base numbers link leaf to mask (3) and mask to wall (2). The wall faces -x, these two +x.
  const int mask = b.quad('M', {0, -1, 0}, {0, 0, 0}, {0, 0, 2}, {0, -1, 2}, {1, 0, 0}, wall, "door");
  b.quad('S', {0, -1, 0}, {0, 0, 0}, {0, 0, 2}, {0, -1, 2}, {1, 0, 0}, mask, "leaf");
  b.box('O', {-2.5, 0.5, 0}, {-1.5, 1.5, 1});
  return s;
}

Scene two_sided_fins(const Placement& at) {
  Scene s;
  s.title = "Two-sided fins";
  Builder b(s, at);
  b.ground(-3, -3, 3, 3);
  for (int k = 0; k < 5; ++k) {
    const double y = -2 + k, x0 = -2 + 0.3 * k, x1 = x0 + 2.5, h = 1 + 0.3 * k;
    // Both passes give the same corner positions, and surface() reverses one of them, so the two
    // sides coincide and face opposite ways.
    for (double side : {-1.0, 1.0})
      b.quad('S', {x0, y, 0}, {x1, y, 0}, {x1, y, h}, {x0, y, h}, {0, side, 0}, 0, "fin");
  }
  for (double side : {-1.0, 1.0})  // one across them
    b.quad('S', {2.8, -2.5, 0}, {2.8, 2.5, 0}, {2.8, 2.5, 0.8}, {2.8, -2.5, 0.8}, {side, 0, 0}, 0, "cross");
  return s;
}

Scene chip_package(const Placement& at) {
  Scene s;
  s.title = "Chip package";
  Builder b(s, at);
  const double mm = 1e-3, um = 1e-6;
  b.box('O', {-4 * mm, -4 * mm, -0.5 * mm}, {4 * mm, 4 * mm, 0});        // substrate
  b.box('O', {-1 * mm, -1 * mm, 0}, {1 * mm, 1 * mm, 0.2 * mm});          // die on it
  // The underside is at 0.25 mm and the top at 0.33 mm, which leaves a gap of 50 micrometres over
  // the die.
  b.box('O', {-1.5 * mm, -1.5 * mm, 0.2 * mm + 50 * um},
        {1.5 * mm, 1.5 * mm, 0.2 * mm + 130 * um});                      // lid above the die
  b.box('O', {2 * mm, -3 * mm, 0}, {3 * mm, -2 * mm, 0.4 * mm});          // a capacitor
  return s;
}

// Near 10000 floats are about 0.001 apart, so at the surveyed placement the board's 1 cm gap to
// the garden wall is only some ten steps wide.
Scene site(const Placement& at) {
  Scene s;
  s.title = "Site";
  Builder b(s, at);
  b.ground(-100, -100, 100, 100);
  b.box('O', {-60, -50, 0}, {-20, -10, 12});
  b.box('O', {10, -70, 0}, {40, -40, 25});
  b.box('O', {-30, 30, 0}, {30, 60, 8});
  b.box('O', {50, 20, 0}, {80, 90, 15});
  b.box('O', {-5, -20, 0}, {-4.7, 10, 3});  // a garden wall, 0.3 m thick
  // A board 1 cm in front of the wall's face x = -5.
  b.quad('O', {-5.01, -10, 0.5}, {-5.01, -6, 0.5}, {-5.01, -6, 2.5}, {-5.01, -10, 2.5}, {-1, 0, 0});
  return s;
}

Scene overhang_and_fins(const Placement& at) {
  Scene s;
  s.title = "Overhang and fins";
  Builder b(s, at);
  b.ground(-1, -6, 6, 6);
  b.quad('S', {0, -5, 0}, {0, 5, 0}, {0, 5, 3}, {0, -5, 3}, {1, 0, 0}, 0, "facade");
  b.box('O', {0, -5, 2.6}, {1.2, 5, 2.8});  // overhang
  for (int k = 0; k < 4; ++k) {
    const double y = -3.5 + 2.3 * k;
    // The fins start in the facade's plane, so their back faces lie on it, and they end 0.2 below
    // the overhang.
    b.box('O', {0, y, 0.3}, {0.8, y + 0.1, 2.4});  // fins
  }
  return s;
}

}  // namespace disptest
