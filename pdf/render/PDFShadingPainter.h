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
    // The pixels (and rows) one mesh may paint: each triangle and patch paints over what the
    // ones before it painted, so a mesh of many large ones costs far more than the bitmap
    // holds. This is eight coverings of a letter page at 600 dpi; past it the rest of the
    // mesh is left out with a warning.
    static constexpr std::int64_t MaxMeshPixels = std::int64_t(1) << 28;

    std::uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    // Shading space to the bitmap's pixels (device pixels moved to the bitmap's origin).
    TPDFTransformationMatrix ToPixels;
    // Set when the work must stop; painters test it now and then.
    std::function<bool()> Cancel;
    std::int64_t MeshPixelBudget = MaxMeshPixels;

    std::uint32_t* Row(int y) const { return Pixels + std::size_t(y) * std::size_t(Width); }
};

// Paints a shading into a bitmap of device pixels, sample by sample, so that every shading
// type is drawn with its exact geometry and colours and without seams. The renderer uses
// the bitmap as the brush of a fill, or draws it for sh.
class TPDFShadingPainter {
public:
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

    // Paints within the raster's mesh budget; false (with a warning) when the budget ran out.
    static bool Paint(const TPDFMeshShading& shading, const TPDFShadingRaster& raster);
};

} // namespace quillan
