/*
 * Turns view-space vertices into pixels under the current zoom and centre, chooses the fill
 * colours, and answers the mouse: zooming, panning, turning the view and finding the surface under
 * a pixel. The functions share the global explore, which start_exploring fills from the options
 * and the model. Each run of place_on_screen records its scale and view-space centre there;
 * zoom_about and pan_by work from that record and store a new world centre, which takes effect at
 * the next placement. Keeping the centre in world coordinates lets it stay on the same model point
 * when the view turns.
 */
#include "viewer/scene/explore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "viewer/console/grcons.h"
#include "viewer/console/vga.h"
#include "viewer/platform/platform.h"
#include "viewer/scene/display.h"
#include "viewer/scene/draw.h"

namespace viewer {

// The scale is 0 until the first placement, which zoom_about and pan_by take as a sign to do
// nothing.
ExploreState explore;

namespace {

constexpr double kZoomStep = 1.25;
constexpr double kDegreesPerPixel = 0.5;
// Stopping short of the vertical keeps the azimuth recoverable: at length 1000 and 89 degrees
// about 17 units are left in the horizontal plane, enough to survive rounding to whole numbers.
constexpr double kMaxElevation = 89.0;
// Pixel coordinates are kept within this, so that far-off vertices of a
// zoomed picture cannot overflow; clipping cuts them off the area anyway.
constexpr double kPixelLimit = 1e7;
// A turned view point keeps at least this length, so that its whole-number
// components still give the direction to a small fraction of a degree.
constexpr double kOrbitLength = 1000;

struct D3 {
  double x, y, z;
};
// The operands are widened before the subtraction, so the difference of two close coordinates is
// not rounded to single precision.
D3 diff(const Vec3& a, const Vec3& b) {
  return {static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y,
          static_cast<double>(a.z) - b.z};
}

// The corner normal at q of the triangle p, q, r, as the splitting tool
// computes it; false when the corner has (next to) no area.
bool corner_normal(const Vec3& p, const Vec3& q, const Vec3& r, D3& n) {
  // The normal is (r - q) x (p - q). For p (0,0,0), q (1,0,0), r (1,1,0) this is (0,1,0) x
  // (-1,0,0) = (0,0,1), so corners running anticlockwise point towards the onlooker.
  const D3 u = diff(r, q), w = diff(p, q);
  n = {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
  const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (length <= 1e-12) return false;
  n = {n.x / length, n.y / length, n.z / length};
  return true;
}

// The drawing area's pixel rectangle, as a start and a size.
struct Area {
  double left, top, width, height;
  double cx() const { return left + width / 2; }
  double cy() const { return top + height / 2; }
};
Area draw_area() {
  const ClipRect c = drawing_area();
  // Both edges of the clip rectangle belong to the area, hence the added 1: columns 112 to 639 are
  // 528 wide, with the centre at 376.
  return {1.0 * c.left, 1.0 * c.top, c.right - c.left + 1.0, c.bottom - c.top + 1.0};
}

// View-space x, y of a world point, through a vertex whose world and view
// coordinates are both known (whatever offset the view transform adds).
void to_view(const ViewMatrix& M, const Vec3& world, const Vec3& view, const double p[3],
             double out[2]) {
  // Only the difference from the reference vertex is rotated, and its known view position is added
  // back, so the offset of the view transform is never needed.
  const double d[3] = {p[0] - world.x, p[1] - world.y, p[2] - world.z};
  for (int k = 0; k < 2; ++k)
    out[k] = (k == 0 ? view.x : view.y) + M.m[k][0] * d[0] + M.m[k][1] * d[1] + M.m[k][2] * d[2];
}

// The world point at view-space x, y (at the depth of the reference vertex).
void to_world(const ViewMatrix& M, const Vec3& world, const Vec3& view, const double v[2],
              double out[3]) {
  // Goes back with the transpose of the first two rows of M, which undoes to_view as long as these
  // rows have unit length and are perpendicular. The depth difference is taken as zero.
  const double d[2] = {v[0] - view.x, v[1] - view.y};
  for (int k = 0; k < 3; ++k)
    out[k] = (k == 0 ? world.x : k == 1 ? world.y : world.z) + M.m[0][k] * d[0] + M.m[1][k] * d[1];
}

double clamp_pixel(double v) { return std::clamp(v, -kPixelLimit, kPixelLimit); }

// Moves the view-space centre to v, as a world centre.
void set_view_centre(const double v[2], const ViewMatrix& M, const Vec3* xyz, const Vec3* xyzt) {
  // Vertex 1 is the reference, so the model must have at least one vertex.
  to_world(M, xyz[1], xyzt[1], v, explore.centre);
  explore.has_centre = true;
}

}  // namespace

bool quad_is_warped(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  const Vec3 corner[4] = {a, b, c, d};
  Vec3 sum = corner[0];
  for (int k = 1; k < 4; ++k)
    sum = {sum.x + corner[k].x, sum.y + corner[k].y, sum.z + corner[k].z};
  const Vec3 p{sum.x * 0.25f, sum.y * 0.25f, sum.z * 0.25f};
  float largest = 0;
  for (const Vec3& v : corner) {
    const Vec3 e{v.x - p.x, v.y - p.y, v.z - p.z};
    largest = std::fmax(largest, e.x * e.x + e.y * e.y + e.z * e.z);
  }
  const float radius = std::sqrt(largest);
  D3 k[4];
  // This also guards the division by radius below: four corners on one spot have radius 0, but no
  // corner area either, and return here.
  for (int i = 0; i < 4; ++i)
    if (!corner_normal(corner[i], corner[(i + 1) % 4], corner[(i + 2) % 4], k[i])) return true;
  const D3 mean{(k[0].x + k[1].x + k[2].x + k[3].x) * 0.25, (k[0].y + k[1].y + k[2].y + k[3].y) * 0.25,
                (k[0].z + k[1].z + k[2].z + k[3].z) * 0.25};
  const double plane = mean.x * p.x + mean.y * p.y + mean.z * p.z;
  for (const Vec3& v : corner) {
    // The distance is taken relative to the farthest corner, so the result does not depend on the
    // model's size. A unit square with one corner lifted by 0.0001 has its corners 0.000025 off
    // the mean plane; over a radius of 0.707 that is about 3.5e-5, well above FLAT_LIMIT.
    const float e = static_cast<float>((mean.x * v.x + mean.y * v.y + mean.z * v.z - plane) / radius);
    if (std::fabs(e) > FLAT_LIMIT) return true;
  }
  return false;
}

void start_exploring(const SurfaceRecord3D* srf, const Vec3* xyz) {
  const plat::Options& o = plat::options();
  explore.hide_back = o.hide_back;
  explore.colour_mode = std::clamp(o.colour_mode, 0, COLOUR_MODES - 1);
  explore.zoom = std::clamp(o.zoom, 1.0, plat::kMaxZoom);
  explore.has_centre = o.centre.has_value();
  for (int k = 0; k < 3; ++k) explore.centre[k] = o.centre ? (*o.centre)[k] : 0;
  explore.warped.assign(static_cast<std::size_t>(_ntot) + 1, 0);
  for (int i = 1; i <= _ntot; ++i) {
    const SurfaceRecord3D& r = srf[i];
    // Three points always lie in one plane, so triangles keep the 0 set above.
    if (r.nv == 4)
      explore.warped[i] = quad_is_warped(xyz[r.v[0]], xyz[r.v[1]], xyz[r.v[2]], xyz[r.v[3]]);
  }
}

// A surface seen exactly edge-on, with a cosine of 0, does not count as hidden.
bool hidden_surface(const SurfaceRecord3D& r) { return explore.hide_back && r.ctheta < 0; }

int fill_colour(int s, const SurfaceRecord3D& r) {
  const int shade = shade_colour(r.ctheta);
  switch (explore.colour_mode) {
    case COLOUR_BY_EMITTANCE:
      // Emittances take colours 1 to 10: 0.35 gives 1 + 3 = 4, and 1.0 would give tenth 10 but is
      // held at 9, so it shares colour 10 with 0.9.
      if (r.type == OBSO) return NO_EMITTANCE_COLOUR;
      // Tenths as written: 0.9 is stored as 0.89999998 and still belongs to 0.9-1.0.
      return 1 + std::clamp(static_cast<int>(10.0 * r.emit + 1e-5), 0, 9);
    case COLOUR_BY_KIND:
      switch (r.type) {
        case SUBS: return KIND_SUBSURFACE_COLOUR;
        case MASK: return KIND_MASK_COLOUR;
        case NULS: return KIND_NULL_COLOUR;
        case OBSO: return KIND_OBSTRUCTION_COLOUR;
        default: return KIND_RADIATING_COLOUR;
      }
    case COLOUR_BY_FLATNESS:
      // A surface number beyond the flags falls back to the plain shade instead of reading past
      // the end.
      return s < static_cast<int>(explore.warped.size()) && explore.warped[s] ? WARPED_COLOUR : shade;
    default:
      return shade;
  }
}

void place_on_screen(const ViewMatrix& M, int n, const Vec3* xyz, const Vec3* xyzt, ScreenPoint* pt) {
  if (n < 1) return;
  double xmin = xyzt[1].x, xmax = xmin, ymin = xyzt[1].y, ymax = ymin;
  for (int j = 2; j <= n; ++j) {
    xmin = std::min<double>(xmin, xyzt[j].x), xmax = std::max<double>(xmax, xyzt[j].x);
    ymin = std::min<double>(ymin, xyzt[j].y), ymax = std::max<double>(ymax, xyzt[j].y);
  }
  const Area a = draw_area();
  // The fitted scale, rounded to single precision as the fit rounds it.
  const float sx = static_cast<float>((a.width - 8) / (xmax - xmin));
  // Eight pixels of each dimension stay free. In an area of 528 by 464, a model 6 wide and 1 high
  // gets 520/6 and 456/1, and the smaller one, about 86.7, lets both directions fit.
  const float sy = static_cast<float>((a.height - 8) / (ymax - ymin));
  double s = std::min(sx, sy);
  // A zero extent in one direction gives an infinite scale there and the other direction decides;
  // only when both are zero does infinity remain.
  if (!std::isfinite(s)) s = 1;  // every point on one spot
  explore.scale = s * explore.zoom;
  if (explore.has_centre) {
    to_view(M, xyz[1], xyzt[1], explore.centre, explore.view_centre);
  } else {
    explore.view_centre[0] = (xmin + xmax) / 2;
    explore.view_centre[1] = (ymin + ymax) / 2;
  }
  // Scale and view centre are already recorded at this point, so zooming or panning can start from
  // the fitted picture too. Comparing with exactly 1 works because the clamps and reset_zoom yield
  // that very value.
  if (explore.zoom == 1 && !explore.has_centre) {
    fit_to_area(AREA_DRAW, n, xyzt, pt);
    return;
  }
  const double S = explore.scale, cx = explore.view_centre[0], cy = explore.view_centre[1];
  for (int j = 1; j <= n; ++j) {
    // Clamping comes before the conversion to whole numbers, which is undefined for values out of
    // range. View y grows upwards and pixel rows downwards, hence the minus for Y.
    const double X = clamp_pixel(a.cx() + S * (xyzt[j].x - cx));
    const double Y = clamp_pixel(a.cy() - S * (xyzt[j].y - cy));
    pt[j] = {static_cast<std::int32_t>(std::floor(X + 0.5)), static_cast<std::int32_t>(std::floor(Y + 0.5))};
  }
}

void zoom_about(int notches, int px, int py, const ViewMatrix& M, const Vec3* xyz, const Vec3* xyzt) {
  const double old_zoom = explore.zoom;
  const double zoom = std::clamp(old_zoom * std::pow(kZoomStep, notches), 1.0, plat::kMaxZoom);
  if (zoom == old_zoom || explore.scale <= 0) return;
  const Area a = draw_area();
  // The model point under the pointer must satisfy old centre + dx/S = new centre + dx/S2. With dx
  // 100, S 2 and S2 2.5 the centre moves by 50 - 40 = 10. The recorded scale stays the old one, so
  // a placement has to run before the next call.
  const double S = explore.scale, S2 = S / old_zoom * zoom;
  const double dx = px - a.cx(), dy = a.cy() - py;
  const double v[2] = {explore.view_centre[0] + dx / S - dx / S2, explore.view_centre[1] + dy / S - dy / S2};
  explore.zoom = zoom;
  set_view_centre(v, M, xyz, xyzt);
}

void pan_by(int dx, int dy, const ViewMatrix& M, const Vec3* xyz, const Vec3* xyzt) {
  // A drag of no length must not set a centre, or the picture would leave the fitted path of
  // place_on_screen.
  if (explore.scale <= 0 || (dx == 0 && dy == 0)) return;
  // The centre moves against the drag: at a scale of 2, dragging 40 pixels right takes it 20 units
  // left. The sign of dy is opposite because rows grow downwards.
  const double v[2] = {explore.view_centre[0] - dx / explore.scale,
                       explore.view_centre[1] + dy / explore.scale};
  set_view_centre(v, M, xyz, xyzt);
}

void reset_zoom() {
  // Both are needed to get back to the fit: zooming out to 1 with the wheel keeps the centre. The
  // old coordinates may stay, as they are not read while has_centre is false.
  explore.zoom = 1;
  explore.has_centre = false;
}

std::int16_t whole_view_component(double v) {
  return static_cast<std::int16_t>(std::nearbyint(std::clamp(v, -1.0 * VIEW_LIMIT, 1.0 * VIEW_LIMIT)));
}

// Works in angles. From (-4,-3,2), azimuth -143.1 and elevation 21.8 degrees, a drag of 60, -20
// leads to -173.1 and 11.8. A view point at the origin counts as azimuth and elevation 0.
ViewPoint orbit(const ViewPoint& from, int dx, int dy) {
  const double x = from.x, y = from.y, z = from.z;
  const double length = std::sqrt(x * x + y * y + z * z);
  const double pi = std::acos(-1.0);
  double azimuth = std::atan2(y, x) * 180 / pi;
  double elevation = length > 0 ? std::asin(std::clamp(z / length, -1.0, 1.0)) * 180 / pi : 0;
  // Dragging right turns the model to the right: the view point goes the other way.
  azimuth -= dx * kDegreesPerPixel;
  elevation = std::clamp(elevation + dy * kDegreesPerPixel, -kMaxElevation, kMaxElevation);
  const double L = std::clamp(length, kOrbitLength, 1.0 * VIEW_LIMIT);
  const double a = azimuth * pi / 180, e = elevation * pi / 180;
  return {whole_view_component(L * std::cos(e) * std::cos(a)),
          whole_view_component(L * std::cos(e) * std::sin(a)), whole_view_component(L * std::sin(e))};
}

int surface_at(int x, int y, const std::int32_t* seq, int count, const SurfaceRecord3D* srf,
               const ScreenPoint* pt) {
  // Later surfaces are painted over earlier ones, so going backwards the first hit is the visible
  // one. Edge-on surfaces are passed over because they have no fill; 0 can mean no hit since
  // surfaces count from 1.
  for (int k = count; k >= 1; --k) {
    const int s = seq[k];
    const SurfaceRecord3D& r = srf[s];
    if (r.ctheta == 0 || hidden_surface(r)) continue;
    ScreenPoint points[5];
    surface_points(r, pt, points);
    if (polygon_covers(r.nv, points, x, y)) return s;
  }
  return 0;
}

void show_colour_legend() {
  struct Swatch {
    const char* label;
    int colour;
  };
  std::vector<Swatch> swatches;
  const char* title = nullptr;
  static const char* const tenths[] = {".0", ".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9"};
  if (explore.colour_mode == COLOUR_BY_EMITTANCE) {
    title = " Emittance from";
    for (int k = 0; k < 10; ++k) swatches.push_back({tenths[k], 1 + k});
    swatches.push_back({"obstruction", NO_EMITTANCE_COLOUR});
  } else if (explore.colour_mode == COLOUR_BY_KIND) {
    title = " Kind:";
    swatches = {{"radiating", KIND_RADIATING_COLOUR}, {"subsurface", KIND_SUBSURFACE_COLOUR},
                {"mask", KIND_MASK_COLOUR}, {"null surface", KIND_NULL_COLOUR},
                {"obstruction", KIND_OBSTRUCTION_COLOUR}};
  } else {
    return;
  }
  std::string text = title;
  std::vector<int> starts;
  // Each label gets a blank on both sides, and its start is noted after the separating blank. "
  // Kind:" is 6 long, so "radiating" starts at column 7, fills 11 cells, and the next label starts
  // at 19.
  for (const Swatch& s : swatches) {
    text += ' ';
    starts.push_back(static_cast<int>(text.size()));
    text += std::string(" ") + s.label + " ";
  }
  gr_status_text(text.c_str());
  gr_store_cursor();
  // Painting the swatches moves the cursor and selects the prompt area, so the area in use is
  // remembered here and selected again at the end.
  const int back = console.current ? console.current->area : AREA_PANEL;
  gr_select_area(AREA_PROMPT);
  for (std::size_t k = 0; k < swatches.size(); ++k) {
    const int width = static_cast<int>(std::string(swatches[k].label).size()) + 2;
    const int colour = swatches[k].colour;
    // Dark swatches carry white text, light ones black.
    const bool dark = colour <= 4 || colour == 11 || colour == 12;
    // The text is already on the line; its cells are painted again one by one with the swatch
    // colour behind them, stopping at the right edge of the screen.
    for (int c = 0; c < width && starts[k] + c < SCREEN_COLS; ++c) {
      gr_set_cursor(starts[k] + c, 0);
      vga_cell_background(colour);
      vga_draw_glyph(static_cast<unsigned char>(text[starts[k] + c]), dark ? COLOUR_WHITE : COLOUR_BLACK);
    }
  }
  gr_select_area(back);
}

}  // namespace viewer
