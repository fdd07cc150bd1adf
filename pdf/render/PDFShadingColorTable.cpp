/*
 * Finds a gradient's colour by rounding to the nearest table step.
 */
#include "PDFShadingColorTable.h"

#include "pdf/content/shadings/PDFShading.h"

#include <algorithm>
#include <cmath>

namespace quillan {

std::uint32_t TPDFShadingColorTable::At(double s) const
{
    // For s = 0.5, 511.5 plus 0.5 gives step 512.
    const int index = static_cast<int>(std::clamp(std::isfinite(s) ? s : 0.0, 0.0, 1.0) * (Size - 1) + 0.5);
    std::uint32_t& color = FColors[size_t(index)];
    if (color == 0)
        color = FShading.GetColor({FT0 + (FT1 - FT0) * index / (Size - 1)});
    return color;
}

} // namespace quillan
