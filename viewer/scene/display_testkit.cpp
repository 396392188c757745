/*
 * Turns small scenes into geometry text and back, runs the built viewer as a child process and
 * loads what it leaves behind for comparison. A test typically writes geometry_text into a
 * TempDir, passes that folder to run_glarion, then hands the resulting files to read_picture or
 * read_sequences. The functions share no state beyond the folder, so it must outlive every read.
 * Unreadable input mostly shows up as an empty result, not as an error.
 */
#include "viewer/scene/display_testkit.h"

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace disptest {

// mkdtemp replaces the X's in place, so the template must be a writable array. On failure path
// stays empty, and the destructor then removes nothing.
TempDir::TempDir() {
  char tmpl[] = "/tmp/display_test_XXXXXX";
  if (mkdtemp(tmpl)) path = tmpl;
}

TempDir::~TempDir() {
  if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
}

// The temporary stream is closed at the end of the statement, so the file is complete when a child
// process opens it.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string geometry_text(const Scene& scene) {
  std::string t = "T " + scene.title + "\nF 3\n";
  char line[160];
  for (std::size_t i = 0; i < scene.vertices.size(); ++i) {
    const Point3& p = scene.vertices[i];
    // Nine significant digits bring a single-precision coordinate back exactly. Numbers start at 1
    // because surfaces refer to vertices that way.
    std::snprintf(line, sizeof line, "V %4zu %9.9g %9.9g %9.9g\n", i + 1, p.x, p.y, p.z);
    t += line;
  }
  for (std::size_t i = 0; i < scene.surfaces.size(); ++i) {
    const SceneSurface& s = scene.surfaces[i];
    // Obstructions carry only corners, but share one running number with the other surfaces: after
    // two S lines the first O line is number 3.
    if (s.kind == 'O')
      std::snprintf(line, sizeof line, "O %4zu %4d %4d %4d %4d\n", i + 1, s.v[0], s.v[1], s.v[2],
                    s.v[3]);
    else
      std::snprintf(line, sizeof line, "%c %4zu %4d %4d %4d %4d %4d %4d  0.9  %s\n",
                    s.kind == 'M' ? 'M' : 'S', i + 1, s.v[0], s.v[1], s.v[2], s.v[3], s.base, 0,
                    s.name.c_str());
    t += line;
  }
  return t + "E\n";
}

Scene scene_of_vertex_form(const std::string& text) {
  Scene scene;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string id;
    if (!(words >> id)) continue;
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(id[0])));
    int nr = 0;
    if (kind == 'E') break;
    if (kind == 'V') {
      Point3 p{};
      words >> nr >> p.x >> p.y >> p.z;
      scene.vertices.push_back(p);
    } else if (kind == 'S' || kind == 'M' || kind == 'N' || kind == 'O') {
      // S, M and N lines all come back as kind 'S'; the base alone tells a subsurface or mask from
      // a plain surface. Names are not read.
      SceneSurface s{kind == 'O' ? 'O' : 'S', {0, 0, 0, 0}, 0, ""};
      words >> nr >> s.v[0] >> s.v[1] >> s.v[2] >> s.v[3];
      if (kind != 'O') words >> s.base;
      scene.surfaces.push_back(s);
    }
  }
  return scene;
}

namespace {

// The lines of a text without comments (tokens from "!" or "/" on).
std::vector<std::vector<std::string>> token_lines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  std::string line, word;
  while (std::getline(in, line)) {
    for (char& ch : line)
      if (ch == ',' || ch == '\t' || ch == '\r') ch = ' ';
    std::istringstream words(line);
    std::vector<std::string> tokens;
    while (words >> word && word[0] != '!' && word[0] != '/') tokens.push_back(word);
    // Lines left blank are dropped, so callers may index the first token of every line without a
    // check.
    if (!tokens.empty()) lines.push_back(tokens);
  }
  return lines;
}

}  // namespace

Scene scene_of_shape_form(const std::string& text) {
  const double deg = 3.141592653589793 / 180;
  Scene scene;
  auto lines = token_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(lines[i][0][0])));
    if (kind == 'E') break;
    if (kind != 'S' && kind != 'M' && kind != 'N' && kind != 'O') continue;
    const std::vector<std::string>& head = lines[i];
    char shape = static_cast<char>(std::toupper(static_cast<unsigned char>(head.at(2)[0])));
    int base = kind == 'O' ? 0 : std::atoi(head.at(3).c_str());
    // The placement and the dimensions follow on the next lines.
    std::vector<double> v;
    // Five placement values (x0, y0, z0, azimuth, tilt) plus two lengths for R, three corner pairs
    // for T or four for Q: 7, 11 or 13 numbers.
    std::size_t need = 5 + (shape == 'R' ? 2 : shape == 'T' ? 6 : 8);
    // Advances the outer index too, so number lines are consumed here and never taken for a
    // surface head.
    while (v.size() < need && ++i < lines.size())
      for (const std::string& t : lines[i]) v.push_back(std::atof(t.c_str()));
    if (v.size() < need) break;
    std::vector<std::pair<double, double>> pq;
    if (shape == 'R')
      pq = {{0, v[6]}, {0, 0}, {v[5], 0}, {v[5], v[6]}};
    else
      for (std::size_t k = 5; k + 1 < need; k += 2) pq.push_back({v[k], v[k + 1]});
    double a = v[3] * deg, t = v[4] * deg;
    int first = static_cast<int>(scene.vertices.size()) + 1;
    for (std::size_t k = 0; k < 4; ++k) {
      // A triangle repeats its third corner as the fourth vertex, which keeps four vertices per
      // surface while its v[3] stays 0.
      auto [p, q] = pq[std::min(k, pq.size() - 1)];
      // With azimuth 0 and tilt 90, p runs along -x and q straight up: an R of 2 by 3 has its
      // corner (2, 0) at (x0 - 2, y0, z0) and its corner (0, 3) at (x0, y0, z0 + 3).
      scene.vertices.push_back({v[0] - p * std::cos(a) - q * std::cos(t) * std::sin(a),
                                v[1] + p * std::sin(a) - q * std::cos(t) * std::cos(a),
                                v[2] + q * std::sin(t)});
    }
    scene.surfaces.push_back({kind == 'O' ? 'O' : 'S',
                              {first, first + 1, first + 2, pq.size() == 4 ? first + 3 : 0},
                              base,
                              ""});
  }
  return scene;
}

RunResult run_glarion(const TempDir& dir, const std::vector<std::string>& args) {
  RunResult result;
  const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
  pid_t pid = fork();
  if (pid == 0) {
    // The child leaves through _exit, so it neither flushes stdio buffers copied from the test nor
    // runs its exit handlers.
    if (chdir(dir.path.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    std::string prog = PROG_Glarion;
    argv.push_back(prog.data());
    // execv wants mutable strings, and argv points into this copy, so it must not change size
    // afterwards.
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(prog.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal is reported as the shell does: signal 6 gives 134.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = read_file(out);
  result.err = read_file(err);
  return result;
}

Picture read_picture(const std::string& path) {
  Picture picture;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return picture;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng errors jump back to this point; clearing the pixels makes ok() false for a picture that
  // broke off halfway.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::fclose(f);
    picture.pixels.clear();
    return picture;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  // Other sizes or formats leave pixels empty. With 8-bit palette data and no transformation set,
  // each row is 640 bytes of raw colour indices.
  if (png_get_image_width(png, info) == 640 && png_get_image_height(png, info) == 480 &&
      png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8) {
    picture.pixels.resize(640u * 480u);
    for (int y = 0; y < 480; ++y) png_read_row(png, picture.pixels.data() + y * 640, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return picture;
}

// Picture::at does not check bounds, so both pictures must be ok() before they are compared.
int drawing_area_differences(const Picture& a, const Picture& b) {
  int n = 0;
  for (int y = 0; y < 464; ++y)
    for (int x = 112; x < 640; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

int drawing_area_count(const Picture& p, int c) {
  int n = 0;
  for (int y = 0; y < 464; ++y)
    for (int x = 112; x < 640; ++x) n += p.at(x, y) == c;
  return n;
}

std::vector<std::vector<int>> read_sequences(const std::string& path) {
  std::vector<std::vector<int>> all;
  std::istringstream in(read_file(path));
  std::string line;
  bool open = false;
  while (std::getline(in, line)) {
    if (line.empty()) {
      open = false;
      continue;
    }
    // A list starts at its first number, not at the blank line, so repeated or trailing blank
    // lines add no empty lists: 3, 5, blank, blank, 2 gives {3, 5} and {2}.
    if (!open) all.emplace_back();
    open = true;
    all.back().push_back(std::atoi(line.c_str()));
  }
  return all;
}

}  // namespace disptest
