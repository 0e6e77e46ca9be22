// png_same A.png B.png: whether two pictures have the same size and the same
// RGB pixels, whatever chunks and filters each writer chose (libpng reads
// both). Status 0 when they do, 1 with the difference, 2 when one is unread.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

namespace {
bool Read(const char* path, png_image& image, std::vector<png_byte>& pixels) {
  image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  pixels.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: png_same A.png B.png\n", stderr);
    return 2;
  }
  png_image a, b;
  std::vector<png_byte> pa, pb;
  for (auto [path, image, pixels] : {std::tuple{argv[1], &a, &pa}, std::tuple{argv[2], &b, &pb}}) {
    if (!Read(path, *image, *pixels)) {
      std::fprintf(stderr, "%s: %s\n", path, image->message);
      return 2;
    }
  }
  if (a.width != b.width || a.height != b.height) {
    std::fprintf(stderr, "sizes %ux%u and %ux%u\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  const size_t row = 3 * a.width;
  unsigned differ = 0;
  for (size_t y = 0; y < a.height; ++y)
    differ += !std::equal(pa.begin() + y * row, pa.begin() + (y + 1) * row, pb.begin() + y * row);
  if (differ) {
    std::fprintf(stderr, "%u of %u rows differ\n", differ, a.height);
    return 1;
  }
  std::printf("the pictures are equal (%ux%u)\n", a.width, a.height);
  return 0;
}
