// Fitting a picture into a rectangle, centred, its shape kept.
#include "platform/media/render/PictureFit.h"

#include <cstdint>

namespace aspect_ratio {
RECT Fit(SIZE picture, const RECT& area)
{
    const std::int64_t areaW = area.right - area.left;
    const std::int64_t areaH = area.bottom - area.top;
    if (picture.cx <= 0 || picture.cy <= 0 || areaW <= 0 || areaH <= 0)
        return RECT{area.left, area.top, area.left, area.top};
    // Compare areaW / areaH with cx / cy in integers so that equal shapes give the whole area.
    std::int64_t w = areaW;
    std::int64_t h = areaH;
    if (areaW * picture.cy > areaH * picture.cx)
        w = (areaH * picture.cx + picture.cy / 2) / picture.cy; // pillarbox: bars left and right
    else if (areaW * picture.cy < areaH * picture.cx)
        h = (areaW * picture.cy + picture.cx / 2) / picture.cx; // letterbox: bars above and below
    if (w < 1)
        w = 1;
    if (h < 1)
        h = 1;
    const auto left = static_cast<LONG>(area.left + (areaW - w) / 2);
    const auto top = static_cast<LONG>(area.top + (areaH - h) / 2);
    return RECT{left, top, static_cast<LONG>(left + w), static_cast<LONG>(top + h)};
}

RECT Place(SIZE picture, const RECT& area, bool keepAspect)
{
    if (keepAspect)
        return Fit(picture, area);
    if (area.right <= area.left || area.bottom <= area.top)
        return RECT{area.left, area.top, area.left, area.top};
    return area;
}
int Borders(const RECT& picture, const RECT& area, RECT (&out)[4])
{
    if (picture.right <= picture.left || picture.bottom <= picture.top) {
        out[0] = area;
        return area.right > area.left && area.bottom > area.top ? 1 : 0;
    }
    int count = 0;
    auto add = [&](LONG l, LONG t, LONG r, LONG b) {
        if (r > l && b > t)
            out[count++] = RECT{l, t, r, b};
    };
    add(area.left, area.top, area.right, picture.top);
    add(area.left, picture.bottom, area.right, area.bottom);
    add(area.left, picture.top, picture.left, picture.bottom);
    add(picture.right, picture.top, area.right, picture.bottom);
    return count;
}
} // namespace aspect_ratio
