#pragma once

#include <array>
#include <cstdint>

namespace quillan {

class TPDFCustomShading;

// The colours of a shading's parameter t over [t0, t1] in Size even steps (opaque,
// premultiplied), each step's colour worked out the first time a pixel asks for it. A
// gradient a few pixels long shows only a few steps, so its function runs for those and not
// for the whole table: a page of thousands of small shadings with calculator functions would
// otherwise spend its time on colours it never shows.
class TPDFShadingColorTable {
public:
    // Steps of 1/1024 are below what the eye can tell apart on any screen gradient.
    static constexpr int Size = 1024;

    TPDFShadingColorTable(const TPDFCustomShading& shading, double t0, double t1)
        : FShading(shading), FT0(t0), FT1(t1)
    {
    }

    // The colour of the step nearest s, for s in 0…1 from t0 to t1 (clamped; not a number
    // counts as 0).
    std::uint32_t At(double s) const;

private:
    const TPDFCustomShading& FShading;
    double FT0;
    double FT1;
    // 0 marks a step not worked out yet: every colour the shading gives is opaque.
    mutable std::array<std::uint32_t, Size> FColors{};
};

} // namespace quillan
