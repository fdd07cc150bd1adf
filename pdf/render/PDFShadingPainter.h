#pragma once

#include "pdf/content/shadings/PDFShading.h"
#include "platform/PDFCanvas.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quillan {

class TPDFMeshShading;

// The pixels a painter writes: premultiplied 0xAARRGGBB words of a bitmap that covers a
// rectangle of the device, with the matrices between shading space and its pixels.
struct TPDFShadingRaster {
    std::uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    // Shading space to the bitmap's pixels (device pixels moved to the bitmap's origin).
    TPDFTransformationMatrix ToPixels;
    // Set when the work must stop; painters test it now and then.
    std::function<bool()> Cancel;

    std::uint32_t* Row(int y) const { return Pixels + std::size_t(y) * std::size_t(Width); }
};

// Paints a shading into a bitmap of device pixels, sample by sample, so that every shading
// type is drawn with its exact geometry and colours and without seams. The renderer uses
// the bitmap as the brush of a fill, or draws it for sh.
class TPDFShadingPainter {
public:
    // Colours along a gradient's parameter are looked up in a table of this many entries:
    // steps of 1/1024 are below what the eye can tell apart on any screen gradient.
    static constexpr int ColorTableSize = 1024;
    // Function-based shadings are evaluated on a grid of at most this many points and
    // interpolated between them: evaluating a calculator function for every pixel of a page
    // would take seconds.
    static constexpr int MaxFunctionSamples = 128 * 128;

    // The shading over the device rectangle: toDevice maps shading space to device pixels.
    // With drawBackground, what the shading leaves uncovered takes its Background colour.
    // Every pixel is multiplied by alpha. Outside the shading's BBox the bitmap stays
    // transparent. None when the rectangle is empty, the matrix cannot be inverted or the
    // work was cancelled.
    static std::shared_ptr<TCanvasBitmap> CreateBitmap(const TPDFCustomShading& shading,
                                                       const TPDFTransformationMatrix& toDevice, const TCanvasRect& rect,
                                                       bool drawBackground, double alpha,
                                                       const std::function<bool()>& cancel = {});

    // The colours of t over [t0, t1] in ColorTableSize steps (opaque, premultiplied).
    static std::vector<std::uint32_t> CreateColorTable(const TPDFCustomShading& shading, double t0, double t1);

private:
    static void PaintAxial(const TPDFAxialShading& shading, const TPDFShadingRaster& raster);
    static void PaintRadial(const TPDFRadialShading& shading, const TPDFShadingRaster& raster);
    static void PaintFunctionBased(const TPDFFunctionBasedShading& shading, const TPDFShadingRaster& raster);
};

// Paints the triangles and patches of mesh shadings: Gouraud interpolation of the vertex
// colours (or of the parameter t looked up through the functions) at pixel centres, so that
// neighbouring triangles meet without gaps.
class TPDFMeshShadingPainter {
public:
    // Patches are cut into at most this many cells a side, each drawn as two triangles:
    // at 4 pixels a cell a patch is smooth, and a larger cut would only cost time.
    static constexpr int MaxPatchDivisions = 64;
    // The cells of all patches of one drawing together; beyond it patches are cut coarser.
    static constexpr std::size_t MaxPatchCells = std::size_t(1) << 22;

    static void Paint(const TPDFMeshShading& shading, const TPDFShadingRaster& raster);
};

} // namespace quillan
