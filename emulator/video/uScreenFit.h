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
