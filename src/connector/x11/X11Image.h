#pragma once

#include "connector/Screen.h"

#include <X11/Xlib.h>

// Converts a ZPixmap image of a TrueColor (or DirectColor) visual, whose
// channels sit where the masks say, to 0x00RRGGBB pixels: 16-, 24- and 32-bit
// pixels in either byte order, channels of any width scaled to 8 bits. False,
// and image untouched, for other pixel sizes.
bool ConvertXImage(
    const XImage& source, unsigned long redMask, unsigned long greenMask, unsigned long blueMask, TPixelImage& image);
