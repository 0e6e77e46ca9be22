/*
 * Packs the 32-bit picture into three-byte pixels and has libpng encode them into a string in
 * memory. The packed copy and its row pointers are ready before the encoder starts, and Append
 * collects the output piece by piece. A failure at setup or during encoding ends in the same
 * exception.
 */
#include "uPng.h"

#include <png.h>

#include <stdexcept>
#include <vector>

#include "uScreen.h"

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// With a null callback libpng would use its own stdio flush and take the string for a FILE.
void Flush(png_structp) {}

// libpng reports errors by longjmp; the handler turns them into an exception
// only after the encoder's state is released (see below).
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// 96 dots per inch, as a new picture of the window's image class carries it.
constexpr png_uint_32 DotsPerMetre = 3780;

}  // namespace

std::string EncodeScreenPng(const uint32_t* picture) {
  std::string out;
  std::vector<png_byte> rows(static_cast<size_t>(ScreenWidth) * ScreenHeight * 3);
  const auto* bytes = reinterpret_cast<const uint8_t*>(picture);
  // Pixel 1 takes bytes 4 to 6 into rows[3] to rows[5]; byte 7 is dropped.
  for (size_t i = 0, n = static_cast<size_t>(ScreenWidth) * ScreenHeight; i < n; ++i) {
    rows[3 * i] = bytes[4 * i];
    rows[3 * i + 1] = bytes[4 * i + 1];
    rows[3 * i + 2] = bytes[4 * i + 2];
  }
  std::vector<png_bytep> rowPointers(ScreenHeight);
  for (int y = 0; y < ScreenHeight; ++y) rowPointers[y] = rows.data() + y * ScreenWidth * 3;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) throw std::runtime_error("the picture cannot be encoded");
  png_infop info = png_create_info_struct(png);
  // An error in a later libpng call returns here with a nonzero value. The vectors are built above
  // this point, so the jump skips no destructor and the throw frees them.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    throw std::runtime_error("the picture cannot be encoded");
  }
  png_set_write_fn(png, &out, Append, Flush);
  png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_pHYs(png, info, DotsPerMetre, DotsPerMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  png_write_image(png, rowPointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}
