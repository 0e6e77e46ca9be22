// Where the 256x256 picture goes when it keeps its shape: scaled by the largest
// whole factor that fits an area and centred in it (fullscreen and the
// "Integer scaling" option), so every emulated pixel is the same square.
#pragma once

#include "uScreen.h"

// The largest whole k with 256k fitting both sides; 0 when the area is smaller.
int IntegerScaleFactor(int areaWidth, int areaHeight);

// The picture's rectangle inside the area. An area smaller than the picture
// gets it shrunk to the shorter side instead, still centred.
PictureRectangle IntegerFitRect(const PictureRectangle& area);

// A graphic mode's drawing area on a screen whose free room is maxWidth x
// maxHeight: the mode itself when it fits; otherwise scaled down to fit,
// keeping its shape, and never below the picture's own 256 x 256. With
// integer scaling both sides are whole multiples of 256, so the picture keeps
// a whole factor.
struct FittedMode {
  int width, height;
  bool scaled;  // smaller than the mode asked for
};
FittedMode FitGraphicMode(int width, int height, int maxWidth, int maxHeight, bool integerScaling);
