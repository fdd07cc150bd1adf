#pragma once

#include <cstddef>
#include <cstdint>

namespace quillan {

// The bounds of one resolution level of a tile-component, in that level's own coordinates.
struct TJPXLevelBounds {
    int64_t X0 = 0;
    int64_t Y0 = 0;
    int64_t X1 = 0;
    int64_t Y1 = 0;
};

// One level of the inverse discrete wavelet transform, in place. The top-left of data holds the
// four sub-bands of the level side by side (low-pass columns first in every row, low-pass rows
// first in every column); afterwards it holds the level's interleaved samples.
void JPXInverseWavelet53(int32_t* data, size_t stride, const TJPXLevelBounds& level);
void JPXInverseWavelet97(float* data, size_t stride, const TJPXLevelBounds& level);

} // namespace quillan
