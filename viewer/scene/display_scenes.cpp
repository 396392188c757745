#include "viewer/scene/display_scenes.h"

#include <cmath>

namespace disptest {
namespace {

int add_vertex(Scene& s, double x, double y, double z) {
  s.vertices.push_back({x, y, z});
  return static_cast<int>(s.vertices.size());
}

void add(Scene& s, char kind, int a, int b, int c, int d, int base, const char* name) {
  s.surfaces.push_back({kind, {a, b, c, d}, base, name});
}

// Walls by name; skipped ones are left out. The window lies in wall y = 0.
Scene room(bool closed) {
  Scene s;
  s.title = closed ? "Closed room with window and block" : "Open room with window and block";
  const double X = 6, Y = 5, Z = 3;
  int v1 = add_vertex(s, 0, 0, 0), v2 = add_vertex(s, X, 0, 0), v3 = add_vertex(s, X, Y, 0),
      v4 = add_vertex(s, 0, Y, 0), v5 = add_vertex(s, 0, 0, Z), v6 = add_vertex(s, X, 0, Z),
      v7 = add_vertex(s, X, Y, Z), v8 = add_vertex(s, 0, Y, Z);
  int w1 = add_vertex(s, 2, 0, 1), w2 = add_vertex(s, 2, 0, 2), w3 = add_vertex(s, 4, 0, 2),
      w4 = add_vertex(s, 4, 0, 1);
  add(s, 'S', v1, v2, v3, v4, 0, "floor");
  if (closed) add(s, 'S', v5, v8, v7, v6, 0, "ceiling");
  add(s, 'S', v1, v5, v6, v2, 0, "south");
  const int south = static_cast<int>(s.surfaces.size());
  add(s, 'S', v4, v3, v7, v8, 0, "north");
  if (closed) add(s, 'S', v1, v4, v8, v5, 0, "west");
  add(s, 'S', v2, v6, v7, v3, 0, "east");
  add(s, 'S', w1, w2, w3, w4, south, "window");
  // The block 2..4 x 2..3.5 x 0.5..1.5, faces outward.
  int b[8];
  for (int k = 0; k < 8; ++k)
    b[k] = add_vertex(s, (k == 1 || k == 2 || k == 5 || k == 6) ? 4 : 2, (k % 4 >= 2) ? 3.5 : 2,
                      k < 4 ? 0.5 : 1.5);
  add(s, 'O', b[0], b[3], b[2], b[1], 0, "");
  add(s, 'O', b[4], b[5], b[6], b[7], 0, "");
  add(s, 'O', b[0], b[1], b[5], b[4], 0, "");
  add(s, 'O', b[3], b[7], b[6], b[2], 0, "");
  add(s, 'O', b[0], b[4], b[7], b[3], 0, "");
  add(s, 'O', b[1], b[2], b[6], b[5], 0, "");
  return s;
}

// An axis-aligned box of obstruction faces, facing outward; the faces
// named in `without` ('b' bottom, 't' top) are left out.
void add_box(Scene& s, double x0, double x1, double y0, double y1, double z0, double z1,
             const std::string& without = "") {
  int b[8];
  for (int k = 0; k < 8; ++k)
    b[k] = add_vertex(s, (k == 1 || k == 2 || k == 5 || k == 6) ? x1 : x0, (k % 4 >= 2) ? y1 : y0,
                      k < 4 ? z0 : z1);
  if (without.find('b') == std::string::npos) add(s, 'O', b[0], b[3], b[2], b[1], 0, "");
  if (without.find('t') == std::string::npos) add(s, 'O', b[4], b[5], b[6], b[7], 0, "");
  add(s, 'O', b[0], b[1], b[5], b[4], 0, "");
  add(s, 'O', b[3], b[7], b[6], b[2], 0, "");
  add(s, 'O', b[0], b[4], b[7], b[3], 0, "");
  add(s, 'O', b[1], b[2], b[6], b[5], 0, "");
}

}  // namespace

Scene closed_room_with_table() {
  Scene s = room(true);
  s.title = "Closed room with window and table";
  // Keep the walls and the window; the block's six faces go.
  s.surfaces.resize(s.surfaces.size() - 6);
  s.vertices.resize(s.vertices.size() - 8);
  add_box(s, 1.5, 4.5, 1.5, 3.5, 0.7, 0.8);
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
  int t1 = add_vertex(s, -0.5, -1.0, 6.6), t2 = add_vertex(s, 2.8, -0.3, 6.4),
      t3 = add_vertex(s, 1.2, 1.6, 6.9);
  add(s, 'O', t1, t2, t3, 0, 0, "");
  return s;
}

}  // namespace disptest
