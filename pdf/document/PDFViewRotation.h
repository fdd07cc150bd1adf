#pragma once

#include <cstdint>

namespace quillan {

// How the viewer turns every page, on top of the page's own rotation.
enum TPDFViewRotation : uint8_t { ra0, raPlus90, raMinus90, ra180 };

// The rotation in degrees: 0, 90, -90 or 180.
inline int32_t PDFViewRotationDegrees(TPDFViewRotation rotation)
{
    switch (rotation) {
    case raPlus90:
        return 90;
    case raMinus90:
        return -90;
    case ra180:
        return 180;
    default:
        return 0;
    }
}

} // namespace quillan
