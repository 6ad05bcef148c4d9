// Fitting a picture into a rectangle: the one placement rule every renderer follows.
#pragma once

#include "platform/media/com/Window.h"

namespace aspect_ratio {
// The largest rectangle of the picture's shape that fits in area, centred in it. An empty
// picture or area gives an empty rectangle at the area's top-left corner.
RECT Fit(SIZE picture, const RECT& area);
// The picture's place in area: fitted when keepAspect, else the whole area (stretched).
RECT Place(SIZE picture, const RECT& area, bool keepAspect);
// The parts of area that picture (inside it) leaves uncovered, as up to four rectangles:
// the band above, the band below, then left and right of the picture. Returns how many.
int Borders(const RECT& picture, const RECT& area, RECT (&out)[4]);
} // namespace aspect_ratio
