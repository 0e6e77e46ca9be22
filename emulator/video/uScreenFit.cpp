/*
 * Sizes the picture by whole factors of 256 and shrinks graphic modes that exceed the room.
 */
#include "uScreenFit.h"

#include <algorithm>

int IntegerScaleFactor(int areaWidth, int areaHeight) {
  if (areaWidth <= 0 || areaHeight <= 0) return 0;
  return std::min(areaWidth / ScreenWidth, areaHeight / ScreenHeight);
}

PictureRectangle IntegerFitRect(const PictureRectangle& area) {
  const int k = IntegerScaleFactor(area.width, area.height);
  int w = k * ScreenWidth, h = k * ScreenHeight;
  // A 300 x 200 area has factor 0, so the picture becomes 200 x 200, starting 50 from the left.
  if (k == 0) w = h = std::max(0, std::min(area.width, area.height));
  return {area.left + (area.width - w) / 2, area.top + (area.height - h) / 2, w, h};
}

FittedMode FitGraphicMode(int width, int height, int maxWidth, int maxHeight, bool integerScaling) {
  if (width <= maxWidth && height <= maxHeight) return {width, height, false};
  const double f = std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
  int w = std::max(ScreenWidth, static_cast<int>(width * f));
  int h = std::max(ScreenHeight, static_cast<int>(height * f));
  // For 1024 x 512 in 800 x 600, f is 0.78125: 800 x 400, which rounds down here to 768 x 256.
  if (integerScaling) {
    w = std::max(1, w / ScreenWidth) * ScreenWidth;
    h = std::max(1, h / ScreenHeight) * ScreenHeight;
  }
  return {w, h, true};
}
