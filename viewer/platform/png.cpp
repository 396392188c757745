// Pictures of the screen: an 8-bit palette PNG of the 640 x 480 frame with
// the palette as shown (8-bit levels), written through write_output, so a
// failure leaves no half file.
#include <png.h>

#include <cstdio>
#include <string>

#include "viewer/platform/driver.h"
#include "viewer/platform/outfile.h"
#include "viewer/platform/platform.h"

namespace plat {
namespace {

// The library's own report of a failure ("libpng error: Write Error") is left
// out: the caller names the picture and the reason.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

bool write_rows(std::FILE* f) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    const Rgb c = palette_rgb(i);
    colours[i] = {c.r, c.g, c.b};
  }
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  png_byte row[kScreenWidth];
  const std::uint8_t* pixels = frame();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) row[x] = pixels[y * kScreenWidth + x] & 15;
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool save_png(const std::string& path) { return write_output(path, write_rows); }

}  // namespace plat
